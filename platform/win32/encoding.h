// Conversions between the installer's texts (code page 936 bytes) and the system's UTF-16.
#pragma once

#include <string>

#include "platform/text.h"

namespace platform::win32 {

// The installer's texts are code page 936 whatever the system's ANSI code page, so that the
// window reads right on any system.
std::wstring wideFrom936(const Text& text);
Text text936FromWide(const std::wstring& wide);
Text text936FromUtf8(const std::string& utf8);

}  // namespace platform::win32
