#include "installer/random_letters.h"

#include "platform/system.h"

namespace installer {

std::int32_t randomInRange(std::int32_t low, std::int32_t high) {
  if (high < low) return 0;
  const std::uint32_t t = static_cast<std::uint32_t>(platform::readTimeStampCounter());
  const std::uint32_t x = t * 23u + 7u;
  const std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
  // The full range makes the span wrap to 0; every 32-bit value is in range then.
  const std::uint32_t offset = span == 0 ? x : x % span;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + offset);
}

platform::Text randomLetters(std::int32_t count, std::optional<std::int32_t> mode) {
  const std::int32_t m = mode.value_or(kLowerCase);
  platform::Text letters;
  for (std::int32_t i = 1; i <= count; ++i) {
    std::int32_t code;
    if (m == kLowerCase) {
      code = randomInRange('a', 'z');
    } else if (m == kUpperCase) {
      code = randomInRange('A', 'Z');
    } else {
      code = randomInRange(1, 2) == 1 ? randomInRange('a', 'z') : randomInRange('A', 'Z');
    }
    letters.push_back(static_cast<char>(code));
  }
  return letters;
}

}  // namespace installer
