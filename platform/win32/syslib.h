// Loading system DLLs from the system folder only. The installer runs elevated, often from a
// Downloads folder where anyone may have dropped a DLL of a system name; nothing that is not
// always preloaded by Windows may come from anywhere but the system folder.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Keeps the installer's own folder and the current directory out of the DLL search for the rest
// of the run. Call first thing at process start.
void restrictDllSearch();

// The module of a DLL in the system folder (e.g. L"gdiplus.dll"), loaded on first use and kept
// for the rest of the run; nullptr when the system has no such DLL.
HMODULE systemLibrary(const wchar_t* name);

// A function of a system DLL, or nullptr.
template <typename F>
F systemFunction(const wchar_t* library, const char* name) {
  HMODULE module = systemLibrary(library);
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace platform::win32
