/*
 * Converts texts between the installer's code page 936 bytes, UTF-8 and the system's UTF-16
 * through MultiByteToWideChar and WideCharToMultiByte. Each conversion first asks the system how
 * long the result will be, then fills a buffer of exactly that length. The exact variants pass
 * strict flags and answer false instead of substituting, while the lenient ones return whatever
 * came out. No state is shared beyond the fixed code page.
 */
#include "platform/win32/encoding.h"

#include <windows.h>

namespace platform::win32 {

namespace {
constexpr UINT kProductCodePage = 936;

// An empty input answers true with an empty result without calling the system. The measured length
// counts UTF-16 units, so three bytes, one ASCII plus one double-byte character, give n = 2.
bool toWide(UINT codePage, DWORD flags, const std::string& bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  const int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return false;
  wide.assign(static_cast<std::size_t>(n), L'\0');
  return MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n) == n;
}
}  // namespace

std::wstring wideFrom936(const Text& text) {
  std::wstring wide;
  toWide(kProductCodePage, 0, text, wide);
  return wide;
}

bool wideFrom936Exact(const Text& text, std::wstring& wide) {
  return toWide(kProductCodePage, MB_ERR_INVALID_CHARS, text, wide);
}

Text text936FromWide(const std::wstring& wide) {
  if (wide.empty()) return Text();
  const int n = WideCharToMultiByte(kProductCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  Text text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(kProductCodePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr,
                      nullptr);
  return text;
}

bool text936FromWideExact(const std::wstring& wide, Text& text) {
  text.clear();
  if (wide.empty()) return true;
  // With best fit switched off, any character without an exact 936 spelling sets `lossy`, which
  // makes the answer false.
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(kProductCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  text.assign(static_cast<std::size_t>(n), '\0');
  return WideCharToMultiByte(kProductCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                             text.data(), n, nullptr, &lossy) == n &&
         !lossy;
}

bool wideFromUtf8Exact(const std::string& utf8, std::wstring& wide) {
  return toWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, wide);
}

// For CP_UTF8 the used-default pointer must be null, so only WC_ERR_INVALID_CHARS reports a lone
// surrogate.
bool utf8FromWideExact(const std::wstring& wide, std::string& utf8) {
  utf8.clear();
  if (wide.empty()) return true;
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return false;
  utf8.assign(static_cast<std::size_t>(n), '\0');
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                             nullptr, nullptr) == n;
}

}  // namespace platform::win32
