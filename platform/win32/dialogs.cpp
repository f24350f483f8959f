// Message boxes and the folder dialog.
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "platform/form.h"
#include "platform/win32/encoding.h"

namespace platform {

namespace {
BOOL CALLBACK collectEnabledWindow(HWND hwnd, LPARAM list) {
  if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}
}  // namespace

int messageBox(const Text& text, int flags, const Text& title) {
  const int pressed = MessageBoxW(nullptr, win32::wideFrom936(text).c_str(), win32::wideFrom936(title).c_str(),
                                  static_cast<UINT>(flags) | MB_TASKMODAL);
  // The runtime counts its answers from 0 for OK; a box that could not be shown answers 0.
  return pressed > 0 ? pressed - 1 : 0;
}

Text browseForFolder(const Text& title) {
  const std::wstring caption = win32::wideFrom936(title);
  BROWSEINFOW info{};
  info.hwndOwner = GetActiveWindow();
  info.lpszTitle = caption.c_str();
  // The current dialog: resizable, with its folder edit box and a button for a new folder, which
  // users expect when they pick a place to install into.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  // The dialog is modal to its owner only; the program's other windows wait too.
  std::vector<HWND> disabled;
  EnumThreadWindows(GetCurrentThreadId(), &collectEnabledWindow, reinterpret_cast<LPARAM>(&disabled));
  for (HWND hwnd : disabled) {
    if (hwnd != info.hwndOwner) EnableWindow(hwnd, FALSE);
  }
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  for (HWND hwnd : disabled) EnableWindow(hwnd, TRUE);
  if (!chosen) return Text();
  wchar_t path[MAX_PATH] = {};
  const bool hasPath = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (!hasPath || path[0] == L'\0') return Text();
  // The path goes to the system's ANSI file functions: a folder whose name the ANSI code page
  // cannot spell exactly would become another name, so it counts as having no usable path.
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, nullptr, 0, nullptr, &lossy);
  if (n <= 1 || lossy) return Text();
  Text ansi(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, ansi.data(), n, nullptr, nullptr);
  ansi.resize(static_cast<std::size_t>(n - 1));
  return ansi;
}

}  // namespace platform
