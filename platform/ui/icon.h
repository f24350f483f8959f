// Choosing and decoding one image of a Windows icon file, for the picture boxes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace platform::ui {

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // top-down rows, 0xAARRGGBB, straight alpha
  Bytes png;                        // instead of pixels: a PNG-compressed icon image to decode elsewhere
};

// True when the bytes start like an icon file (reserved 0, type 1, at least one image).
bool looksLikeIcon(const Bytes& bytes);

// Picks the image that draws best into a `want`-pixel square: the smallest at least that large,
// else the largest; deeper colour wins among equal sizes. Decodes 32-bit images with their alpha
// and 8-, 4- and 1-bit ones through their palette and mask. False when nothing usable is found.
bool decodeIcon(const Bytes& ico, int want, DecodedImage& out);

}  // namespace platform::ui
