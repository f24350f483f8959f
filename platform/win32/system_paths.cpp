// Paths as the system acts on them, in its own UTF-16, and the folders that it names.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "platform/system_paths.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/com_shell.h"
#include "platform/win32/encoding.h"
#include "platform/win32/folder_paths.h"

namespace platform {

namespace {

std::wstring wideOf(const WidePath& path) { return std::wstring(path.begin(), path.end()); }
WidePath pathOf(const std::wstring& wide) { return WidePath(wide.begin(), wide.end()); }

template <typename Get>
std::wstring askMaxPath(Get get) {
  return win32::askUntilItFits(MAX_PATH + 1, get);
}

bool isDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':' && path[2] == L'\\'; }

std::wstring withoutTrailingBackslash(std::wstring path) {
  while (path.size() > 1 && path.back() == L'\\' && !isDriveRoot(path)) path.pop_back();
  return path;
}

std::wstring fullPath(const std::wstring& path) {
  return askMaxPath([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
}

std::wstring longPath(const std::wstring& path) {
  return askMaxPath([&](wchar_t* buffer, DWORD size) { return GetLongPathNameW(path.c_str(), buffer, size); });
}

std::wstring finalPathWide(const std::wstring& path) {
  // No access asked: the handle only names the object, so a folder that refuses reading still
  // answers, and nothing is held open against other programs.
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring final = askMaxPath([&](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(handle, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  CloseHandle(handle);
  if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0) return withoutTrailingBackslash(L"\\\\" + final.substr(8));
  if (final.compare(0, 4, L"\\\\?\\") == 0) return withoutTrailingBackslash(final.substr(4));
  return withoutTrailingBackslash(final);
}

std::wstring environmentVariable(const wchar_t* name) {
  return askMaxPath([&](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(name, buffer, size); });
}

std::wstring expanded(const std::wstring& text) {
  return askMaxPath([&](wchar_t* buffer, DWORD size) {
    const DWORD n = ExpandEnvironmentStringsW(text.c_str(), buffer, size);
    // Counts the terminating zero, unlike the others.
    return n == 0 ? 0 : (n <= size ? n - 1 : n);
  });
}

// A text or expandable text value, expanded; empty when it is not there.
std::wstring registryPath(HKEY key, const wchar_t* subKey, const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (RegGetValueW(key, subKey, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      size < sizeof(wchar_t)) {
    return std::wstring();
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(key, subKey, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, value.data(),
                   &size) != ERROR_SUCCESS) {
    return std::wstring();
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  return type == REG_EXPAND_SZ ? expanded(value) : value;
}

// Every spelling by which the system reaches a folder: as named, with its short names spelled
// out, and at its final place.
void addSpellings(std::vector<WidePath>& list, const std::wstring& folder) {
  const std::wstring named = withoutTrailingBackslash(folder);
  if (named.empty()) return;
  list.push_back(pathOf(named));
  const std::wstring full = fullPath(named);
  const std::wstring spelledOut = full.empty() ? std::wstring() : withoutTrailingBackslash(longPath(full));
  if (!spelledOut.empty() && spelledOut != named) list.push_back(pathOf(spelledOut));
  const std::wstring final = finalPathWide(named);
  if (!final.empty() && final != named && final != spelledOut) list.push_back(pathOf(final));
}

// A folder that every Windows names: false when it cannot be read.
bool addRequired(std::vector<WidePath>& list, const std::wstring& folder) {
  if (folder.empty()) return false;
  addSpellings(list, folder);
  return true;
}

bool runsUnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Every users' profile that the system lists, and the folders that hold them. False when the list
// cannot be read.
bool addProfiles(SystemFolders& folders) {
  HKEY list = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                    KEY_READ | KEY_WOW64_64KEY, &list) != ERROR_SUCCESS) {
    return false;
  }
  bool read = addRequired(folders.profileRoots, registryPath(list, nullptr, L"ProfilesDirectory"));
  for (const wchar_t* name : {L"Default", L"Public", L"ProgramData"}) {
    addSpellings(folders.named, registryPath(list, nullptr, name));
  }
  for (DWORD index = 0;; ++index) {
    wchar_t sid[256];
    DWORD length = 256;
    const LONG status = RegEnumKeyExW(list, index, sid, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      read = false;
      break;
    }
    addSpellings(folders.named, registryPath(list, sid, L"ProfileImagePath"));
  }
  RegCloseKey(list);
  return read;
}

// Whatever else the shell names, where it can: folders that only some systems have, or that a
// program registered. Virtual folders have no path and are passed over.
void addEveryKnownFolder(std::vector<WidePath>& list) {
  win32::ComPtr<IKnownFolderManager> manager;
  if (FAILED(win32::sys::CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IKnownFolderManager, reinterpret_cast<void**>(manager.receive())))) {
    return;
  }
  KNOWNFOLDERID* ids = nullptr;
  UINT count = 0;
  if (FAILED(manager->GetFolderIds(&ids, &count)) || !ids) return;
  for (UINT i = 0; i < count; ++i) addSpellings(list, win32::knownFolderPath(ids[i]));
  win32::sys::CoTaskMemFree(ids);
}

}  // namespace

bool resolveExistingPath(const Text& path, WidePath& resolved) {
  resolved.clear();
  std::wstring wide;
  if (path.empty() || !win32::wideFrom936Exact(path, wide)) return false;
  const std::wstring full = fullPath(wide);
  if (full.empty()) return false;
  // Fails for a level that does not exist: "C:\PROGRA~1\missing\.." is judged as what the system
  // reaches, "C:\PROGRA~1", spelled out, never as the text as written.
  const std::wstring spelledOut = longPath(full);
  if (spelledOut.empty()) return false;
  resolved = pathOf(withoutTrailingBackslash(spelledOut));
  return true;
}

bool finalPath(const WidePath& path, WidePath& final) {
  final = pathOf(finalPathWide(wideOf(path)));
  return !final.empty();
}

bool onLocalDrive(const WidePath& path) {
  if (path.size() < 3 || path[1] != u':' || path[2] != u'\\') return false;
  const char16_t letter = path[0] | 0x20;
  if (letter < u'a' || letter > u'z') return false;
  const wchar_t root[] = {static_cast<wchar_t>(path[0]), L':', L'\\', L'\0'};
  const UINT type = GetDriveTypeW(root);
  return type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK;
}

bool systemFolders(SystemFolders& folders) {
  folders = SystemFolders{};
  bool read = addRequired(folders.windows, win32::knownFolderPath(FOLDERID_Windows));
  // Under a terminal server the per-user Windows folder may differ from the system's own.
  read = addRequired(folders.windows, askMaxPath([](wchar_t* b, DWORD n) { return GetWindowsDirectoryW(b, n); })) && read;
  read = addRequired(folders.windows,
                     askMaxPath([](wchar_t* b, DWORD n) { return GetSystemWindowsDirectoryW(b, n); })) && read;
  read = addRequired(folders.profileRoots, win32::knownFolderPath(FOLDERID_UserProfiles)) && read;
  read = addProfiles(folders) && read;

  static const KNOWNFOLDERID* const kEveryWindows[] = {
      &FOLDERID_System,         &FOLDERID_SystemX86,          &FOLDERID_ProgramFiles,
      &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesCommon, &FOLDERID_ProgramFilesCommonX86,
      &FOLDERID_ProgramData,    &FOLDERID_Public,             &FOLDERID_PublicDesktop,
      &FOLDERID_PublicDocuments, &FOLDERID_CommonStartMenu,   &FOLDERID_CommonPrograms,
      &FOLDERID_Profile,        &FOLDERID_Desktop,            &FOLDERID_Documents,
      &FOLDERID_Downloads,      &FOLDERID_Music,              &FOLDERID_Pictures,
      &FOLDERID_Videos,         &FOLDERID_Favorites,          &FOLDERID_StartMenu,
      &FOLDERID_Programs,       &FOLDERID_Startup,            &FOLDERID_RoamingAppData,
      &FOLDERID_LocalAppData,   &FOLDERID_Fonts,
  };
  for (const KNOWNFOLDERID* id : kEveryWindows) read = addRequired(folders.named, win32::knownFolderPath(*id)) && read;
  // A 32-bit process on 64-bit Windows is shown the 32-bit folders under every name the shell
  // offers; only these variables still name the machine's own.
  if (runsUnderWow64()) {
    read = addRequired(folders.named, environmentVariable(L"ProgramW6432")) && read;
    read = addRequired(folders.named, environmentVariable(L"CommonProgramW6432")) && read;
  }
  read = addRequired(folders.named, askMaxPath([](wchar_t* b, DWORD n) { return GetTempPathW(n, b); })) && read;
  addEveryKnownFolder(folders.named);
  return read;
}

bool isFile(const WidePath& path) {
  const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

WidePath upperCase(const WidePath& path) {
  if (path.empty()) return path;
  const std::wstring wide = wideOf(path);
  std::wstring upper(wide.size(), L'\0');
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                              upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (n != static_cast<int>(wide.size())) return path;
  return pathOf(upper);
}

std::uint32_t consoleCodePage() { return GetOEMCP(); }

bool spellInCodePage(const WidePath& path, std::uint32_t codePage, Text& spelled) {
  spelled.clear();
  if (path.empty()) return true;
  const std::wstring wide = wideOf(path);
  const int length = static_cast<int>(wide.size());
  // No flags: some code pages (UTF-8 among them) take none. The way back decides instead: a
  // best-fit stand-in ("e" for "é") or a '?' does not come back as it went.
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  Text bytes(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(codePage, 0, wide.data(), length, bytes.data(), n, nullptr, nullptr) != n) return false;
  const int m = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
  if (m != length) return false;
  std::wstring back(static_cast<std::size_t>(m), L'\0');
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), n, back.data(), m) != m || back != wide) {
    return false;
  }
  spelled = bytes;
  return true;
}

bool shortPath(const WidePath& path, WidePath& shortForm) {
  const std::wstring wide = wideOf(path);
  const std::wstring answer =
      askMaxPath([&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(wide.c_str(), buffer, size); });
  shortForm = pathOf(answer);
  return !answer.empty();
}

}  // namespace platform
