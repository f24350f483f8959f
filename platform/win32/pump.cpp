// Pauses that keep the window alive.
#include <windows.h>

#include "platform/form.h"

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

}  // namespace platform
