// Pages 1 and 2 as the user walks them: the path box, the folder dialog, the agreement, the exit.
#include "installer/page_flow.h"

#include <gtest/gtest.h>

#include <optional>

#include "installer/controls.h"
#include "installer/install_state.h"
#include "installer/startup.h"
#include "platform/form.h"
#include "tests/double/platform_double.h"

namespace {

using namespace installer;
using platform::Text;
namespace prop = platform::prop;

// Each test starts from the window as loaded at start-up, with installDir cleared just before
// loading, so "C:\Program Files\Tallowin" in installDir comes from the ProgramFiles value set
// here.
class PageFlowTest : public ::testing::Test {
 protected:
  // Also called by hand for each row of a case table, so every step must bring the double and
  // installDir back to their start-up values.
  void SetUp() override {
    fake::reset();
    installDir.clear();
    sys().environment["ProgramFiles"] = "C:\\Program Files";
    platform::initialiseRuntime();
    platform::registerExitRoutine(&releaseGlobals);
    platform::loadWindow(主窗口, eventHandlers());
  }
  fake::Platform& sys() { return fake::platform(); }
  // 1 while the frame is shown, 0 while hidden.
  int shown(ControlName page) { return sys().property(page, prop::kFrameShown).toInt(); }
  Text box() { return sys().property(路径选择, prop::kEditContent).toText(); }
  // 1 while the install button is disabled, 0 while it can be clicked.
  int installDisabled() { return sys().property(按钮EX1, prop::kButtonDisabled).toInt(); }
  void next() { sys().click(按钮EX3); }
};

TEST_F(PageFlowTest, NextRefusesAnEmptyPathAndOtherwiseGoesToPageTwo) {
  struct Case {
    const char* box;
    const char* installDir;
    bool refused;
  };
  // Next is refused when either the box or installDir is empty; for example {"D:\\x", ""} is
  // refused even though the box holds text.
  const Case cases[] = {
      {"", "C:\\Program Files\\Tallowin", true},   // the box emptied
      {"D:\\x", "", true},                         // nothing in the install directory
      {" ", "C:\\Program Files\\Tallowin", false}, // a blank is not empty
      {"C:\\Program Files\\Tallowin", "C:\\Program Files\\Tallowin", false},
  };
  for (const Case& c : cases) {
    SetUp();
    sys().type(路径选择, c.box);
    // Set after typing, so each row alone decides both values that next() checks.
    installDir = c.installDir;
    next();
    // Placed after next() but still labels every assertion below with the row's box text.
    SCOPED_TRACE(c.box);
    if (c.refused) {
      ASSERT_EQ(sys().messageBoxes.size(), 1u);
      EXPECT_EQ(sys().messageBoxes[0].text, "请输入安装目录");
      EXPECT_EQ(sys().messageBoxes[0].title, "错误");
      EXPECT_EQ(sys().messageBoxes[0].flags, 0);  // an OK button, no icon
      EXPECT_EQ(shown(页面1), 1);
      EXPECT_EQ(shown(页面2), 0);
    } else {
      EXPECT_TRUE(sys().messageBoxes.empty());
      EXPECT_EQ(shown(页面1), 0);
      EXPECT_EQ(shown(页面2), 1);
      EXPECT_EQ(installDisabled(), 1);  // page 2 starts refused
    }
  }
}

TEST_F(PageFlowTest, APathTypedByHandDoesNotReachTheInstallDirectoryYet) {
  sys().type(路径选择, "E:\\Games\\Mine");
  next();
  EXPECT_EQ(shown(页面2), 1);
  EXPECT_EQ(installDir, "C:\\Program Files\\Tallowin");
}

TEST_F(PageFlowTest, BrowsingAppendsTheProductFolderToTheChosenFolder) {
  struct Case {
    const char* chosen;
    const char* expected;
  };
  // A separator is added only when the chosen folder does not already end in one: "D:\\" gives
  // "D:\\Tallowin", "D:\\Games" gives "D:\\Games\\Tallowin", and a folder already named Tallowin
  // still gets another.
  const Case cases[] = {
      {"D:\\", "D:\\Tallowin"},
      {"D:\\Games", "D:\\Games\\Tallowin"},
      {"D:\\Games\\Tallowin", "D:\\Games\\Tallowin\\Tallowin"},
      {"D:\\游戏", "D:\\游戏\\Tallowin"},
      {"Z:\\", "Z:\\Tallowin"},
      // 乗 is 0x81 0x5C: the folder's name ends in it, not in a backslash.
      {"C:\\Games\\乗", "C:\\Games\\乗\\Tallowin"},
      {"C:\\Games\\乗\\", "C:\\Games\\乗\\Tallowin"},
  };
  for (const Case& c : cases) {
    SetUp();
    // One queued answer per dialog, set again for each row after SetUp.
    sys().browseAnswers = {c.chosen};
    sys().press(标签EX1);  // the label acts on the press
    EXPECT_EQ(installDir, c.expected);
    EXPECT_EQ(box(), c.expected);
  }
  // The dialog's title.
  bool titled = false;
  // Checked once, after the loop, by scanning the recorded calls for a browseForFolder call whose
  // detail is the title.
  for (const auto& call : sys().calls) titled = titled || (call.op == "browseForFolder" && call.detail == "请选择Tallowin的安装目录");
  EXPECT_TRUE(titled);
}

TEST_F(PageFlowTest, CancellingTheDialogKeepsWhatWasTyped) {
  sys().type(路径选择, "F:\\typed");
  // An empty answer is a cancelled dialog, which changes neither the box nor installDir.
  sys().browseAnswers = {""};
  sys().press(标签EX1);
  EXPECT_EQ(box(), "F:\\typed");
  EXPECT_EQ(installDir, "C:\\Program Files\\Tallowin");
}

TEST_F(PageFlowTest, AcceptingEnablesInstallAndRefusingDisablesItAgain) {
  next();
  ASSERT_EQ(installDisabled(), 1);
  sys().click(单选框EX1);
  EXPECT_EQ(installDisabled(), 0);
  sys().click(单选框EX1);  // the choice already made: still enabled
  EXPECT_EQ(installDisabled(), 0);
  // Selecting EX1 clears EX2, so the two act as one choice.
  EXPECT_EQ(sys().property(单选框EX2, prop::kRadioSelected).toInt(), 0);
  sys().click(单选框EX2);
  EXPECT_EQ(installDisabled(), 1);
  sys().click(单选框EX2);
  EXPECT_EQ(installDisabled(), 1);
}

TEST_F(PageFlowTest, TheInstallButtonFiresNothingWhileTheAgreementIsRefused) {
  bool fired = false;
  // The bound lambda has no captures, so it reaches the local flag through this static pointer,
  // set just before binding.
  static bool* firedFlag = nullptr;
  firedFlag = &fired;
  sys().handlers.bind("onInstallClicked", [] { *firedFlag = true; });
  next();
  sys().click(按钮EX1);
  EXPECT_FALSE(fired);
  sys().click(单选框EX1);
  sys().click(按钮EX1);
  EXPECT_TRUE(fired);
}

TEST_F(PageFlowTest, ExitAndCloseEndTheProgramAtOnceWithZero) {
  next();
  // runToEnd gives the exit code when the program ends and std::nullopt when the call simply
  // returns.
  std::optional<int> code = fake::runToEnd([&] { sys().click(按钮EX2); });
  EXPECT_EQ(code, 0);
  // The exit routine registered in SetUp runs exactly once on the way out.
  EXPECT_EQ(sys().exitRoutineRuns, 1);
  EXPECT_TRUE(sys().messageBoxes.empty());  // no question
  // Closing the window, called directly here, ends with the same code.
  EXPECT_EQ(fake::runToEnd(&onCloseClicked), 0);
}

}  // namespace
