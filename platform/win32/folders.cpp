// The system's folders and the environment as the installer reads them. Every answer is the
// system's UTF-16 text spelled exactly in code page 936; one that code page 936 cannot spell is
// no answer at all (the empty text, or 0), never a look-alike name. The folders that the
// installer writes into (the desktop, the Start Menu, the temp folder) fall back on their short
// (8.3) form, which names the same folder.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "platform/system.h"
#include "platform/win32/encoding.h"
#include "platform/win32/com_shell.h"
#include "platform/win32/folder_paths.h"

namespace platform {

std::wstring win32::knownFolderPath(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(win32::sys::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) result = path;
  win32::sys::CoTaskMemFree(path);
  return result;
}

namespace {

// A folder's path with its trailing backslash, in code page 936; empty when there is no path or
// code page 936 cannot spell it.
Text folderText(std::wstring path) {
  if (path.empty()) return Text();
  if (path.back() != L'\\') path += L'\\';
  Text text;
  if (!win32::text936FromWideExact(path, text)) return Text();
  return text;
}

// The path's short (8.3) form as the file system gives it; empty when there is none (the path
// does not exist) or it cannot be read.
std::wstring shortForm(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  return win32::askUntilItFits(MAX_PATH + 1, [&](wchar_t* buffer, DWORD size) {
    return GetShortPathNameW(path.c_str(), buffer, size);
  });
}

// A folder that the installer writes into: as folderText, or, when code page 936 cannot spell
// it (a user or temp folder named in Korean, say), its short form when code page 936 spells that.
// The short form is the same folder by another name, so the payload copy, the removal script and
// the shortcuts still land there; only a folder that neither form spells is no folder at all.
Text writableFolderText(const std::wstring& path) {
  const Text text = folderText(path);
  if (!text.empty() || path.empty()) return text;
  return folderText(shortForm(path));
}

std::wstring environmentWide(const std::wstring& name) {
  return win32::askUntilItFits(64, [&](wchar_t* buffer, DWORD size) {
    return GetEnvironmentVariableW(name.c_str(), buffer, size);
  });
}

std::wstring tempPathWide() {
  return win32::askUntilItFits(MAX_PATH + 1, [](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

}  // namespace

Text specialFolder(int which) {
  switch (which) {
    case folder::kDesktop: return writableFolderText(win32::knownFolderPath(FOLDERID_Desktop));
    case folder::kStartMenu: return writableFolderText(win32::knownFolderPath(FOLDERID_StartMenu));
    case folder::kTemp: return writableFolderText(tempPathWide());
    default: return Text();
  }
}

Text readEnvironmentVariable(const Text& name) {
  std::wstring wideName;
  if (name.empty() || !win32::wideFrom936Exact(name, wideName)) return Text();
  Text value;
  if (!win32::text936FromWideExact(environmentWide(wideName), value)) return Text();
  return value;
}

std::uint32_t getTempPath(std::uint32_t bufferLength, char* buffer) {
  const Text path = writableFolderText(tempPathWide());
  if (path.empty()) return 0;
  if (path.size() + 1 > bufferLength) return static_cast<std::uint32_t>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<std::uint32_t>(path.size());
}

}  // namespace platform
