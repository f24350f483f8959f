// Texts and byte strings as the installer passes them to the platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A text: bytes in the Windows ANSI code page of the product, code page 936 (GBK).
// Lengths and cuts count bytes; a double-byte character is two bytes.
// std::string owns the bytes, so a text made by a routine is released when it goes out of scope.
using Text = std::string;

// Raw bytes, for pictures, embedded records and files.
using Bytes = std::vector<std::uint8_t>;

// True when the text's last byte is the backslash byte 0x5C. The test looks at that one byte
// and does not decode a double-byte character whose second byte happens to be 0x5C.
inline bool endsWithBackslash(const Text& text) {
  return !text.empty() && text.back() == '\\';
}

}  // namespace platform
