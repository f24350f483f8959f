// The pauses of the install sequence under Wine: they last about as long as asked, the window
// keeps painting meanwhile, and a quit message that arrives stays queued for the message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "installer/progress.h"
#include "platform/form.h"
#include "tests/win32/system_fixtures.h"

namespace {

int paints = 0;
int ticks = 0;
bool postQuitOnTick = false;

LRESULT CALLBACK countingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      ++paints;
      return 0;
    }
    case WM_TIMER:
      ++ticks;
      InvalidateRect(hwnd, nullptr, FALSE);  // something to paint while the wait goes on
      if (postQuitOnTick) {
        postQuitOnTick = false;
        PostQuitMessage(9);
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

class PumpingWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = system_tests::makeTestWindow(L"PumpingWaitTest", &countingProc);
    ASSERT_NE(window, nullptr);
    paints = ticks = 0;
  }
  void TearDown() override {
    KillTimer(window, 1);
    DestroyWindow(window);
    system_tests::handlePendingMessages();
  }
  HWND window = nullptr;
};

TEST_F(PumpingWaitTest, LastsAboutTheRequestedTimeWhileTheWindowPaints) {
  SetTimer(window, 1, 20, nullptr);
  const DWORD start = GetTickCount();
  installer::pumpingWait(300);
  const DWORD spent = GetTickCount() - start;
  EXPECT_GE(spent, 280u);  // the tick count's own granularity
  EXPECT_LT(spent, 1500u);
  EXPECT_GE(ticks, 3);
  EXPECT_GE(paints, 3);
}

TEST_F(PumpingWaitTest, UnitsTurnTheAmountIntoMilliseconds) {
  const DWORD start = GetTickCount();
  installer::pumpingWait(3, 7);  // 21 ms
  installer::pumpingWait(0);     // due already
  EXPECT_LT(GetTickCount() - start, 500u);
}

TEST_F(PumpingWaitTest, AQuitMessageArrivingDuringThePauseStaysQueued) {
  postQuitOnTick = true;
  SetTimer(window, 1, 30, nullptr);
  const DWORD start = GetTickCount();
  installer::pumpingWait(250);
  EXPECT_GE(GetTickCount() - start, 230u);  // the pause ran to its end
  KillTimer(window, 1);
  MSG m;
  bool quit = false;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(m.wParam, 9u);
    } else {
      DispatchMessageW(&m);  // a pending paint must be painted, or it comes back forever
    }
  }
  EXPECT_TRUE(quit);
}

// The pause that stands in for a failed wait: it lasts its time with the window answering, yet
// sleeps between messages, also with a quit message queued, which it leaves for the loop.
TEST_F(PumpingWaitTest, ASleepingPauseHandlesMessagesAndCostsNoProcessorTime) {
  for (const bool quitQueued : {false, true}) {
    SCOPED_TRACE(quitQueued ? "a quit message queued" : "nothing queued");
    paints = ticks = 0;
    if (quitQueued) PostQuitMessage(4);
    SetTimer(window, 1, 20, nullptr);
    FILETIME created, exited, kernelBefore, userBefore, kernelAfter, userAfter;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernelBefore, &userBefore);
    const DWORD start = GetTickCount();
    platform::sleepPumping(400);
    const DWORD spent = GetTickCount() - start;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernelAfter, &userAfter);
    KillTimer(window, 1);
    const auto ticksOf = [](const FILETIME& t) {
      return static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
    };
    const std::uint64_t busyMs =
        (ticksOf(kernelAfter) - ticksOf(kernelBefore) + ticksOf(userAfter) - ticksOf(userBefore)) / 10000;
    EXPECT_GE(spent, 380u);
    EXPECT_LT(spent, 2000u);
    if (!quitQueued) {
      EXPECT_GE(ticks, 4);  // a queued quit message holds the ticks back behind it
    }
    EXPECT_LT(busyMs, 100u) << "of " << spent << " ms";
    MSG m;
    bool quit = false;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        quit = true;
      } else {
        DispatchMessageW(&m);
      }
    }
    EXPECT_EQ(quit, quitQueued);
  }
}

}  // namespace
