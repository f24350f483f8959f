#include "platform/win32/runtime.h"

#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/win32/gdiplus_api.h"
#include "platform/win32/com_shell.h"

namespace platform::win32 {

namespace {
std::vector<void (*)()>& exitRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}
std::vector<void (*)()>& cleanUps() {
  static std::vector<void (*)()> steps;
  return steps;
}
bool ended = false;
bool oleUp = false;
}  // namespace

void addCleanUp(void (*step)()) { cleanUps().push_back(step); }

void runExitRoutinesAndCleanUp() {
  if (ended) return;
  ended = true;
  for (auto routine : exitRoutines()) routine();
  auto& steps = cleanUps();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
  // GDI+ after the window that drew with it, OLE last: the exit routines and the clean-up may
  // still release objects of either.
  gdip::shutDown();
  if (oleUp) sys::OleUninitialize();
  oleUp = false;
}

namespace {
// The standard library's checks end in abort() where exceptions are off.
void aborted(int) { internalFailure(); }
}  // namespace

void guardAgainstRuntimeFailures() {
  // No std::set_terminate here: it would link the exception runtime into the installer, whose
  // default terminate handler is the failure box already.
  std::signal(SIGABRT, &aborted);
}

void initialiseOle() {
  if (!oleUp) oleUp = SUCCEEDED(sys::OleInitialize(nullptr));
}

void internalFailure() { runtimeFailure(L"内部错误 (internal error)"); }

namespace {
// The thread whose failure ends the process; 0 (never a thread's id) while the runtime runs.
std::atomic<DWORD> failingThread{0};
std::atomic<HWND> failureWindow{nullptr};
// Posted to the window when a failure begins on another thread: the window's own thread must
// disable its windows, since disabling a window of another thread waits for that thread, which
// may be the one waiting for the failing thread.
constexpr UINT kFailureNotice = WM_APP + 0x3A0;

BOOL CALLBACK disableWindow(HWND hwnd, LPARAM) {
  EnableWindow(hwnd, FALSE);
  return TRUE;
}

void disableThisThreadsWindows() { EnumThreadWindows(GetCurrentThreadId(), &disableWindow, 0); }
}  // namespace

bool runtimeStopped() { return failingThread.load() != 0; }

bool runtimeHalted() {
  const DWORD failing = failingThread.load();
  if (failing == 0) return false;
  if (failing == GetCurrentThreadId()) return true;
  for (;;) Sleep(INFINITE);
}

void setFailureWindow(HWND window) { failureWindow.store(window); }

LRESULT stoppedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kFailureNotice:
      disableThisThreadsWindows();
      runtimeHalted();
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_CLOSE:
    case WM_TIMER:
    case WM_COMMAND:
      return 0;
    default:
      // The runtime's own messages ask for drawing or work; nothing of them runs now.
      if (message >= WM_APP) return 0;
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void runtimeFailure(const wchar_t* what) {
  const DWORD self = GetCurrentThreadId();
  DWORD expected = 0;
  if (!failingThread.compare_exchange_strong(expected, self)) {
    // A failure is on its way out already. Met again on its own thread (its box's message loop),
    // the process ends now; elsewhere this thread waits for that box to end the process.
    if (expected == self) ExitProcess(static_cast<UINT>(-1));
    for (;;) Sleep(INFINITE);
  }
  if (HWND window = failureWindow.load()) {
    if (GetWindowThreadProcessId(window, nullptr) == self) {
      disableThisThreadsWindows();
    } else {
      PostMessageW(window, kFailureNotice, 0, 0);
    }
  }
  // Built on the stack: the failure may be that no memory is left.
  wchar_t text[256] = L"安装程序无法继续：";
  const int used = lstrlenW(text);
  lstrcpynW(text + used, what, static_cast<int>(std::size(text)) - used);
  // No owner: the window may belong to a thread that takes no more messages. Topmost, so that
  // it stands over the disabled window whichever thread shows it.
  MessageBoxW(nullptr, text, L"Tallowin 安装", MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace platform::win32

namespace platform {

void initialiseRuntime() {
  // OLE comes later, once the window shows (win32::initialiseOle).
  // The installer's own folder becomes the current directory, which the programs it starts inherit.
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  if (n > 0 && n < std::size(path)) {
    std::wstring folder(path, n);
    const std::size_t cut = folder.find_last_of(L'\\');
    if (cut != std::wstring::npos) {
      folder.resize(cut == 2 && folder[1] == L':' ? cut + 1 : cut);  // "C:" alone would mean C:'s current dir
      SetCurrentDirectoryW(folder.c_str());
    }
  }
}

void registerExitRoutine(void (*routine)()) {
  auto& routines = win32::exitRoutines();
  if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

void endProgram(int code) {
  win32::runExitRoutinesAndCleanUp();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform

// The global allocation functions of the whole program, the standard library's containers and
// texts included. Memory that cannot be allocated ends the process in the runtime's failure box:
// nothing in the installer could go on without it, and no std::bad_alloc is ever thrown, so the
// product carries no exception machinery for it. The nothrow forms answer nullptr as promised.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  platform::win32::runtimeFailure(L"内存不足 (out of memory)");
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
