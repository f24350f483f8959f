/* A DLL under a system DLL's name, planted beside a test program as an attacker would plant one
   in a Downloads folder. Loading it at all is the fault the tests look for; it does nothing. */
#include <windows.h>

__declspec(dllexport) BOOL WINAPI MakeSureDirectoryPathExists(const char* path) {
  (void)path;
  return TRUE;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
