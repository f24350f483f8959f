// Shell links. The wide interface is used so that a path is stored as the installer means it
// under any system code page: the ANSI one would spell it in the system's code page.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/services.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/encoding.h"
#include "platform/win32/com_shell.h"

namespace platform {

bool createShortcut(const Text& linkPath, const Text& target) {
  std::wstring link, wideTarget;
  if (linkPath.empty() || !win32::wideFrom936Exact(linkPath, link) || !win32::wideFrom936Exact(target, wideTarget)) {
    return false;
  }
  link += L".lnk";
  // COM is up on the window's thread for the whole run (the runtime's OleInitialize).
  win32::ComPtr<IShellLinkW> shellLink;
  if (FAILED(win32::sys::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              shellLink.receiveVoid()))) {
    return false;
  }
  // The target and the show command, and nothing else: no arguments, description, working
  // directory, icon or hot key.
  if (FAILED(shellLink->SetPath(wideTarget.c_str())) || FAILED(shellLink->SetShowCmd(SW_SHOW))) return false;
  win32::ComPtr<IPersistFile> file;
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, file.receiveVoid()))) return false;
  return SUCCEEDED(file->Save(link.c_str(), TRUE));
}

}  // namespace platform
