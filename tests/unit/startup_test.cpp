// Start-up: the window as creation leaves it, the install state's first values, and the two ways
// out of the program, each running the exit routine once.
#include "installer/startup.h"

#include <gtest/gtest.h>

#include <optional>

#include "installer/controls.h"
#include "installer/install_state.h"
#include "platform/form.h"
#include "tests/double/platform_double.h"

namespace {

using namespace installer;
using platform::Text;
namespace prop = platform::prop;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    installDir.clear();
    packagePath.clear();
    uninstallKeyPath.clear();
    overwriteChosen = false;
    sys().environment["ProgramFiles"] = "C:\\Program Files";
  }
  fake::Platform& sys() { return fake::platform(); }
  int shown(ControlName page) { return sys().property(page, prop::kFrameShown).toInt(); }

  // Runs the start routine; `session` stands for what the user does while the window is up.
  std::optional<int> start(std::function<void()> session = nullptr) {
    sys().userSession = std::move(session);
    std::optional<int> answer;
    const std::optional<int> ended = fake::runToEnd([&] { answer = programStart(); });
    return ended ? ended : answer;
  }
};

TEST_F(StartupTest, CreationShowsPageOneOnTheCommonFieldWithCaptionVersionAndIcon) {
  sys().records["ICON"] = {0, 0, 1, 0, 6, 0};
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(shown(页面1), 1);
  EXPECT_EQ(shown(页面2), 0);
  EXPECT_EQ(shown(页面3), 0);
  for (ControlName page : {页面1, 页面2, 页面3}) {
    EXPECT_EQ(sys().property(page, prop::kLeft).toInt(), 75) << page;
    EXPECT_EQ(sys().property(page, prop::kTop).toInt(), 121) << page;
  }
  EXPECT_EQ(sys().property(标签EX4, prop::kLabelText).toText(), "4.0.5.5");
  EXPECT_EQ(sys().property(主窗口, prop::kWindowCaption).toText(), "Tallowin -  安装");
  EXPECT_EQ(sys().property(程序名, prop::kLabelText).toText(), "Tallowin -  安装");
  EXPECT_EQ(sys().property(图标图片, prop::kPictureImage).toBytes(), sys().records["ICON"]);
  EXPECT_EQ(uninstallKeyPath, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVtallowin\\");
}

TEST_F(StartupTest, StartRoutineRunsItsStepsInOrder) {
  ASSERT_EQ(start(), 0);
  const auto ops = sys().opsCalled();
  std::vector<std::string> steps;
  for (const auto& op : ops) {
    if (op == "initialiseRuntime" || op == "registerExitRoutine" || op == "loadWindow" || op == "runMessageLoop") {
      steps.push_back(op);
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"initialiseRuntime", "registerExitRoutine", "loadWindow",
                                             "runMessageLoop"}));
}

TEST_F(StartupTest, InstallDirectoryFollowsProgramFilesAndTheBoxAgrees) {
  struct Case {
    std::optional<Text> programFiles;
    Text expected;
  };
  const Case cases[] = {
      {Text("C:\\Program Files"), "C:\\Program Files\\Tallowin"},
      {Text("D:\\程序"), "D:\\程序\\Tallowin"},
      {std::nullopt, "\\Tallowin"},  // not set: the root of the current drive
      {Text(""), "\\Tallowin"},      // set but empty
  };
  for (const Case& c : cases) {
    SetUp();
    sys().environment.erase("ProgramFiles");
    if (c.programFiles) sys().environment["ProgramFiles"] = *c.programFiles;
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(installDir, c.expected);
    EXPECT_EQ(sys().property(路径选择, prop::kEditContent).toText(), c.expected);
  }
}

TEST_F(StartupTest, PayloadCopyIsSixteenRandomLettersInTheTempFolderJoinedByOneBackslash) {
  sys().specialFolders[platform::folder::kTemp] = "C:\\users\\tester\\Temp\\";
  ASSERT_EQ(start(), 0);
  const Text folder = "C:\\users\\tester\\Temp\\";
  ASSERT_EQ(packagePath.size(), folder.size() + 16 + 4);
  EXPECT_EQ(packagePath.substr(0, folder.size()), folder);
  const Text name = packagePath.substr(folder.size());
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_TRUE((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z')) << name;
  }
  EXPECT_EQ(name.substr(16), ".zip");
  EXPECT_EQ(sys().counterReads, 32);  // a case draw and a letter draw for each letter
}

TEST_F(StartupTest, ThePayloadCopyLiesInWhateverAbsoluteTempFolderTheSystemGivesAndNowhereElse) {
  struct Case {
    const char* why;
    std::optional<Text> temp;  // not given: the system names no temp folder
    Text folder;               // where the copy lies; empty: there is no payload path
  };
  const Case cases[] = {
      {"without its backslash", Text("C:\\users\\tester\\Temp"), "C:\\users\\tester\\Temp\\"},
      {"a drive's root", Text("Z:\\"), "Z:\\"},
      {"a share", Text("\\\\server\\share\\Temp\\"), "\\\\server\\share\\Temp\\"},
      // 乗 is 0x81 0x5C: the folder's name ends in it, so a backslash of its own is put in.
      {"ending in a double-byte character", Text("D:\\临时\\乗"), "D:\\临时\\乗\\"},
      {"none", std::nullopt, ""},
      {"the empty text", Text(""), ""},
      {"relative", Text("Temp\\"), ""},
      {"rooted on the current drive", Text("\\Temp\\"), ""},
      {"relative to a drive's current folder", Text("C:Temp\\"), ""},
      {"a backslash alone", Text("\\"), ""},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.why);
    sys().specialFolders.erase(platform::folder::kTemp);
    if (c.temp) sys().specialFolders[platform::folder::kTemp] = *c.temp;
    ASSERT_EQ(start(), 0);
    if (c.folder.empty()) {
      EXPECT_EQ(packagePath, "");
      continue;
    }
    ASSERT_EQ(packagePath.size(), c.folder.size() + 16 + 4);
    EXPECT_EQ(packagePath.substr(0, c.folder.size()), c.folder);
    EXPECT_EQ(packagePath.substr(c.folder.size() + 16), ".zip");
  }
}

TEST_F(StartupTest, EachRunDrawsItsOwnPayloadName) {
  sys().counterValues = {};
  ASSERT_EQ(start(), 0);
  const Text first = packagePath;
  fake::reset();
  sys().environment["ProgramFiles"] = "C:\\Program Files";
  for (int i = 0; i < 32; ++i) sys().counterValues.push_back(1000003u * static_cast<unsigned>(i) + 17u);
  ASSERT_EQ(start(), 0);
  EXPECT_NE(packagePath, first);
}

TEST_F(StartupTest, ClosingTheWindowEndsWithZeroAndReleasesTheStateOnce) {
  // The window goes without endProgram: the loop ends, the start routine answers 0, and the
  // runtime runs the exit routine as the process ends.
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(sys().exitRoutines.size(), 1u);
  ASSERT_FALSE(installDir.empty());
  for (auto routine : sys().exitRoutines) routine();
  EXPECT_TRUE(installDir.empty());
  EXPECT_TRUE(packagePath.empty());
  EXPECT_TRUE(uninstallKeyPath.empty());
}

TEST_F(StartupTest, EndingThroughEndProgramRunsTheExitRoutineExactlyOnce) {
  const std::optional<int> code = start([] { platform::endProgram(0); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(sys().exitRoutineRuns, 1);
  EXPECT_TRUE(installDir.empty());
  EXPECT_TRUE(packagePath.empty());
  EXPECT_TRUE(uninstallKeyPath.empty());
}

TEST_F(StartupTest, ReleaseGlobalsPassesOverEmptyTexts) {
  releaseGlobals();
  EXPECT_TRUE(installDir.empty());
  installDir = "X";
  releaseGlobals();
  releaseGlobals();
  EXPECT_TRUE(installDir.empty());
}

}  // namespace
