// The form window's life under Wine: every request to close it takes one way, which refuses while
// an installer handler runs; the edit boxes' own windows pass their closes on and never go alone;
// timers, handles and the class icon follow the window's life.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "installer/controls.h"
#include "installer/startup.h"
#include "platform/form.h"
#include "platform/ui/template.h"
#include "platform/win32/encoding.h"
#include "platform/win32/form_window.h"
#include "platform/win32/resources.h"

namespace {

using namespace installer;
using platform::win32::FormWindow;
constexpr platform::ControlName 编辑框EX1 = "编辑框EX1";

FormWindow& window() { return *FormWindow::current(); }
HWND mainHwnd() { return window().hwnd(); }
HWND editOf(platform::ControlName box) { return window().editWindow(window().model().find(box)); }

// Answers the code of a quit message waiting in the queue, or -1 when none waits.
int takeQuit() {
  MSG m;
  return PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? static_cast<int>(m.wParam) : -1;
}

// A left click on a control as the window turns one into pointer input.
void clickOn(platform::ControlName name) {
  platform::ui::FormModel& model = window().model();
  const platform::ui::Rect r = model.rectInWindow(model.find(name));
  model.pointerDown(r.left + r.width / 2, r.top + r.height / 2);
  model.pointerUp(r.left + r.width / 2, r.top + r.height / 2);
}

// The window as the installer loads it, with the next button bound to `onNext`.
std::function<void()> onNext;
void runOnNext() { onNext(); }
void loadWithNextHandler() {
  platform::loadWindow(主窗口, {{"onWindowCreated", &onWindowCreated}, {"onNextClicked", &runOnNext}});
  takeQuit();  // one that an earlier window left behind
}

// ---- Closing ------------------------------------------------------------------------------------

struct CloseRequest {
  const char* name;
  const char* what;
  void (*make)();
};

// Alt+F4 as the system delivers it to the window with the focus.
void altF4To(HWND focus) { PostMessageW(focus, WM_SYSKEYDOWN, VK_F4, 0x20000001); }

const CloseRequest kCloseRequests[] = {
    {"CloseMessage", "a close sent to the window (taskbar, window manager)",
     [] { PostMessageW(mainHwnd(), WM_CLOSE, 0, 0); }},
    {"SystemMenu", "Close of the system menu", [] { PostMessageW(mainHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"AltF4OnTheWindow", "Alt+F4 on the window", [] { altF4To(mainHwnd()); }},
    {"AltF4InThePathBox", "Alt+F4 in the path box", [] { altF4To(editOf(路径选择)); }},
    {"AltF4InTheAgreement", "Alt+F4 in the agreement", [] { altF4To(editOf(编辑框EX1)); }},
    {"CloseMessageToThePathBox", "a close sent to the path box's own window",
     [] { PostMessageW(GetParent(editOf(路径选择)), WM_CLOSE, 0, 0); }},
    {"SkinCloseButton", "the skin's close button",
     [] {
       platform::ui::FormModel& model = window().model();
       for (const platform::ui::CaptionButton& b : model.tmpl().controls[model.skin()].captionButtons) {
         if (b.role != "close") continue;
         model.pointerDown(b.left + b.width / 2, b.top + b.height / 2);
         model.pointerUp(b.left + b.width / 2, b.top + b.height / 2);
       }
     }},
};

bool boxesStand() {
  for (platform::ControlName box : {路径选择, 编辑框EX1}) {
    HWND edit = editOf(box);
    if (!edit || !IsWindow(edit) || !IsWindow(GetParent(edit))) return false;
  }
  return true;
}

class CloseTest : public ::testing::TestWithParam<CloseRequest> {};

TEST_P(CloseTest, RefusedWhileAHandlerPumpsAndObeyedAfterIt) {
  loadWithNextHandler();
  HWND main = mainHwnd();
  bool standingInHandler = false;
  onNext = [&] {
    // As the install sequence does: a pause that handles messages, with the request among them.
    GetParam().make();
    platform::delayPumping(150);
    standingInHandler = IsWindow(main) && IsWindowVisible(main) && boxesStand();
  };
  clickOn(按钮EX3);
  EXPECT_TRUE(standingInHandler) << GetParam().what;
  EXPECT_TRUE(IsWindow(main) && boxesStand()) << GetParam().what;
  EXPECT_EQ(takeQuit(), -1) << GetParam().what;

  GetParam().make();
  platform::delayPumping(150);
  EXPECT_FALSE(IsWindow(main)) << GetParam().what;
  EXPECT_EQ(takeQuit(), 0) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(EveryWayToClose, CloseTest, ::testing::ValuesIn(kCloseRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CloseWhileAHandlerRuns, MinimisingStillWorks) {
  loadWithNextHandler();
  HWND main = mainHwnd();
  bool minimised = false;
  onNext = [&] {
    PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    platform::delayPumping(150);
    minimised = IsIconic(main) != FALSE;
    ShowWindow(main, SW_RESTORE);
  };
  clickOn(按钮EX3);
  EXPECT_TRUE(minimised);
  EXPECT_TRUE(IsWindow(main));
}

// ---- The window's life --------------------------------------------------------------------------

platform::ui::FormTemplate storedTemplate() { return platform::ui::windowTemplate(); }

int ticks = 0;
void countTick() { ++ticks; }

TEST(FormWindowLife, ATimerWhosePeriodIsStoredRunsFromCreation) {
  platform::ui::FormTemplate tmpl = storedTemplate();
  for (auto& control : tmpl.controls) {
    if (control.name == 时钟1) control.state[platform::prop::kTimerPeriod] = 30;
  }
  FormWindow form(std::move(tmpl), {{"onTimerTick", &countTick}});
  ASSERT_TRUE(form.create());
  ticks = 0;
  platform::delayPumping(300);
  EXPECT_GE(ticks, 2);
}

TEST(FormWindowLife, TheWindowAndItsBoxesForgetTheirHandlesOnceTheWindowsAreGone) {
  loadWithNextHandler();
  ASSERT_NE(editOf(路径选择), nullptr);
  ASSERT_NE(editOf(编辑框EX1), nullptr);
  DestroyWindow(mainHwnd());
  EXPECT_EQ(mainHwnd(), nullptr);
  EXPECT_EQ(editOf(路径选择), nullptr);
  EXPECT_EQ(editOf(编辑框EX1), nullptr);
  EXPECT_EQ(takeQuit(), 0);
}

bool iconStands(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return false;
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return true;
}

// Destroys the thread's window if it is of the installer's class, and goes on to the next one.
BOOL CALLBACK destroyInstallerWindow(HWND hwnd, LPARAM) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (std::wstring(cls) == L"TallowinSetupWindow") DestroyWindow(hwnd);
  return TRUE;
}

TEST(FormWindowLife, TheClassAndItsSmallIconGoWithTheLastWindowOfTheClass) {
  // No window of the class may outlive this test's own: the other tests' windows go first.
  EnumThreadWindows(GetCurrentThreadId(), destroyInstallerWindow, 0);
  takeQuit();

  auto form = std::make_unique<FormWindow>(storedTemplate(), std::vector<platform::EventBinding>{});
  ASSERT_TRUE(form->create());
  const HICON small = reinterpret_cast<HICON>(GetClassLongPtrW(form->hwnd(), GCLP_HICONSM));
  ASSERT_TRUE(iconStands(small));
  form.reset();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"TallowinSetupWindow", &wc));
  EXPECT_FALSE(iconStands(small));
  takeQuit();
}

}  // namespace
