#include "platform/win32/syslib.h"

#include <string>

namespace platform::win32 {

namespace {
#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif
}  // namespace

void restrictDllSearch() {
  // kernel32 is always loaded; SetDefaultDllDirectories exists from Windows 8 and on Windows 7
  // with its update, so it is looked up rather than imported.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Where that is missing, at least take the current directory out of the search.
  SetDllDirectoryW(L"");
}

HMODULE systemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(folder, length);
  path += L'\\';
  path += name;
  // A full path, and its own dependencies resolved from its folder, not from ours.
  if (HMODULE loaded = GetModuleHandleW(path.c_str())) return loaded;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace platform::win32
