// Reading the bytes out of an embedded record's image (a 32-bit count of 1, a 32-bit length, then
// the bytes): found where they lie in the image, and refused when the image is not a whole record.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/services.h"

namespace {

using platform::Bytes;

// A record image: the count, the length (both little-endian) and then `tail` bytes.
Bytes image(std::uint32_t count, std::uint32_t length, std::size_t tail) {
  Bytes b;
  for (std::uint32_t word : {count, length}) {
    for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  for (std::size_t i = 0; i < tail; ++i) b.push_back(static_cast<std::uint8_t>(i * 13 + 1));
  return b;
}

TEST(EmbeddedRecord, TheBytesAreFoundWhereTheyLieInAWholeRecord) {
  struct Case {
    const char* what;
    Bytes record;
    std::size_t size;  // the bytes' count
  };
  const Case cases[] = {
      {"exactly as long as it says", image(1, 5, 5), 5},
      {"followed by bytes that are not its own", image(1, 3, 7), 3},
      {"empty", image(1, 0, 0), 0},
      {"a length that fills the image to its end", image(1, 4096, 4096), 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = platform::recordBytesIn(c.record.data(), c.record.size());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->data, c.record.data() + 8);  // in the image itself, not a copy
    EXPECT_EQ(bytes->size, c.size);
    EXPECT_EQ(platform::bytesOfRecord(c.record), Bytes(c.record.begin() + 8, c.record.begin() + 8 + c.size));
  }
}

TEST(EmbeddedRecord, AnImageThatIsNoWholeRecordHasNoBytes) {
  Bytes sevenBytes = image(1, 0, 0);
  sevenBytes.pop_back();
  struct Case {
    const char* what;
    Bytes record;
  };
  const Case cases[] = {
      {"no image", Bytes()},
      {"shorter than its count and length", sevenBytes},
      {"a count of 0", image(0, 3, 3)},
      {"a count of 2", image(2, 3, 3)},
      {"a length one past the image", image(1, 6, 5)},
      // Past the end however the sum of the position and the length is counted, on 32-bit too.
      {"the largest length", image(1, 0xFFFFFFFFu, 16)},
      {"a length that wraps to the start", image(1, 0xFFFFFFF8u, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(platform::recordBytesIn(c.record.data(), c.record.size()).has_value());
    EXPECT_TRUE(platform::bytesOfRecord(c.record).empty());
  }
  EXPECT_FALSE(platform::recordBytesIn(nullptr, 64).has_value());
}

}  // namespace
