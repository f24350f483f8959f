// Pauses that keep the window alive.
#include <windows.h>

#include "platform/form.h"
#include "platform/win32/answering.h"

namespace platform {

void processEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    // The quit message stays queued: the message loop, not a pause, must see it.
    if (message.message == WM_QUIT) return;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void delayPumping(std::int32_t milliseconds) {
  if (milliseconds <= 0) return;
  const DWORD start = GetTickCount();
  // Unsigned difference: right across the tick count's wrap after 49.7 days.
  while (GetTickCount() - start < static_cast<DWORD>(milliseconds)) {
    processEvents();
    // Busy on the tick count, yet giving the rest of the time slice to any thread that is ready.
    Sleep(0);
  }
}

void sleepPumping(std::int32_t milliseconds) {
  if (milliseconds <= 0) return;
  const DWORD start = GetTickCount();
  for (;;) {
    processEvents();
    const DWORD spent = GetTickCount() - start;
    if (spent >= static_cast<DWORD>(milliseconds)) return;
    const DWORD left = static_cast<DWORD>(milliseconds) - spent;
    // Asleep until input arrives or the time is up. Should the wait itself fail, a short sleep
    // stands in for it, so that the loop never spins.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT) == WAIT_FAILED) Sleep(left < 10 ? left : 10);
  }
}

namespace win32 {

LetWindowAnswer::LetWindowAnswer(bool answerNow) {
  if (answerNow) processEvents();
  last_ = GetTickCount();
}

void LetWindowAnswer::operator()() {
  // Unsigned difference: right across the tick count's wrap.
  if (GetTickCount() - last_ < kIntervalMs) return;
  processEvents();
  last_ = GetTickCount();
}

}  // namespace win32

}  // namespace platform
