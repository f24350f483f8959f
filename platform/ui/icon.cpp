/*
 * Reads a Windows icon file and picks one image from it for a requested size. It checks the file
 * header, reads the directory of images and drops any entry whose data would lie outside the file.
 * If the picked image is a stored PNG, its bytes are handed back undecoded. A bitmap image is
 * decoded here into top-down ARGB pixels, through its palette when it has one, and takes its
 * transparency from its mask when it carries no alpha of its own.
 */
#include "platform/ui/icon.h"

namespace platform::ui {

namespace {

// Little-endian reads that do no checking of their own: each caller first makes sure the bytes lie
// inside the buffer.
std::uint32_t u16(const Bytes& b, std::size_t at) { return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8); }
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// One directory entry, where a stored width or height of 0 has already become 256; size and offset
// locate the image's bytes in the file.
struct Entry {
  int width, height, bits;
  std::size_t size, offset;
};

bool decodeBitmap(const Bytes& ico, const Entry& e, DecodedImage& out) {
  // Every offset below is computed in 64 bits: the header size, the palette's length and the
  // image's size come from the file, and in the 32-bit product a sum of them could wrap round and
  // pass a bounds check while pointing before the buffer.
  using Offset = std::uint64_t;
  const Offset size = ico.size();
  const Offset at = e.offset;
  if (at + 40 > size) return false;
  // The image begins with a bitmap info header: its own size, the width at 4, the height at 8, the
  // bit count at 14 and the colours used at 32.
  const Offset header = u32(ico, at);
  const std::uint32_t storedWidth = u32(ico, at + 4);
  const std::uint32_t storedHeight = u32(ico, at + 8) / 2;  // the mask doubles the stored height
  const int bits = static_cast<int>(u16(ico, at + 14));
  if (header < 40 || storedWidth == 0 || storedHeight == 0 || storedWidth > 1024 || storedHeight > 1024) return false;
  if (bits != 32 && bits != 8 && bits != 4 && bits != 1) return false;
  const int width = static_cast<int>(storedWidth);
  const int height = static_cast<int>(storedHeight);
  Offset colours = u32(ico, at + 32);
  // A colour count of 0 means a full palette, so an 8-bit image gets 256 entries and a 4-bit one
  // 16.
  if (bits <= 8 && colours == 0) colours = Offset{1} << bits;
  const Offset palette = at + header;
  const Offset pixels = palette + (bits <= 8 ? colours * 4 : 0);
  // Rows are padded to whole 4-byte words: a 20-pixel row at 4 bits is 80 bits, 3 words, 12 bytes,
  // and its mask row at 1 bit is 4 bytes.
  const Offset stride = ((static_cast<Offset>(width) * bits + 31) / 32) * 4;
  const Offset maskStride = ((static_cast<Offset>(width) + 31) / 32) * 4;
  const Offset mask = pixels + stride * static_cast<Offset>(height);
  // Once every colour row is known to lie in the file, the pixel reads below need no check of
  // their own; only palette lookups are checked, one by one.
  if (mask > size) return false;
  // A mask that is missing or cut short is not used, and the pixels are then made opaque instead.
  const bool hasMask = mask + maskStride * static_cast<Offset>(height) <= size;

  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<std::size_t>(width) * height, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const Offset row = pixels + stride * static_cast<Offset>(height - 1 - y);  // stored bottom-up
    for (int x = 0; x < width; ++x) {
      std::uint32_t c;
      if (bits == 32) {
        const std::size_t p = static_cast<std::size_t>(row + static_cast<Offset>(x) * 4);
        // Each pixel is stored as blue, green, red, alpha and is put together as 0xAARRGGBB.
        c = static_cast<std::uint32_t>(ico[p + 3]) << 24 | static_cast<std::uint32_t>(ico[p + 2]) << 16 |
            static_cast<std::uint32_t>(ico[p + 1]) << 8 | ico[p];
        // A 32-bit image whose alpha bytes are all zero counts as having none and takes its
        // transparency from the mask.
        anyAlpha = anyAlpha || (c >> 24) != 0;
      } else {
        const Offset bitIndex = static_cast<Offset>(x) * bits;
        const std::uint8_t byte = ico[static_cast<std::size_t>(row + bitIndex / 8)];
        // Pixels are packed from the high bits down: at 4 bits, x = 2 has shift 4 and gives the
        // high nibble of byte 1, and x = 3 has shift 0 and gives the low nibble.
        const unsigned shift = static_cast<unsigned>(8 - bits - bitIndex % 8);
        const Offset index = (byte >> shift) & ((1u << bits) - 1);
        // One index past the palette, or past the end of the file, rejects the whole image.
        if (index >= colours || palette + index * 4 + 3 > size) return false;
        const std::size_t q = static_cast<std::size_t>(palette + index * 4);
        c = 0xFF000000u | static_cast<std::uint32_t>(ico[q + 2]) << 16 | static_cast<std::uint32_t>(ico[q + 1]) << 8 |
            ico[q];
      }
      out.argb[static_cast<std::size_t>(y) * width + x] = c;
    }
  }
  // Images without alpha of their own take their transparency from the mask.
  if (!anyAlpha && hasMask) {
    for (int y = 0; y < height; ++y) {
      const std::size_t row = static_cast<std::size_t>(mask + maskStride * static_cast<Offset>(height - 1 - y));
      for (int x = 0; x < width; ++x) {
        // A mask bit of 1 makes the pixel wholly zero, and a 0 makes it opaque; the bits run from
        // the most significant bit first.
        const bool transparent = (ico[row + x / 8] >> (7 - x % 8)) & 1;
        std::uint32_t& c = out.argb[static_cast<std::size_t>(y) * width + x];
        c = transparent ? 0 : (c | 0xFF000000u);
      }
    }
  } else if (!anyAlpha) {
    for (auto& c : out.argb) c |= 0xFF000000u;
  }
  return true;
}

}  // namespace

// 22 bytes are the 6-byte file header plus one 16-byte directory entry.
bool looksLikeIcon(const Bytes& b) { return b.size() >= 22 && u16(b, 0) == 0 && u16(b, 2) == 1 && u16(b, 4) > 0; }

bool decodeIcon(const Bytes& ico, int want, DecodedImage& out) {
  if (!looksLikeIcon(ico)) return false;
  const std::size_t count = u16(ico, 4);
  // The count is at most 65535, so the directory's size cannot overflow here.
  if (6 + count * 16 > ico.size()) return false;
  const Entry* best = nullptr;
  std::vector<Entry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t d = 6 + i * 16;
    Entry e{ico[d] == 0 ? 256 : ico[d], ico[d + 1] == 0 ? 256 : ico[d + 1], static_cast<int>(u16(ico, d + 6)),
            u32(ico, d + 8), u32(ico, d + 12)};
    // The check is written as a subtraction so that offset plus size cannot wrap round.
    if (e.offset >= ico.size() || e.size > ico.size() - e.offset) continue;
    entries.push_back(e);
  }
  // For want 32, sizes 16, 48 and 256 give 48; for want 300, nothing fits and 256 wins. An exact
  // tie keeps the entry listed first.
  auto better = [want](const Entry& a, const Entry& b) {
    const bool aFits = a.width >= want, bFits = b.width >= want;
    if (aFits != bFits) return aFits;
    if (a.width != b.width) return aFits ? a.width < b.width : a.width > b.width;
    return a.bits > b.bits;
  };
  for (const Entry& e : entries) {
    // Pointing into entries is sound because the vector is not resized after it is filled.
    if (!best || better(e, *best)) best = &e;
  }
  if (!best) return false;
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (best->size >= 8 && std::equal(kPngSignature, kPngSignature + 8, ico.begin() + best->offset)) {
    // The reset leaves width, height and argb empty, so a filled png field is what tells the
    // caller the image is a PNG.
    out = DecodedImage{};
    out.png.assign(ico.begin() + best->offset, ico.begin() + best->offset + best->size);
    return true;
  }
  return decodeBitmap(ico, *best, out);
}

}  // namespace platform::ui
