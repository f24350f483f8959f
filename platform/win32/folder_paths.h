// Reading the system's folder paths, for the folders that the installer writes into and those that
// its removal of an earlier installation must never reach.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace platform::win32 {

// A text that a system function writes into a buffer: `get(buffer, size)` answers the length
// written, the length it needs (counting the zero) when the buffer is too small, or 0 on failure.
// The text may grow between two calls (a variable set meanwhile): it is asked again until it fits.
template <typename Get>
std::wstring askUntilItFits(std::size_t firstSize, Get get) {
  std::wstring text(firstSize, L'\0');
  for (;;) {
    const DWORD n = get(text.data(), static_cast<DWORD>(text.size()));
    if (n == 0) return std::wstring();
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.assign(n, L'\0');
  }
}

// A known folder's path as the shell names it, without verification: a folder that the user
// removed still has its place, and a protected folder is answered whether or not it exists at
// the moment. Empty when the shell names none.
std::wstring knownFolderPath(REFKNOWNFOLDERID id);

}  // namespace platform::win32
