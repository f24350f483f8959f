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

// True when the text's last character is a backslash, read as the system reads the text: from
// the start, a byte of 0x80 or above leads a double-byte character and takes the next byte with
// it. So C:\Games\乗 (乗 is 0x81 0x5C, its second byte the backslash's) does not end with a
// backslash and C:\Games\乗\ does; a lead byte left alone at the end is no backslash either.
inline bool endsWithBackslash(const Text& text) {
  bool backslash = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      backslash = false;
      ++i;  // the second byte belongs to the character, whatever its value
    } else {
      backslash = text[i] == '\\';
    }
  }
  return backslash;
}

}  // namespace platform
