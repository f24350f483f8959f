// The system's folders and the environment as the installer reads them. Every answer is the
// system's UTF-16 text spelled exactly in code page 936; one that code page 936 cannot spell is
// no answer at all (the empty text, or 0), never a look-alike name.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "platform/system.h"
#include "platform/win32/encoding.h"
#include "platform/win32/com_shell.h"

namespace platform {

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

std::wstring knownFolder(REFKNOWNFOLDERID id) {
  // Without verification: a folder that the user removed still has its place, and a protected
  // folder is answered whether or not it exists at the moment.
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(win32::sys::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) result = path;
  win32::sys::CoTaskMemFree(path);
  return result;
}

std::wstring environmentWide(const std::wstring& name) {
  std::wstring value(64, L'\0');
  for (;;) {
    const DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return std::wstring();
    // The variable may grow between the two calls; ask again until it fits.
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.assign(n, L'\0');
  }
}

std::wstring tempPathWide() {
  std::wstring path(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.assign(n, L'\0');
  }
}

std::wstring machineProgramFiles() {
  // A 32-bit process on 64-bit Windows is shown the 32-bit folder under every name the shell
  // offers; only this variable still names the machine's own one.
  BOOL wow64 = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) return environmentWide(L"ProgramW6432");
  return knownFolder(FOLDERID_ProgramFiles);
}

}  // namespace

Text specialFolder(int which) {
  switch (which) {
    case folder::kDesktop: return folderText(knownFolder(FOLDERID_Desktop));
    case folder::kStartMenu: return folderText(knownFolder(FOLDERID_StartMenu));
    case folder::kTemp: return folderText(tempPathWide());
    case folder::kWindows: return folderText(knownFolder(FOLDERID_Windows));
    case folder::kSystem: return folderText(knownFolder(FOLDERID_System));
    case folder::kProgramFiles: return folderText(machineProgramFiles());
    case folder::kProgramFilesX86: return folderText(knownFolder(FOLDERID_ProgramFilesX86));
    case folder::kProgramData: return folderText(knownFolder(FOLDERID_ProgramData));
    case folder::kProfiles: return folderText(knownFolder(FOLDERID_UserProfiles));
    case folder::kProfile: return folderText(knownFolder(FOLDERID_Profile));
    case folder::kDocuments: return folderText(knownFolder(FOLDERID_Documents));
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
  const std::wstring wide = tempPathWide();
  Text path;
  if (wide.empty() || !win32::text936FromWideExact(wide, path)) return 0;
  if (path.size() + 1 > bufferLength) return static_cast<std::uint32_t>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<std::uint32_t>(path.size());
}

}  // namespace platform
