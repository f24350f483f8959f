#include "platform/win32/com_shell.h"

#include <atomic>

#include "platform/win32/syslib.h"

namespace platform::win32::sys {

namespace {

// The system function `name` of `library`, looked up on first use. Kept in an atomic that is
// initialised before the program runs rather than in a static initialised on first call: the
// installer is built without the locks around such statics, and the worker that gets the window's
// first drawing ready may call some of these while the window's thread calls them too. Two threads
// that both look a function up find the same address.
#define TALLOWIN_SYSTEM_FUNCTION(library, name)                                         \
  static std::atomic<decltype(&::name)> found_##name{nullptr};                          \
  auto function = found_##name.load();                                                  \
  if (!function) {                                                                      \
    function = systemFunction<decltype(&::name)>(library, #name);                       \
    found_##name.store(function);                                                       \
  }

}  // namespace

HRESULT OleInitialize(LPVOID reserved) {
  TALLOWIN_SYSTEM_FUNCTION(L"ole32.dll", OleInitialize);
  return function ? function(reserved) : E_NOTIMPL;
}

void OleUninitialize() {
  TALLOWIN_SYSTEM_FUNCTION(L"ole32.dll", OleUninitialize);
  if (function) function();
}

HRESULT CoInitialize(LPVOID reserved) {
  TALLOWIN_SYSTEM_FUNCTION(L"ole32.dll", CoInitialize);
  return function ? function(reserved) : E_NOTIMPL;
}

void CoUninitialize() {
  TALLOWIN_SYSTEM_FUNCTION(L"ole32.dll", CoUninitialize);
  if (function) function();
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  TALLOWIN_SYSTEM_FUNCTION(L"ole32.dll", CoCreateInstance);
  if (function) return function(clsid, outer, context, iid, object);
  if (object) *object = nullptr;
  return E_NOTIMPL;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  TALLOWIN_SYSTEM_FUNCTION(L"ole32.dll", CLSIDFromProgID);
  return function ? function(progId, clsid) : E_NOTIMPL;
}

void CoTaskMemFree(LPVOID memory) {
  TALLOWIN_SYSTEM_FUNCTION(L"ole32.dll", CoTaskMemFree);
  if (function) function(memory);
}

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, LPSTREAM* stream) {
  TALLOWIN_SYSTEM_FUNCTION(L"ole32.dll", CreateStreamOnHGlobal);
  if (function) return function(memory, deleteOnRelease, stream);
  if (stream) *stream = nullptr;
  return E_NOTIMPL;
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  TALLOWIN_SYSTEM_FUNCTION(L"oleaut32.dll", SysAllocStringLen);
  return function ? function(text, length) : nullptr;
}

void SysFreeString(BSTR text) {
  TALLOWIN_SYSTEM_FUNCTION(L"oleaut32.dll", SysFreeString);
  if (function) function(text);
}

void VariantInit(VARIANTARG* value) {
  TALLOWIN_SYSTEM_FUNCTION(L"oleaut32.dll", VariantInit);
  if (function) {
    function(value);
  } else {
    value->vt = VT_EMPTY;
  }
}

HRESULT VariantClear(VARIANTARG* value) {
  TALLOWIN_SYSTEM_FUNCTION(L"oleaut32.dll", VariantClear);
  return function ? function(value) : E_NOTIMPL;
}

HRESULT VariantChangeType(VARIANTARG* to, const VARIANTARG* from, USHORT flags, VARTYPE type) {
  TALLOWIN_SYSTEM_FUNCTION(L"oleaut32.dll", VariantChangeType);
  return function ? function(to, const_cast<VARIANTARG*>(from), flags, type) : E_NOTIMPL;
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info) {
  TALLOWIN_SYSTEM_FUNCTION(L"shell32.dll", SHBrowseForFolderW);
  return function ? function(info) : nullptr;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  TALLOWIN_SYSTEM_FUNCTION(L"shell32.dll", SHGetPathFromIDListW);
  return function ? function(list, path) : FALSE;
}

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path) {
  TALLOWIN_SYSTEM_FUNCTION(L"shell32.dll", SHGetKnownFolderPath);
  if (function) return function(id, flags, token, path);
  if (path) *path = nullptr;
  return E_NOTIMPL;
}

}  // namespace platform::win32::sys
