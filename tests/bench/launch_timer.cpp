// Times a program's start to its window from inside Wine: starts the program, watches for a shown
// top-level window of the given class that belongs to it, and prints the milliseconds in between
// as one line of JSON; then ends the program.
//
//   launch_timer CLASS PROGRAM
#include <windows.h>
#include <timeapi.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  const wchar_t* className;
  DWORD processId;
  bool found = false;
  static BOOL CALLBACK visit(HWND hwnd, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t cls[128] = {};
    GetClassNameW(hwnd, cls, 128);
    if (owner == s->processId && IsWindowVisible(hwnd) && lstrcmpW(cls, s->className) == 0) {
      s->found = true;
      return FALSE;
    }
    return TRUE;
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::printf("{\"error\": \"usage: launch_timer CLASS PROGRAM\"}\n");
    return 2;
  }
  std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  timeBeginPeriod(1);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    std::printf("{\"error\": \"cannot start the program\"}\n");
    return 1;
  }
  Search search{argv[1], child.dwProcessId};
  for (int i = 0; i < 60000 && !search.found; ++i) {
    EnumWindows(&Search::visit, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(1);
  }
  QueryPerformanceCounter(&now);
  const double ms = static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  TerminateProcess(child.hProcess, 0);
  WaitForSingleObject(child.hProcess, 10000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (!search.found) {
    std::printf("{\"error\": \"no window\"}\n");
    return 1;
  }
  std::printf("{\"milliseconds\": %.1f}\n", ms);
  return 0;
}
