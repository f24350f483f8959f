// A program on the installer's own form runtime and window that fails on purpose, so that the
// end-to-end tests see what a runtime failure does to a live window: one box, over the disabled
// window, and nothing of the installer running under it.
//
//   runtime_failure workers   two worker threads fail at the same moment, about a second after
//                             the window shows, while its timer ticks
//   runtime_failure window    the window's own timer handler fails on its fifth tick
//
// Every tick of the window's timer prints "tick N" (flushed), and "failing" comes just before the
// failure, so that a test can tell whether a handler ran once the failure had begun.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/form.h"
#include "platform/win32/runtime.h"
#include "platform/win32/syslib.h"

namespace {

bool failOnTheWindowThread = false;
int ticks = 0;
HANDLE go = nullptr;

DWORD WINAPI failingWorker(LPVOID) {
  WaitForSingleObject(go, INFINITE);
  platform::win32::runtimeFailure(L"worker (test)");
}

void onWindowCreated() {
  platform::writeProperty("时钟1", platform::prop::kTimerPeriod, 100);
  if (failOnTheWindowThread) return;
  go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (int i = 0; i < 2; ++i) CloseHandle(CreateThread(nullptr, 0, &failingWorker, nullptr, 0, nullptr));
}

void onTimerTick() {
  std::printf("tick %d\n", ++ticks);
  std::fflush(stdout);
  if (ticks == 10 && go) {
    std::printf("failing\n");
    std::fflush(stdout);
    SetEvent(go);
  }
  if (ticks == 5 && failOnTheWindowThread) {
    std::printf("failing\n");
    std::fflush(stdout);
    platform::win32::runtimeFailure(L"window (test)");
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::win32::restrictDllSearch();
  platform::win32::guardAgainstRuntimeFailures();
  failOnTheWindowThread = argc > 1 && std::strcmp(argv[1], "window") == 0;
  platform::initialiseRuntime();
  platform::loadWindow("主窗口", {{"onWindowCreated", &onWindowCreated}, {"onTimerTick", &onTimerTick}});
  platform::runMessageLoop();
  return 0;
}
