#include "platform/win32/resources.h"

#include <windows.h>

#include "platform/services.h"

namespace platform::win32 {

Bytes resourceBytes(const std::string& name) {
  // The build names each file's resource by the file name as an identifier: "page.png" is PAGE_PNG.
  std::wstring wide;
  for (char c : name) wide += c == '.' ? L'_' : static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  HRSRC found = FindResourceW(nullptr, wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const DWORD size = SizeofResource(nullptr, found);
  const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
  if (!data) return {};
  return Bytes(data, data + size);
}

}  // namespace platform::win32

namespace platform {

Bytes embeddedRecord(const char* name) { return bytesOfRecord(win32::resourceBytes(std::string(name) + ".rec")); }

}  // namespace platform
