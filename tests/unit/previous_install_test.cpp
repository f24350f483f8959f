// An earlier installation: the question and its answers, the removal script's exact bytes, and
// every directory that the removal refuses to touch.
#include "installer/previous_install.h"

#include "installer/removal_safety.h"
#include "tests/unit/installer_fixture.h"

namespace {

using installer::checkPreviousInstall;
using installer::installDir;
using installer::overwriteChosen;
using installer::removePreviousInstall;
using installer_test::InstallerTest;
using platform::Text;

constexpr char kAppPath[] = "4\\software\\microsoft\\windows\\currentversion\\uninstall\\kvtallowin\\apppath";
constexpr char kScript[] = "C:\\users\\tester\\Temp\\Speed.bat";

class PreviousInstallTest : public InstallerTest {
 protected:
  void recordEarlier(const Text& directory, fake::RegistryValue::Type type = fake::RegistryValue::kText) {
    fake::RegistryValue v;
    v.type = type;
    v.text = directory;
    sys().registry[kAppPath] = v;
  }
  // An earlier installation's directory on the double's disk, given as the registry holds it.
  void onDisk(const Text& directory) {
    Text dir = directory;
    if (platform::endsWithBackslash(dir)) dir.pop_back();
    sys().directories.insert(dir);
  }
  Text script() {
    auto it = sys().files.find(kScript);
    return it == sys().files.end() ? Text() : Text(it->second.begin(), it->second.end());
  }
  Text box() { return sys().property(installer::路径选择, platform::prop::kEditContent).toText(); }
};

TEST_F(PreviousInstallTest, WithoutARecordedDirectoryNothingIsAsked) {
  for (auto type : {fake::RegistryValue::kText, fake::RegistryValue::kNumber}) {
    startFresh();
    if (type == fake::RegistryValue::kNumber) recordEarlier("D:\\Old", type);  // a number is no directory
    checkPreviousInstall();
    EXPECT_TRUE(sys().messageBoxes.empty());
    EXPECT_FALSE(overwriteChosen);
    EXPECT_TRUE(statusTexts().empty());
    EXPECT_EQ(callsOf("readRegistryText"),
              std::vector<std::string>{"4\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVtallowin\\AppPath"});
  }
}

TEST_F(PreviousInstallTest, YesInstallsOverTheEarlierDirectory) {
  recordEarlier("D:\\Old\\Tallowin");
  sys().type(installer::路径选择, "E:\\Chosen");
  sys().messageBoxAnswers = {platform::mb::kAnswerYes};
  checkPreviousInstall();
  ASSERT_EQ(sys().messageBoxes.size(), 1u);
  EXPECT_EQ(sys().messageBoxes[0].text, "发现已安装版本！覆盖还是卸载？\r\n   是为[覆盖] 否为[卸载]");
  EXPECT_EQ(sys().messageBoxes[0].title, "发现有旧版本");
  EXPECT_EQ(sys().messageBoxes[0].flags, 4);  // Yes and No, no icon
  EXPECT_EQ(installDir, "D:\\Old\\Tallowin");
  EXPECT_EQ(box(), "D:\\Old\\Tallowin");
  EXPECT_TRUE(overwriteChosen);
  EXPECT_TRUE(waits().empty());
  EXPECT_TRUE(callsOf("writeFile").empty());
}

TEST_F(PreviousInstallTest, NoRemovesTheEarlierDirectoryWithTheScriptAndKeepsTheChoice) {
  recordEarlier("D:\\Old\\Tallowin");
  onDisk("D:\\Old\\Tallowin");
  sys().type(installer::路径选择, "E:\\Chosen");
  installDir = "E:\\Browsed";
  overwriteChosen = true;
  sys().messageBoxAnswers = {platform::mb::kAnswerNo};
  checkPreviousInstall();
  EXPECT_EQ(statusTexts(), std::vector<Text>{"发现旧版本存在，正在尝试卸载！......"});
  EXPECT_EQ(script(), "Rd /s /q \"D:\\Old\\Tallowin\\\"\r\nDel /f /q \"C:\\users\\tester\\Temp\\Speed.bat\"");
  EXPECT_EQ(callsOf("runProgram"), std::vector<std::string>{"\"C:\\users\\tester\\Temp\\Speed.bat\"|wait|mode1"});
  EXPECT_EQ(waits(), std::vector<std::int64_t>{500});
  EXPECT_FALSE(overwriteChosen);
  EXPECT_EQ(installDir, "E:\\Browsed");
  EXPECT_EQ(box(), "E:\\Chosen");
  // In that order: status, script written and run, then the wait.
  const auto s = steps();
  const auto at = [&](const char* op) { return std::find(s.begin(), s.end(), op) - s.begin(); };
  EXPECT_LT(at("writeFile"), at("runProgram"));
  EXPECT_LT(at("runProgram"), at("setWaitableTimer"));
}

TEST_F(PreviousInstallTest, AnyOtherAnswerChangesNothing) {
  recordEarlier("D:\\Old");
  onDisk("D:\\Old");
  sys().messageBoxAnswers = {0};  // the box could not be shown
  checkPreviousInstall();
  EXPECT_FALSE(overwriteChosen);
  EXPECT_EQ(installDir, "C:\\Program Files\\Tallowin");
  EXPECT_TRUE(statusTexts().empty());
  EXPECT_TRUE(callsOf("writeFile").empty());
}

TEST_F(PreviousInstallTest, AGoneDirectoryStillGivesTheStatusAndTheWaitButNoScript) {
  recordEarlier("D:\\Old");
  sys().messageBoxAnswers = {platform::mb::kAnswerNo};
  overwriteChosen = true;
  checkPreviousInstall();
  EXPECT_EQ(statusTexts().size(), 1u);
  EXPECT_EQ(waits(), std::vector<std::int64_t>{500});
  EXPECT_FALSE(overwriteChosen);
  EXPECT_TRUE(callsOf("writeFile").empty());
  EXPECT_TRUE(callsOf("runProgram").empty());
}

TEST_F(PreviousInstallTest, TheScriptHoldsBothPathsQuotedLiterallyAndFilledInOnePass) {
  struct Case {
    Text directory, temp, script;
  };
  const Case cases[] = {
      {"D:\\Old", "C:\\T\\", "Rd /s /q \"D:\\Old\\\"\r\nDel /f /q \"C:\\T\\Speed.bat\""},
      {"D:\\Old\\", "C:\\T\\", "Rd /s /q \"D:\\Old\\\"\r\nDel /f /q \"C:\\T\\Speed.bat\""},
      {"D:\\100%\\%PATH%", "C:\\T%x\\", "Rd /s /q \"D:\\100%%\\%%PATH%%\\\"\r\nDel /f /q \"C:\\T%%x\\Speed.bat\""},
      {"D:\\执行文件名", "C:\\T\\", "Rd /s /q \"D:\\执行文件名\\\"\r\nDel /f /q \"C:\\T\\Speed.bat\""},
      {"D:\\Old", "C:\\根目录\\", "Rd /s /q \"D:\\Old\\\"\r\nDel /f /q \"C:\\根目录\\Speed.bat\""},
      {"D:\\游戏\\旧版", "C:\\T\\", "Rd /s /q \"D:\\游戏\\旧版\\\"\r\nDel /f /q \"C:\\T\\Speed.bat\""},
  };
  for (const Case& c : cases) {
    startFresh();
    onDisk(c.directory);
    sys().directories.insert(c.temp.substr(0, c.temp.size() - 1));
    sys().specialFolders[platform::folder::kTemp] = c.temp;
    Text directory = c.directory;
    removePreviousInstall(directory);
    const Text path = c.temp + "Speed.bat";
    ASSERT_TRUE(sys().files.count(path)) << c.directory;
    EXPECT_EQ(Text(sys().files[path].begin(), sys().files[path].end()), c.script);
    EXPECT_EQ(callsOf("runProgram"), std::vector<std::string>{"\"" + path + "\"|wait|mode1"});
    EXPECT_TRUE(platform::endsWithBackslash(directory));
  }
}

TEST_F(PreviousInstallTest, AScriptThatCannotBeWrittenIsNotRun) {
  onDisk("D:\\Old");
  sys().readOnlyFiles.insert(kScript);
  Text directory = "D:\\Old";
  removePreviousInstall(directory);
  EXPECT_EQ(callsOf("writeFile"), std::vector<std::string>{kScript});
  EXPECT_TRUE(callsOf("runProgram").empty());
}

TEST_F(PreviousInstallTest, WithoutATempFolderNothingIsWrittenAnywhere) {
  for (const Text& temp : {Text(""), Text("Temp\\"), Text("\\Temp\\")}) {
    startFresh();
    onDisk("D:\\Old");
    sys().specialFolders[platform::folder::kTemp] = temp;
    Text directory = "D:\\Old";
    removePreviousInstall(directory);
    EXPECT_TRUE(callsOf("writeFile").empty()) << temp;
    EXPECT_TRUE(callsOf("runProgram").empty()) << temp;
  }
}

// Everything the removal refuses: it writes and runs nothing for these, however the directory got
// into the registry, though each one exists.
TEST_F(PreviousInstallTest, TheRemovalRefusesRootsSystemFoldersAndUnsafeNames) {
  const char* refused[] = {
      "C:\\", "D:\\", "C:", "C:Games", "\\Games", "Games", "Tallowin", "   ", ".\\Tallowin",
      "C:\\.", "C:\\Games\\..", "C:\\Games\\..\\..\\", "D:\\\\\\", "C:/", "c:\\.\\",
      "\\\\srv\\share", "\\\\srv\\share\\", "\\\\srv\\share\\x\\..", "\\\\srv", "\\\\?\\C:\\Games", "\\\\.\\C:\\Games",
      "C:\\Windows", "c:\\WINDOWS\\", "C:\\Windows.", "C:\\Windows \\", "C:\\Windows. .\\", "C:/Windows",
      "C:\\\\Windows\\\\", "C:\\Games\\..\\Windows", "C:\\windows\\system32", "C:\\windows\\system32\\..",
      "C:\\Program Files", "C:\\program files\\", "C:\\Program Files (x86)", "C:\\ProgramData",
      "C:\\users", "C:\\Users\\Tester", "C:\\users\\tester\\Desktop", "C:\\users\\tester\\Documents",
      "C:\\users\\tester\\Start Menu", "C:\\users\\tester\\Temp", "C:\\users\\tester\\Temp\\..\\",
      "C:\\Games\\a\"b", "C:\\Games\\x\r\ndel C:\\", "C:\\Games\\x\ny", "C:\\Games\\a|b", "C:\\Games\\a<b",
      "C:\\Games\\a>b", "C:\\Games\\*", "C:\\Games\\a?b", "C:\\Games\\a:b", "C:\\Games\\\t", "C:\\Games\\...",
      "C:\\PROGRA~1", "C:\\Games\\SHORT~1",  // short names of protected folders
  };
  for (const char* dir : refused) {
    startFresh();
    onDisk(dir);
    for (const char* end : {"", "\\"}) {
      sys().longNames[Text("C:\\PROGRA~1") + end] = Text("C:\\Program Files") + end;
      sys().longNames[Text("C:\\Games\\SHORT~1") + end] = Text("C:\\Windows") + end;
    }
    Text directory = dir;
    removePreviousInstall(directory);
    EXPECT_TRUE(callsOf("writeFile").empty()) << "[" << dir << "]";
    EXPECT_TRUE(callsOf("runProgram").empty()) << "[" << dir << "]";
    EXPECT_FALSE(installer::isRemovableDirectory(dir)) << "[" << dir << "]";
  }
  // And these it removes: ordinary folders of their own, below roots and beside special folders.
  const char* allowed[] = {
      "D:\\Old",
      "C:\\Program Files\\Tallowin",
      "C:\\Program Files (x86)\\Tallowin\\",
      "C:\\users\\tester\\Desktop\\Tallowin",
      "C:\\Windows2",
      "\\\\srv\\share\\Tallowin",
      "D:\\Games\\..\\Old",
      "D:\\游戏\\Tallowin",
      "D:\\\x81|\\Old",  // '|' as a double-byte character's second byte
  };
  for (const char* dir : allowed) {
    startFresh();
    onDisk(dir);
    Text directory = dir;
    removePreviousInstall(directory);
    EXPECT_EQ(callsOf("runProgram").size(), 1u) << "[" << dir << "]";
  }
}

}  // namespace
