/* A program for the process tests to start, find and end under names of their choosing.

     child_program wait            stays until it is ended
     child_program report FILE     writes how it was started into FILE (UTF-16): the show-window
                                   flag and command of its start-up information and its current
                                   directory, one per line, then ends with exit code 0 */
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"wait") == 0) {
    Sleep(INFINITE);
    return 0;
  }
  if (argc >= 3 && wcscmp(argv[1], L"report") == 0) {
    STARTUPINFOW startup;
    wchar_t directory[MAX_PATH];
    wchar_t text[MAX_PATH + 64];
    HANDLE file;
    DWORD written = 0;
    GetStartupInfoW(&startup);
    GetCurrentDirectoryW(MAX_PATH, directory);
    wsprintfW(text, L"%d\n%d\n%s\n", (startup.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0, (int)startup.wShowWindow,
              directory);
    file = CreateFileW(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 2;
    WriteFile(file, text, (DWORD)(lstrlenW(text) * sizeof(wchar_t)), &written, NULL);
    CloseHandle(file);
    return 0;
  }
  return 1;
}
