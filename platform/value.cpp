/*
 * Converts a property value between its three forms. A text becomes a number through textToInt,
 * which reads the leading decimal number, clamped to 32-bit limits.
 */
#include "platform/value.h"

#include <limits>

namespace platform {

std::int32_t textToInt(const Text& text) {
  std::size_t i = 0;
  // Only ASCII white space is skipped.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                             text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t magnitude = 0;
  // For a negative number the limit is 2147483648, so the smallest 32-bit value can still be
  // reached.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Clamping after each digit keeps the magnitude below about 2^31, so multiplying by 10 never
    // overflows 64 bits: "-99999999999" gives -2147483648, and "12ab" gives 12.
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t Value::toInt() const {
  if (const auto* n = std::get_if<std::int32_t>(&v_)) return *n;
  if (const auto* t = std::get_if<Text>(&v_)) return textToInt(*t);
  return 0;
}

Text Value::toText() const {
  if (const auto* t = std::get_if<Text>(&v_)) return *t;
  if (const auto* n = std::get_if<std::int32_t>(&v_)) return std::to_string(*n);
  const auto& b = std::get<Bytes>(v_);
  // Bytes become a text of the same bytes, with no conversion.
  return Text(b.begin(), b.end());
}

Bytes Value::toBytes() const {
  if (const auto* b = std::get_if<Bytes>(&v_)) return *b;
  if (const auto* t = std::get_if<Text>(&v_)) return Bytes(t->begin(), t->end());
  return {};
}

}  // namespace platform
