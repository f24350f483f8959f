// The process entry: the form runtime starts the installer's start routine and ends the process
// with its answer once the exit routines have run.
#include <windows.h>

#include "installer/startup.h"
#include "platform/win32/runtime.h"
#include "platform/win32/syslib.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything can load a DLL: nothing from the installer's own folder.
  platform::win32::restrictDllSearch();
  platform::win32::guardAgainstRuntimeFailures();
  const int code = installer::programStart();
  platform::win32::runExitRoutinesAndCleanUp();
  ExitProcess(static_cast<UINT>(code));
}
