// Decoding the skin's pictures without the system's image codecs, whose first use costs the
// installer a noticeable part of its start. The skin's pictures are plain PNG files (8-bit RGBA,
// not interlaced, nothing but the image data); for such a file every correct decoder gives the
// same pixels, so this one stands in for the system's. Anything else is left to the system.
#pragma once

#include "platform/text.h"
#include "platform/ui/icon.h"

namespace platform::ui {

// Decodes a PNG file of 8-bit RGB or RGBA samples, not interlaced, into `out.argb` (an RGB file
// is opaque). Only files whose pixels no decoder may show otherwise are taken: beside the image
// data they may carry text, time and resolution, but nothing that changes colours on the way to
// the screen (gamma, chromaticities, a colour profile, a transparent colour, a palette).
// False, with `out` left empty, for any other file and for any damage (a wrong CRC, an image
// stream that is cut short, overlong or followed by anything, an unknown row filter, missing
// pieces): the caller then hands the file to the system's decoder, which answers as it always did.
bool decodePlainPng(const Bytes& png, DecodedImage& out);

// Turns straight-alpha 0xAARRGGBB pixels into premultiplied ones where they lie, each colour
// times alpha / 255 rounded to the nearest (a half rounded down), as GDI+ converts pixels for
// drawing: premultiplied here, a picture draws exactly as GDI+'s own conversion of it would.
void premultiplyAlpha(std::vector<std::uint32_t>& argb);

}  // namespace platform::ui
