// Message boxes and the folder dialog under Wine: once they close, the window that was active is
// active again and the keyboard focus is back where it was; the folder dialog keeps the program's
// windows disabled while it is open.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "installer/controls.h"
#include "installer/startup.h"
#include "platform/form.h"
#include "platform/win32/form_window.h"

namespace {

using namespace installer;
using platform::win32::FormWindow;

// Read afresh from FormWindow::current() on every call, so each use gets whatever window the
// runtime holds as current at that moment.
HWND mainHwnd() { return FormWindow::current()->hwnd(); }
// Maps a control name to the edit window the loaded form made for it, finding the control in the
// window's model first. The tests compare this handle with GetFocus and take its parent to check
// the enabled state around the box.
HWND editOf(platform::ControlName box) {
  FormWindow& window = *FormWindow::current();
  return window.editWindow(window.model().find(box));
}

// Runs `answer` once from inside the modal loop of whatever the test shows next.
std::function<void()> modalAnswer;
// Thread timer callback. With a null window, SetTimer hands out a fresh id that arrives here, and
// the timer is killed by that id before the answer runs, so a nested modal loop cannot fire it
// again. It runs inside whatever modal loop is pumping when the timer expires, which is how a test
// reaches a box that blocks the call that showed it.
void CALLBACK answerOnce(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  modalAnswer();
}

// Walks every top-level window of this thread and, recursively, their children, comparing each
// caption to `text` exactly. The first match gives its root ancestor, so a matching child control
// still yields the dialog itself. Returns nullptr when nothing matches.
HWND findDialog(const wchar_t* text) {
  struct Search {
    const wchar_t* text;
    HWND found = nullptr;
    // FALSE stops the enumeration. After the recursive child walk, the outer walk also stops once
    // any nested call has set `found`. The 128-character buffer cuts longer captions, so such
    // texts never match.
    static BOOL CALLBACK visit(HWND hwnd, LPARAM p) {
      auto* s = reinterpret_cast<Search*>(p);
      wchar_t caption[128] = {};
      GetWindowTextW(hwnd, caption, 128);
      if (std::wstring(caption) == s->text) {
        s->found = GetAncestor(hwnd, GA_ROOT);
        return FALSE;
      }
      EnumChildWindows(hwnd, &visit, p);
      return s->found ? FALSE : TRUE;
    }
  } search{text};
  EnumThreadWindows(GetCurrentThreadId(), &Search::visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// One placement of the focus before the modal window opens. `name` becomes the test-name suffix
// and `what` labels failed expectations.
struct FocusCase {
  const char* name;
  const char* what;
  platform::ControlName focusedBox;  // nullptr: the focus on the main window itself
};

class ModalTest : public ::testing::TestWithParam<FocusCase> {
 protected:
  // The 100 ms of pumping lets activation and focus messages settle before the baseline is
  // checked. `active` is read only after that, so it holds what the system actually settled on
  // rather than what was asked for.
  void SetUp() override {
    platform::loadWindow(主窗口, {{"onWindowCreated", &onWindowCreated}});
    SetForegroundWindow(mainHwnd());
    focus = GetParam().focusedBox ? editOf(GetParam().focusedBox) : mainHwnd();
    SetFocus(focus);
    platform::delayPumping(100);
    ASSERT_EQ(GetFocus(), focus);
    active = GetActiveWindow();
  }
  // Foreground is compared with the recorded active window, since after the modal window closes
  // both should be that same window again.
  void expectGivenBack() {
    platform::delayPumping(300);  // whatever the system does once the modal window is gone
    EXPECT_EQ(GetActiveWindow(), active) << GetParam().what;
    EXPECT_EQ(GetForegroundWindow(), active) << GetParam().what;
    EXPECT_EQ(GetFocus(), focus) << GetParam().what;
  }
  HWND focus = nullptr;
  HWND active = nullptr;
};

// The timer fires 300 ms into the message box's own loop. `answered` proves the callback ran
// before messageBox returned, so the return value really comes from the posted IDOK.
TEST_P(ModalTest, AMessageBoxGivesActivationAndFocusBack) {
  bool answered = false;
  modalAnswer = [&] {
    HWND box = findDialog(L"错误");
    ASSERT_NE(box, nullptr);
    answered = true;
    // Posted rather than sent, so the box handles the button from its own loop after this callback
    // has returned.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  SetTimer(nullptr, 0, 300, &answerOnce);
  EXPECT_EQ(platform::messageBox("请输入安装目录", platform::mb::kOk, "错误"), platform::mb::kAnswerOk);
  ASSERT_TRUE(answered);
  expectGivenBack();
}

// Same scheme with the folder dialog, cancelled so browseForFolder returns an empty text. The
// enabled state is sampled inside the answer, while the dialog is up, and again after the call
// returns.
TEST_P(ModalTest, TheFolderDialogDisablesTheWindowsAndGivesActivationAndFocusBack) {
  bool answered = false, mainDisabled = false, boxDisabled = false;
  modalAnswer = [&] {
    HWND dialog = findDialog(L"请选择Tallowin的安装目录");
    ASSERT_NE(dialog, nullptr);
    answered = true;
    mainDisabled = !IsWindowEnabled(mainHwnd());
    boxDisabled = !IsWindowEnabled(GetParent(editOf(路径选择)));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  SetTimer(nullptr, 0, 600, &answerOnce);
  EXPECT_EQ(platform::browseForFolder("请选择Tallowin的安装目录"), "");
  ASSERT_TRUE(answered);
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(boxDisabled);
  EXPECT_TRUE(IsWindowEnabled(mainHwnd()));
  EXPECT_TRUE(IsWindowEnabled(GetParent(editOf(路径选择))));
  expectGivenBack();
}

// A null box puts the focus on the main window itself.
const FocusCase kFocusCases[] = {
    {"OnTheWindow", "the focus on the window", nullptr},
    {"InThePathBox", "the focus in the path box", 路径选择},
};
// Each case's name becomes the suffix, e.g.
// WhereTheFocusWas/ModalTest.AMessageBoxGivesActivationAndFocusBack/InThePathBox.
INSTANTIATE_TEST_SUITE_P(WhereTheFocusWas, ModalTest, ::testing::ValuesIn(kFocusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With page 2 shown and page 1 hidden, 编辑框EX1 can take the focus. The answer hides page 2 while
// the box is open, so when the box closes the edit that had the focus is no longer visible, and
// the focus is expected on the main window.
TEST(ModalScope, WhenTheBoxThatHadTheFocusIsHiddenMeanwhileTheMainWindowTakesItBack) {
  platform::loadWindow(主窗口, {{"onWindowCreated", &onWindowCreated}});
  platform::writeProperty(页面1, platform::prop::kFrameShown, 0);
  platform::writeProperty(页面2, platform::prop::kFrameShown, 1);
  SetForegroundWindow(mainHwnd());
  SetFocus(editOf("编辑框EX1"));
  platform::delayPumping(100);
  ASSERT_EQ(GetFocus(), editOf("编辑框EX1"));
  modalAnswer = [] {
    // A timer's handler may run while a box is open: here it leaves page 2.
    platform::writeProperty(页面2, platform::prop::kFrameShown, 0);
    platform::writeProperty(页面3, platform::prop::kFrameShown, 1);
    PostMessageW(findDialog(L"错误"), WM_COMMAND, IDOK, 0);
  };
  SetTimer(nullptr, 0, 300, &answerOnce);
  platform::messageBox("请输入安装目录", platform::mb::kOk, "错误");
  platform::delayPumping(300);
  EXPECT_EQ(GetActiveWindow(), mainHwnd());
  EXPECT_EQ(GetFocus(), mainHwnd());
}

}  // namespace
