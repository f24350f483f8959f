// The one place where the installer's texts (code page 936 bytes) meet the system's UTF-16.
//
// Everything that hands a text to the system, or takes one from it, converts here and calls the
// system's wide function, so that the installer behaves the same under any system code page. A
// name on its way to the system must arrive exactly: a text that is not valid code page 936 is
// refused rather than guessed at, and a name from the system that code page 936 cannot spell is
// refused rather than turned into another name.
#pragma once

#include <string>

#include "platform/text.h"

namespace platform::win32 {

// For showing only: invalid bytes become U+FFFD.
std::wstring wideFrom936(const Text& text);
// For names and paths: false when the text is not valid code page 936.
bool wideFrom936Exact(const Text& text, std::wstring& wide);

// For showing only: what code page 936 cannot spell becomes '?'.
Text text936FromWide(const std::wstring& wide);
// For names and paths: false when code page 936 cannot spell every character exactly (no
// best-fit stand-ins, no '?').
bool text936FromWideExact(const std::wstring& wide, Text& text);

// For names stored as UTF-8 (ZIP entries flagged so): false when the bytes are not well-formed
// UTF-8, so that no name is ever patched up with U+FFFD.
bool wideFromUtf8Exact(const std::string& utf8, std::wstring& wide);
// False when the text holds a lone surrogate, which UTF-8 cannot carry.
bool utf8FromWideExact(const std::wstring& wide, std::string& utf8);

}  // namespace platform::win32
