// Decoding the picture box's icon: the image that fits, its pixels and transparency, and files
// whose numbers point outside themselves, which must be refused without reading past the buffer
// (the sanitizers of the native build see every stray read).
#include "platform/ui/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::Bytes;
using platform::ui::DecodedImage;
using platform::ui::decodeIcon;

void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// One 2 by 2 image: 32 bits with alpha, or 8 bits with a two-colour palette and a mask whose
// top-left pixel is transparent.
Bytes icon(int bits) {
  const std::size_t paletteBytes = bits == 8 ? 2 * 4 : 0;
  const std::size_t stride = bits == 32 ? 8 : 4;
  const std::size_t image = 40 + paletteBytes + stride * 2 + 4 * 2;
  Bytes b(6 + 16 + image, 0);
  put16(b, 2, 1);
  put16(b, 4, 1);
  b[6] = 2;
  b[7] = 2;
  put16(b, 6 + 6, static_cast<std::uint32_t>(bits));
  put32(b, 6 + 8, static_cast<std::uint32_t>(image));
  put32(b, 6 + 12, 22);
  const std::size_t h = 22;
  put32(b, h, 40);
  put32(b, h + 4, 2);
  put32(b, h + 8, 4);  // twice the height: the mask follows the colours
  put16(b, h + 12, 1);
  put16(b, h + 14, static_cast<std::uint32_t>(bits));
  std::size_t pixels = h + 40;
  if (bits == 8) {
    put32(b, h + 32, 2);
    put32(b, pixels, 0x000000FF);      // palette 0: blue
    put32(b, pixels + 4, 0x0000FF00);  // palette 1: green
    pixels += 8;
    b[pixels] = 1;               // bottom row: green, blue
    b[pixels + stride] = 0;      // top row: blue, green
    b[pixels + stride + 1] = 1;
    b[pixels + 2 * stride + 4] = 0x80;  // the mask's top row: the left pixel transparent
  } else {
    for (int i = 0; i < 4; ++i) put32(b, pixels + 4 * static_cast<std::size_t>(i), 0x80FF0000u + static_cast<std::uint32_t>(i));
  }
  return b;
}

TEST(Icon, DecodesPixelsAlphaAndTheMask) {
  DecodedImage out;
  ASSERT_TRUE(decodeIcon(icon(32), 25, out));
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 2);
  EXPECT_EQ(out.argb[0], 0x80FF0002u);  // stored bottom-up: the top row comes last
  EXPECT_EQ(out.argb[3], 0x80FF0001u);

  ASSERT_TRUE(decodeIcon(icon(8), 25, out));
  EXPECT_EQ(out.argb, (std::vector<std::uint32_t>{0x00000000u, 0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu}));
}

TEST(Icon, NumbersPointingOutsideTheFileAreRefused) {
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int bits;
  };
  const std::size_t h = 22;
  const Case cases[] = {
      // A header size that wraps the palette's offset round to before the image in 32 bits.
      {"header size", h, 0xFFFFFFF0u, 32},
      {"header size", h, 0xFFFFFFF0u, 8},
      // A palette of 2^30 colours: four bytes each make 2^32, nothing in 32 bits.
      {"palette length", h + 32, 0x40000000u, 8},
      {"image offset", 6 + 12, 0xFFFFFF00u, 32},
      {"image size", 6 + 8, 0xFFFFFFFFu, 32},
      {"width", h + 4, 0x80000002u, 32},
      {"height", h + 8, 0xFFFFFFFCu, 32},
      {"width beyond the data", h + 4, 1000, 32},
  };
  for (const Case& c : cases) {
    Bytes b = icon(c.bits);
    put32(b, c.at, c.value);
    DecodedImage out;
    EXPECT_FALSE(decodeIcon(b, 25, out)) << c.what << " " << c.bits;
  }
  Bytes truncated = icon(32);
  truncated.resize(truncated.size() - 12);
  put32(truncated, 6 + 8, static_cast<std::uint32_t>(truncated.size() - 22));
  DecodedImage out;
  EXPECT_FALSE(decodeIcon(truncated, 25, out));
}

}  // namespace
