#include "platform/win32/resources.h"

#include <windows.h>

#include "platform/services.h"
#include "platform/win32/answering.h"
#include "platform/win32/files.h"

namespace platform::win32 {

namespace {

// A raw data resource where the installer's loaded image holds it, for as long as the program
// runs; no bytes when there is none.
ByteSpan resourceInImage(const std::string& name) {
  // The build names each file's resource by the file name as an identifier: "page.png" is PAGE_PNG.
  std::wstring wide;
  for (char c : name) wide += c == '.' ? L'_' : static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  HRSRC found = FindResourceW(nullptr, wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const DWORD size = SizeofResource(nullptr, found);
  const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
  if (!data) return {};
  return ByteSpan{data, size};
}

// An embedded record's bytes, left in the image.
std::optional<ByteSpan> recordInImage(const char* name) {
  const ByteSpan image = resourceInImage(std::string(name) + ".rec");
  return recordBytesIn(image.data, image.size);
}

}  // namespace

Bytes resourceBytes(const std::string& name) {
  const ByteSpan resource = resourceInImage(name);
  return resource.data ? Bytes(resource.data, resource.data + resource.size) : Bytes();
}

}  // namespace platform::win32

namespace platform {

// Copied once from the image, chunk by chunk with the window answering between them: a record of
// hundreds of megabytes takes a good part of a second.
Bytes embeddedRecord(const char* name) {
  const ByteSpan image = win32::resourceInImage(std::string(name) + ".rec");
  if (!image.data) return Bytes();
  win32::LetWindowAnswer answer(false);
  return bytesOfRecord(image.data, image.size, [&answer] { answer(); });
}

bool writeEmbeddedRecord(const char* name, const Text& path) {
  const std::optional<ByteSpan> bytes = win32::recordInImage(name);
  if (!bytes || path.empty()) return false;
  // Written where the image holds it, the window answering between the chunks (writeFileFrom).
  return win32::writeFileFrom(path, bytes->data, bytes->size);
}

}  // namespace platform
