#include "platform/win32/resources.h"

#include <windows.h>

#include "platform/services.h"
#include "platform/win32/answering.h"

namespace platform::win32 {

namespace {

// A raw data resource of the executable where the system keeps it, by the name of the file it was
// made from (the build names each by the file name as an identifier: "page.png" is PAGE_PNG);
// null when there is none.
const std::uint8_t* resourceData(const std::string& name, DWORD& size) {
  std::wstring wide;
  for (char c : name) wide += c == '.' ? L'_' : static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  HRSRC found = FindResourceW(nullptr, wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(nullptr, found);
  size = SizeofResource(nullptr, found);
  return static_cast<const std::uint8_t*>(LockResource(loaded));
}

}  // namespace

Bytes resourceBytes(const std::string& name) {
  DWORD size = 0;
  const std::uint8_t* data = resourceData(name, size);
  return data ? Bytes(data, data + size) : Bytes();
}

}  // namespace platform::win32

namespace platform {

// Read where the system keeps the record and copied once, chunk by chunk with the window
// answering between them: a payload of hundreds of megabytes takes a good part of a second.
Bytes embeddedRecord(const char* name) {
  DWORD size = 0;
  const std::uint8_t* data = win32::resourceData(std::string(name) + ".rec", size);
  win32::LetWindowAnswer answer(false);
  return data ? bytesOfRecord(data, size, [&answer] { answer(); }) : Bytes();
}

}  // namespace platform
