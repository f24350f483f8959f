#include "platform/ui/png.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Larger pictures are no skin's: the system may take them.
constexpr std::uint32_t kMaxSide = 8192;

std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool isType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Chunks that change nothing about the pixels.
bool harmless(const std::uint8_t* type) {
  return isType(type, "tEXt") || isType(type, "zTXt") || isType(type, "iTXt") || isType(type, "tIME") ||
         isType(type, "pHYs");
}

// The Paeth predictor of the PNG format.
std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes the row filters in place: each row is its filter byte followed by `rowBytes` bytes; the
// row above the first is zeros, as are the bytes left of each row's first pixel.
bool unfilter(std::uint8_t* data, std::size_t rowBytes, std::size_t rows, std::size_t bpp) {
  const Bytes zeros(rowBytes, 0);
  const std::uint8_t* up = zeros.data();
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint8_t* row = data + y * (rowBytes + 1) + 1;
    const std::size_t n = rowBytes;
    switch (row[-1]) {
      case 0:
        break;
      case 1:
        for (std::size_t i = bpp; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        break;
      case 2:
        for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + up[i]);
        break;
      case 3:
        for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + up[i] / 2);
        for (std::size_t i = bpp; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (row[i - bpp] + up[i]) / 2);
        break;
      case 4:
        for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + up[i]);
        for (std::size_t i = bpp; i < n; ++i) {
          row[i] = static_cast<std::uint8_t>(row[i] + paeth(row[i - bpp], up[i], up[i - bpp]));
        }
        break;
      default:
        return false;
    }
    up = row;
  }
  return true;
}

}  // namespace

bool decodePlainPng(const Bytes& png, DecodedImage& out) {
  out = DecodedImage{};
  const std::size_t size = png.size();
  if (size < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return false;
  std::uint32_t width = 0, height = 0, channels = 0;
  Bytes stream;  // the image data of every IDAT chunk, in order
  bool header = false, dataSeen = false, dataEnded = false, ended = false;
  for (std::size_t at = 8; at < size;) {
    if (ended || size - at < 12) return false;  // nothing may follow IEND; a chunk needs 12 bytes
    const std::uint32_t length = be32(&png[at]);
    if (length > size - at - 12) return false;
    const std::uint8_t* type = &png[at + 4];
    const std::uint8_t* data = &png[at + 8];
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length + 4));
    if (crc != be32(data + length)) return false;
    at += 12 + static_cast<std::size_t>(length);
    if (isType(type, "IHDR")) {
      if (header || length != 13) return false;
      header = true;
      width = be32(data);
      height = be32(data + 4);
      const std::uint8_t depth = data[8], colour = data[9];
      if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || depth != 8) return false;
      if (colour != 2 && colour != 6) return false;
      if (data[10] != 0 || data[11] != 0 || data[12] != 0) return false;  // compression, filters, interlace
      channels = colour == 6 ? 4 : 3;
    } else if (!header) {
      return false;
    } else if (isType(type, "IDAT")) {
      if (dataEnded) return false;  // the image data must be one run of chunks
      dataSeen = true;
      stream.insert(stream.end(), data, data + length);
    } else if (isType(type, "IEND")) {
      ended = true;
    } else if (harmless(type)) {
      dataEnded = dataSeen;
    } else {
      return false;
    }
  }
  if (!ended || !dataSeen) return false;

  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  const std::size_t expected = (rowBytes + 1) * height;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // RGBA rows are inflated into the pixels' own memory and turned into pixels where they lie: a
  // pixel's four bytes never lie further on than its samples did, so a walk from the front writes
  // only over what it has read. One picture-sized block then serves both, which under Wine saves
  // as much time as the decoding itself. RGB rows need memory of their own.
  const bool inPlace = channels == 4;
  std::vector<std::uint32_t> pixels(inPlace ? (expected + 4) / 4 : count);
  Bytes separate(inPlace ? 0 : expected + 1);
  std::uint8_t* raw = inPlace ? reinterpret_cast<std::uint8_t*>(pixels.data()) : separate.data();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = raw;
  z.avail_out = static_cast<uInt>(expected + 1);  // one byte more than the image, to see a stream that runs longer
  const int result = inflate(&z, Z_FINISH);
  const bool whole = result == Z_STREAM_END && z.total_out == expected && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole || !unfilter(raw, rowBytes, height, channels)) return false;

  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = raw + y * (rowBytes + 1) + 1;
    std::uint32_t* pixel = pixels.data() + y * width;
    for (std::size_t x = 0; x < width; ++x, row += channels) {
      const std::uint32_t r = row[0], g = row[1], b = row[2], a = inPlace ? row[3] : 0xFF;
      pixel[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  pixels.resize(count);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.argb = std::move(pixels);
  return true;
}

void premultiplyAlpha(std::vector<std::uint32_t>& argb) {
  for (std::uint32_t& p : argb) {
    const std::uint32_t a = p >> 24;
    if (a == 255) continue;
    const std::uint32_t r = (((p >> 16) & 0xFF) * a + 127) / 255, g = (((p >> 8) & 0xFF) * a + 127) / 255,
                        b = ((p & 0xFF) * a + 127) / 255;
    p = a << 24 | r << 16 | g << 8 | b;
  }
}

}  // namespace platform::ui
