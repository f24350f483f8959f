// Message boxes and the folder dialog.
#include <windows.h>
#include <shlobj.h>

#include "platform/form.h"
#include "platform/win32/encoding.h"
#include "platform/win32/modal_scope.h"
#include "platform/win32/com_shell.h"

namespace platform {

int messageBox(const Text& text, int flags, const Text& title) {
  // Task-modal without owner: the system disables the thread's windows while the box is open.
  const win32::ModalScope scope(win32::ModalScope::Others::kAsTheSystemDoes);
  const int pressed = MessageBoxW(nullptr, win32::wideFrom936(text).c_str(), win32::wideFrom936(title).c_str(),
                                  static_cast<UINT>(flags) | MB_TASKMODAL);
  // The runtime counts its answers from 0 for OK; a box that could not be shown answers 0.
  return pressed > 0 ? pressed - 1 : 0;
}

Text browseForFolder(const Text& title) {
  const std::wstring caption = win32::wideFrom936(title);
  wchar_t path[MAX_PATH] = {};
  bool hasPath = false;
  {
    // The dialog is modal to its owner only; the program's other windows wait too.
    const win32::ModalScope scope(win32::ModalScope::Others::kDisabled);
    BROWSEINFOW info{};
    info.hwndOwner = scope.owner();
    info.lpszTitle = caption.c_str();
    // The current dialog: resizable, with its folder edit box and a button for a new folder, which
    // users expect when they pick a place to install into.
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = win32::sys::SHBrowseForFolderW(&info);
    if (chosen) {
      hasPath = win32::sys::SHGetPathFromIDListW(chosen, path) != FALSE && path[0] != L'\0';
      win32::sys::CoTaskMemFree(chosen);
    }
  }
  // The answer is a text of the installer's own code page, whatever the system's: a folder whose
  // name code page 936 cannot spell exactly would become another folder's name, so it counts as
  // one without a file-system path.
  Text folder;
  if (!hasPath || !win32::text936FromWideExact(path, folder)) return Text();
  return folder;
}

}  // namespace platform
