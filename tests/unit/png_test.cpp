// The skin pictures' PNG decoder: every row filter undone to the very pixels that were encoded,
// and every file that it must leave to the system's decoder refused without a stray read (the
// sanitizers of the native build see every one).
#include "platform/ui/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::Bytes;
using platform::ui::DecodedImage;
using platform::ui::decodePlainPng;

void put32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, static_cast<std::uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))));
}

int predict(int filter, int a, int b, int c) {
  switch (filter) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: {
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    default: return 0;
  }
}

// What a PNG file is made of, each part open to spoiling by a test.
struct Spec {
  int width = 5, height = 5, channels = 4;
  std::vector<int> filters{0, 1, 2, 3, 4};  // one per row, repeated
  std::uint8_t depth = 8, interlace = 0;
  const char* extraChunk = nullptr;  // a chunk put between IHDR and IDAT
  bool extraAfterData = false;       // a harmless chunk between two IDAT chunks
  Bytes trailingStreamBytes;         // bytes after the end of the image stream
  int rowsEncoded = -1;              // fewer rows than the header says
};

// Pixels that differ in every channel from their neighbours, so that each filter has work to do.
std::uint8_t sample(int x, int y, int channel) { return static_cast<std::uint8_t>(x * 37 + y * 101 + channel * 59 + x * y); }

Bytes encode(const Spec& s) {
  const int bpp = s.channels;
  const std::size_t rowBytes = static_cast<std::size_t>(s.width) * bpp;
  Bytes raw;
  std::vector<std::uint8_t> previous(rowBytes, 0);
  const int rows = s.rowsEncoded < 0 ? s.height : s.rowsEncoded;
  for (int y = 0; y < rows; ++y) {
    std::vector<std::uint8_t> row(rowBytes);
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < bpp; ++c) row[static_cast<std::size_t>(x * bpp + c)] = sample(x, y, c);
    }
    const int filter = s.filters[static_cast<std::size_t>(y) % s.filters.size()];
    raw.push_back(static_cast<std::uint8_t>(filter));
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
      const int c = i >= static_cast<std::size_t>(bpp) ? previous[i - bpp] : 0;
      raw.push_back(static_cast<std::uint8_t>(row[i] - predict(filter, a, previous[i], c)));
    }
    previous = row;
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  packed.insert(packed.end(), s.trailingStreamBytes.begin(), s.trailingStreamBytes.end());

  Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  put32(header, static_cast<std::uint32_t>(s.width));
  put32(header, static_cast<std::uint32_t>(s.height));
  header.insert(header.end(), {s.depth, static_cast<std::uint8_t>(s.channels == 4 ? 6 : 2), 0, 0, s.interlace});
  chunk(png, "IHDR", header);
  if (s.extraChunk) chunk(png, s.extraChunk, Bytes{0, 0, 0, 1});
  const std::size_t half = packed.size() / 2;
  chunk(png, "IDAT", Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(half)));
  if (s.extraAfterData) chunk(png, "tEXt", Bytes{'a', 0, 'b'});
  chunk(png, "IDAT", Bytes(packed.begin() + static_cast<std::ptrdiff_t>(half), packed.end()));
  chunk(png, "IEND", Bytes{});
  return png;
}

std::uint32_t expectedPixel(const Spec& s, int x, int y) {
  const std::uint32_t alpha = s.channels == 4 ? sample(x, y, 3) : 0xFF;
  return alpha << 24 | static_cast<std::uint32_t>(sample(x, y, 0)) << 16 |
         static_cast<std::uint32_t>(sample(x, y, 1)) << 8 | sample(x, y, 2);
}

TEST(PlainPng, EveryRowFilterGivesBackTheEncodedPixels) {
  struct Case {
    const char* what;
    Spec spec;
  };
  Spec rgb;
  rgb.channels = 3;
  Spec wide;
  wide.width = 300;
  wide.height = 7;
  wide.filters = {4, 3, 2, 1, 0};
  Spec text;
  text.extraChunk = "tEXt";
  const Case cases[] = {{"RGBA, each filter in turn", Spec{}}, {"RGB, opaque", rgb}, {"a wide picture", wide},
                        {"with a text chunk", text}};
  for (const Case& c : cases) {
    DecodedImage out;
    ASSERT_TRUE(decodePlainPng(encode(c.spec), out)) << c.what;
    ASSERT_EQ(out.width, c.spec.width) << c.what;
    ASSERT_EQ(out.height, c.spec.height) << c.what;
    ASSERT_EQ(out.argb.size(), static_cast<std::size_t>(c.spec.width * c.spec.height)) << c.what;
    for (int y = 0; y < c.spec.height; ++y) {
      for (int x = 0; x < c.spec.width; ++x) {
        ASSERT_EQ(out.argb[static_cast<std::size_t>(y * c.spec.width + x)], expectedPixel(c.spec, x, y))
            << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST(PlainPng, FilesForTheSystemsDecoderAreRefused) {
  struct Case {
    const char* what;
    Bytes png;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, const Spec& s) { cases.push_back({what, encode(s)}); };
  Spec s;
  s.depth = 16;
  add("16-bit samples", s);
  s = Spec{};
  s.interlace = 1;
  add("interlaced", s);
  for (const char* type : {"gAMA", "sRGB", "iCCP", "cHRM", "tRNS", "PLTE", "abCd"}) {
    s = Spec{};
    s.extraChunk = type;
    add(type, s);
  }
  s = Spec{};
  s.extraAfterData = true;
  add("image data split by another chunk", s);
  s = Spec{};
  s.trailingStreamBytes = {0};
  add("bytes after the image stream", s);
  s = Spec{};
  s.rowsEncoded = 4;
  add("rows missing", s);
  s = Spec{};
  s.filters = {5};
  add("an unknown row filter", s);

  Bytes good = encode(Spec{});
  Bytes damaged = good;
  damaged[45] ^= 1;  // a byte of the image data
  cases.push_back({"a wrong CRC", damaged});
  cases.push_back({"cut short", Bytes(good.begin(), good.end() - 6)});
  Bytes longer = good;
  longer.push_back(0);
  cases.push_back({"a byte after IEND", longer});
  Bytes noSignature = good;
  noSignature[1] = 'Q';
  cases.push_back({"not a PNG file", noSignature});
  Bytes huge = good;
  huge[8 + 3] = 0xFF;  // IHDR's length runs past the file
  cases.push_back({"a chunk longer than the file", huge});
  cases.push_back({"nothing", Bytes{}});

  for (const Case& c : cases) {
    DecodedImage out;
    EXPECT_FALSE(decodePlainPng(c.png, out)) << c.what;
    EXPECT_TRUE(out.argb.empty()) << c.what;
  }
}

// Premultiplied as GDI+ converts pixels: each colour times alpha / 255, rounded to nearest.
TEST(PremultiplyAlpha, RoundsEachColourToTheNearestStep) {
  struct Case {
    std::uint32_t straight, premultiplied;
  };
  const Case cases[] = {
      {0xFF102030u, 0xFF102030u},  // opaque: as it is
      {0x00FFFFFFu, 0x00000000u},  // fully transparent: nothing left
      {0x80FF8000u, 0x80804000u},  // 255*128/255 = 128, 128*128/255 = 64.25
      {0x01808080u, 0x01010101u},  // 128/255 = 0.50: rounds up
      {0x047F7F7Fu, 0x04020202u},  // 508/255 = 1.99
      {0x04C0C0C0u, 0x04030303u},  // 768/255 = 3.01
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> pixels{c.straight};
    platform::ui::premultiplyAlpha(pixels);
    EXPECT_EQ(pixels[0], c.premultiplied) << std::hex << c.straight;
  }
}

}  // namespace
