// The COM, automation and shell functions of the installer, taken from ole32, oleaut32 and
// shell32 in the system folder when first called rather than imported: those DLLs and what they
// bring along would otherwise load before the installer's first line runs, and most of the run
// (the window's start included) needs none of them. Each function answers as its system
// namesake; when the DLL or the function is missing it fails the way the namesake fails (an
// HRESULT of E_NOTIMPL, a null pointer, FALSE) and does nothing.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <shlobj.h>

namespace platform::win32::sys {

HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
void CoTaskMemFree(LPVOID memory);
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, LPSTREAM* stream);

BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
void VariantInit(VARIANTARG* value);
HRESULT VariantClear(VARIANTARG* value);
HRESULT VariantChangeType(VARIANTARG* to, const VARIANTARG* from, USHORT flags, VARTYPE type);

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path);

}  // namespace platform::win32::sys
