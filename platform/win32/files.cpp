// Files and directories by their code page 936 names, through the system's wide functions.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/system.h"
#include "platform/win32/answering.h"
#include "platform/win32/directory_levels.h"
#include "platform/win32/encoding.h"
#include "platform/win32/files.h"
#include "platform/win32/syslib.h"

namespace platform {

namespace {

// The system's ANSI spelling read back; false when a byte sequence is not valid in that code page.
bool wideFromAnsiExact(const std::string& ansi, std::wstring& wide) {
  wide.clear();
  if (ansi.empty()) return true;
  const int length = static_cast<int>(ansi.size());
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), length, nullptr, 0);
  if (n <= 0) return false;
  wide.assign(static_cast<std::size_t>(n), L'\0');
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), length, wide.data(), n) == n;
}

bool isDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where the levels that may be created begin: past "X:" and its backslashes, or past
// "\\server\share\", which cannot be created.
std::size_t firstLevelStart(const std::wstring& path) {
  std::size_t at = 0;
  if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
    at = 2;
    for (int part = 0; part < 2 && at < path.size(); ++part) {
      at = path.find(L'\\', at);
      if (at == std::wstring::npos) return path.size();
      ++at;
    }
    return at;
  }
  if (path.size() >= 2 && path[1] == L':') at = 2;
  while (at < path.size() && path[at] == L'\\') ++at;
  return at;
}

// The deepest directory that the path names before its last backslash, or the empty text when
// the path names none.
std::wstring deepestLevel(const std::wstring& path) {
  const std::size_t start = firstLevelStart(path);
  const std::size_t last = path.rfind(L'\\');
  if (last == std::wstring::npos || last < start) return std::wstring();
  return path.substr(0, last);
}

}  // namespace

namespace win32 {

bool ansiSpellsPathExactly(const std::wstring& path, std::string& ansi) {
  ansi.clear();
  if (path.empty()) return true;
  const int length = static_cast<int>(path.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, path.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0 || n >= MAX_PATH) return false;
  ansi.assign(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, path.data(), length, ansi.data(), n, nullptr, nullptr);
  // The way back decides: a best-fit stand-in ("e" for "é") or a '?' does not come back as it went.
  std::wstring back;
  if (!wideFromAnsiExact(ansi, back) || back != path ||
      std::count(ansi.begin(), ansi.end(), '\\') != std::count(path.begin(), path.end(), L'\\')) {
    ansi.clear();
    return false;
  }
  return true;
}

bool makeDirectoryLevelsAnsi(const std::string& ansi) {
  using Fn = BOOL(WINAPI*)(PCSTR);
  static const Fn makeSure = systemFunction<Fn>(L"dbghelp.dll", "MakeSureDirectoryPathExists");
  if (!makeSure || !makeSure(ansi.c_str())) return false;
  // dbghelp counts a file that stands at the last level as that level ("already exists"); the
  // caller is promised a directory there.
  std::wstring wide;
  if (!wideFromAnsiExact(ansi, wide)) return false;
  const std::wstring deepest = deepestLevel(wide);
  return deepest.empty() || isDirectory(deepest);
}

bool makeDirectoryLevelsWide(const std::wstring& path) {
  const std::size_t start = firstLevelStart(path);
  for (std::size_t at = path.find(L'\\', start); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    if (at == 0 || path[at - 1] == L'\\') continue;  // a doubled backslash names no new level
    const std::wstring level = path.substr(0, at);
    // An existing level may refuse creation with "access denied" rather than "already exists".
    if (!CreateDirectoryW(level.c_str(), nullptr) && !isDirectory(level)) return false;
  }
  return true;
}

}  // namespace win32

bool makeSureDirectoryPathExists(const Text& path) {
  std::wstring wide;
  if (!win32::wideFrom936Exact(path, wide)) return false;
  if (deepestLevel(wide).empty()) return true;  // no level to make
  std::string ansi;
  if (win32::ansiSpellsPathExactly(wide, ansi)) return win32::makeDirectoryLevelsAnsi(ansi);
  return win32::makeDirectoryLevelsWide(wide);
}

bool fileExists(const Text& path) {
  std::wstring wide;
  if (path.empty() || !win32::wideFrom936Exact(path, wide)) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

namespace win32 {

bool writeFileFrom(const Text& path, const std::uint8_t* data, std::size_t size) {
  std::wstring wide;
  if (path.empty() || !wideFrom936Exact(path, wide)) return false;
  LetWindowAnswer answer;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  std::size_t done = 0;
  while (written && done < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
    DWORD wrote = 0;
    written = WriteFile(file, data + done, chunk, &wrote, nullptr) && wrote == chunk;
    done += wrote;
    answer();
  }
  // The data may reach the disk only as the handle closes; a failure there is a failed write.
  const bool closed = CloseHandle(file) != FALSE;
  return written && closed;
}

}  // namespace win32

bool writeFile(const Text& path, const Bytes& bytes) { return win32::writeFileFrom(path, bytes.data(), bytes.size()); }

}  // namespace platform
