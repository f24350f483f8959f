// What the system-service tests share: a throwaway folder of their own, and reading the disk
// through the wide functions, so that what a test checks does not pass through the code it tests.
//
// Narrow literals in these sources are code page 936 bytes (the build's execution character set),
// wide literals UTF-16: "安装" and L"安装" name the same folder.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "platform/text.h"

namespace system_tests {

inline std::wstring tempFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, path);
  return std::wstring(path, n);
}

inline bool isDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The bytes of a file, or "<missing>" when it cannot be opened.
inline std::string readBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

inline bool writeBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

// The names in a directory, "." and ".." left out.
inline std::set<std::wstring> namesIn(const std::wstring& directory) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Removes a tree with everything in it, whatever its names.
inline void removeTree(const std::wstring& directory) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = directory + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(directory.c_str());
}

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[32767];
    const DWORD n = GetEnvironmentVariableW(name, old, 32767);
    had_ = n > 0;
    old_.assign(old, had_ ? n : 0);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  bool had_ = false;
  std::wstring old_;
};

// Handles every message that waits in the thread's queue.
inline void handlePendingMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// A visible window of a class of the test's own, whose messages `proc` handles; what its making
// left in the queue is handled before it is answered. Null when it cannot be made.
inline HWND makeTestWindow(const wchar_t* className, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  HWND window = CreateWindowW(className, className, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  handlePendingMessages();
  return window;
}

// A folder of the test's own in the temp folder, gone with everything in it when the test ends.
// Its path is plain ASCII, so both of its spellings are known without the code under test.
class ThrowawayFolder {
 public:
  ThrowawayFolder() {
    static int made = 0;
    const std::wstring name =
        L"tallowin-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made);
    wide_ = tempFolder() + name + L"\\";
    removeTree(wide_.substr(0, wide_.size() - 1));
    CreateDirectoryW(wide_.c_str(), nullptr);
    for (wchar_t c : wide_) text_ += static_cast<char>(c);
  }
  ~ThrowawayFolder() { removeTree(wide_.substr(0, wide_.size() - 1)); }
  ThrowawayFolder(const ThrowawayFolder&) = delete;
  ThrowawayFolder& operator=(const ThrowawayFolder&) = delete;

  // The folder's path ending with a backslash, as UTF-16 and as code page 936 bytes.
  const std::wstring& wide() const { return wide_; }
  const platform::Text& text() const { return text_; }

 private:
  std::wstring wide_;
  platform::Text text_;
};

}  // namespace system_tests
