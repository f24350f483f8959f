// Handles, the waitable timer, the local time and the time-stamp counter.
#include "platform/system.h"

#include <windows.h>

#include <intrin.h>

#include "platform/services.h"
#include "platform/win32/handles.h"

namespace platform {

// A null handle is passed over, so closing one that was never opened does nothing.
void closeHandle(Handle handle) {
  if (handle) CloseHandle(win32::asHandle(handle));
}

// Not manual-reset: the wait that sees the timer fire also resets it, so each due time releases
// one wait.
Handle createWaitableTimer() { return win32::fromHandle(CreateWaitableTimerA(nullptr, FALSE, nullptr)); }

bool setWaitableTimer(Handle timer, std::int64_t dueTime) {
  LARGE_INTEGER due;
  // Units of 100 ns: a negative value counts from now (-10000000 is one second), a positive one is
  // an absolute UTC time; period 0 fires once.
  due.QuadPart = dueTime;
  return SetWaitableTimer(win32::asHandle(timer), &due, 0, nullptr, nullptr, FALSE) != FALSE;
}

std::uint32_t waitForObjectOrInput(Handle handle, std::uint32_t wakeMask) {
  HANDLE h = win32::asHandle(handle);
  // WAIT_OBJECT_0 means the handle was signalled, WAIT_OBJECT_0 + 1 means input matching wakeMask
  // arrived; there is no timeout.
  return MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, wakeMask);
}

std::uint64_t readTimeStampCounter() { return __rdtsc(); }

DateTime currentTime() {
  SYSTEMTIME now;
  // The local wall-clock time; milliseconds and weekday are dropped.
  GetLocalTime(&now);
  DateTime t;
  t.year = now.wYear;
  t.month = now.wMonth;
  t.day = now.wDay;
  t.hour = now.wHour;
  t.minute = now.wMinute;
  t.second = now.wSecond;
  return t;
}

}  // namespace platform
