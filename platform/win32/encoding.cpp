#include "platform/win32/encoding.h"

#include <windows.h>

namespace platform::win32 {

namespace {
constexpr UINT kProductCodePage = 936;

std::wstring toWide(UINT codePage, const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}
}  // namespace

std::wstring wideFrom936(const Text& text) { return toWide(kProductCodePage, text); }

Text text936FromWide(const std::wstring& wide) {
  if (wide.empty()) return Text();
  const int n = WideCharToMultiByte(kProductCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  Text text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(kProductCodePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr,
                      nullptr);
  return text;
}

Text text936FromUtf8(const std::string& utf8) { return text936FromWide(toWide(CP_UTF8, utf8)); }

}  // namespace platform::win32
