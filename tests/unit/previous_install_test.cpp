// An earlier installation: the question and its answers, the removal script's exact bytes, and
// the judgement of what the removal may delete, made on the directory as the system resolves it.
#include "installer/previous_install.h"

#include "installer/removal_safety.h"
#include "tests/unit/installer_fixture.h"

namespace {

using installer::checkPreviousInstall;
using installer::judgeRemoval;
using installer::installDir;
using installer::overwriteChosen;
using installer::removePreviousInstall;
using installer_test::InstallerTest;
using platform::Text;

// The registry value that recordEarlier writes, spelled in lower case. The first test expects the
// installer's read under the mixed-case spelling of the same key, so the double's lookup finds
// either spelling.
constexpr char kAppPath[] = "4\\software\\microsoft\\windows\\currentversion\\uninstall\\kvtallowin\\apppath";
// Where the script lands when the double's temp folder is left at its default. Tests that set
// their own temp folder look for the script at that folder plus Speed.bat instead.
constexpr char kScript[] = "C:\\users\\tester\\Temp\\Speed.bat";

// Builds earlier installations in the double's registry and on its disk, then reads back what the
// removal left: the script's bytes, the path box and the directory the script names.
class PreviousInstallTest : public InstallerTest {
 protected:
  // A value of any type other than text stands for a damaged entry. The first test expects a
  // number to be ignored, with no question asked.
  void recordEarlier(const Text& directory, fake::RegistryValue::Type type = fake::RegistryValue::kText) {
    fake::RegistryValue v;
    v.type = type;
    v.text = directory;
    sys().registry[kAppPath] = v;
  }
  // An earlier installation on the double's disk: the directory (as the system names it, no
  // trailing backslash) with the application's program in it.
  void onDisk(const Text& directory, const char* program = "tallowin.exe") {
    // Trailing backslashes are stripped, so "D:\\Old\\" and "D:\\Old" make the same directory. A
    // bare drive such as "C:\\" shrinks to "C:" and is not listed as a directory, but the program
    // still goes to "C:\\tallowin.exe".
    Text dir = directory;
    while (platform::endsWithBackslash(dir)) dir.pop_back();
    if (!dir.empty() && dir.back() != ':') sys().directories.insert(dir);
    sys().files[dir + "\\" + program] = {};
  }
  // Empty when nothing was written at kScript, so a missing script and an empty one compare alike.
  Text script() {
    auto it = sys().files.find(kScript);
    return it == sys().files.end() ? Text() : Text(it->second.begin(), it->second.end());
  }
  // The current text of the path-choice edit box, which Yes overwrites and No must leave alone.
  Text box() { return sys().property(installer::路径选择, platform::prop::kEditContent).toText(); }
  // The directory that the script's first line names, or "refused" when nothing was written or run.
  std::string removed(const Text& directory) {
    // A copy, because removePreviousInstall takes the directory by reference and leaves it ending
    // in a backslash.
    Text dir = directory;
    removePreviousInstall(dir);
    // Run is the test of a refusal. A refusal must also have written nothing, so a script that was
    // written but never run fails here rather than passing as refused.
    if (callsOf("runProgram").empty()) {
      EXPECT_TRUE(callsOf("writeFile").empty());
      return "refused";
    }
    const Text text = script();
    // Takes the text between the first two quotes, which is the Rd line's directory. For example,
    // "Rd /s /q \"D:\\Old\\\"..." gives "D:\\Old\\".
    const std::size_t from = text.find('"') + 1;
    return text.substr(from, text.find('"', from) - from);
  }
};

// The first pass records nothing at all. The second records a number in place of text. Both must
// end after the one registry read.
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

// Yes adopts the recorded directory as the install directory and shows it in the box, replacing
// the typed "E:\\Chosen". It neither waits nor writes a script.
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

// The choices made before the question are set on purpose, so that No is seen to leave installDir
// and the box alone and to clear overwriteChosen.
TEST_F(PreviousInstallTest, NoRemovesTheEarlierDirectoryWithTheScriptAndKeepsTheChoice) {
  recordEarlier("D:\\Old\\Tallowin");
  onDisk("D:\\Old\\Tallowin");
  sys().type(installer::路径选择, "E:\\Chosen");
  installDir = "E:\\Browsed";
  overwriteChosen = true;
  sys().messageBoxAnswers = {platform::mb::kAnswerNo};
  checkPreviousInstall();
  EXPECT_EQ(statusTexts(), std::vector<Text>{"发现旧版本存在，正在尝试卸载！......"});
  // The directory gains a trailing backslash inside its quotes. The second line deletes the script
  // itself after it has run.
  EXPECT_EQ(script(), "Rd /s /q \"D:\\Old\\Tallowin\\\"\r\nDel /f /q \"C:\\users\\tester\\Temp\\Speed.bat\"");
  EXPECT_EQ(callsOf("runProgram"), std::vector<std::string>{"\"C:\\users\\tester\\Temp\\Speed.bat\"|wait|mode1"});
  EXPECT_EQ(waits(), std::vector<std::int64_t>{500});
  EXPECT_FALSE(overwriteChosen);
  EXPECT_EQ(installDir, "E:\\Browsed");
  EXPECT_EQ(box(), "E:\\Chosen");
  // In that order: status, script written and run, then the wait.
  const auto s = steps();
  // The index of the first recorded call with that operation name in the fixture's step list.
  const auto at = [&](const char* op) { return std::find(s.begin(), s.end(), op) - s.begin(); };
  EXPECT_LT(at("writeFile"), at("runProgram"));
  EXPECT_LT(at("runProgram"), at("setWaitableTimer"));
}

// An answer that is neither Yes nor No leaves the fixture's default install directory in place and
// shows no status.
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

// When the directory is absent, and when it is present but inside the Windows folder, the No path
// still shows its status and waits 500 ms. It runs nothing and shows no box after the question.
TEST_F(PreviousInstallTest, AGoneOrRefusedDirectoryStillGivesTheStatusAndTheWaitButNoScript) {
  for (bool present : {false, true}) {
    startFresh();
    recordEarlier("C:\\windows\\Fonts");
    if (present) onDisk("C:\\windows\\Fonts");
    sys().messageBoxAnswers = {platform::mb::kAnswerNo};
    overwriteChosen = true;
    checkPreviousInstall();
    EXPECT_EQ(statusTexts().size(), 1u);
    EXPECT_EQ(waits(), std::vector<std::int64_t>{500});
    EXPECT_FALSE(overwriteChosen);
    EXPECT_TRUE(callsOf("writeFile").empty());
    EXPECT_TRUE(callsOf("runProgram").empty());
    EXPECT_TRUE(sys().messageBoxes.size() == 1u) << "a refused removal says nothing more";
  }
}

// A trailing backslash is not doubled. Each % becomes %%, so the batch file reads it as a literal
// percent sign. Chinese names are copied byte for byte.
TEST_F(PreviousInstallTest, TheScriptIsTheCarriedTemplateWithBothPathsQuotedLiterally) {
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
      // On a Chinese console the bytes of a character whose second byte is a backslash's stay.
      {"D:\\Old\\乗", "C:\\T\\", "Rd /s /q \"D:\\Old\\乗\\\"\r\nDel /f /q \"C:\\T\\Speed.bat\""},
  };
  for (const Case& c : cases) {
    startFresh();
    onDisk(c.directory);
    // The temp folder must exist without its trailing backslash, or the removal is refused before
    // writing.
    sys().directories.insert(c.temp.substr(0, c.temp.size() - 1));
    sys().specialFolders[platform::folder::kTemp] = c.temp;
    Text directory = c.directory;
    removePreviousInstall(directory);
    const Text path = c.temp + "Speed.bat";
    ASSERT_TRUE(sys().files.count(path)) << c.directory;
    EXPECT_EQ(Text(sys().files[path].begin(), sys().files[path].end()), c.script);
    EXPECT_EQ(callsOf("runProgram"), std::vector<std::string>{"\"" + path + "\"|wait|mode1"});
    // The caller's directory comes back ending in a backslash, in the same form the script quotes.
    EXPECT_TRUE(platform::endsWithBackslash(directory));
  }
  // The template that the script is made from is the one the installer carries, byte for byte.
  EXPECT_EQ(fake::batchTemplate().size(), 41u);
}

// A read-only script path lets the write be tried once, and a failed write stops the run.
TEST_F(PreviousInstallTest, AScriptThatCannotBeWrittenIsNotRun) {
  onDisk("D:\\Old");
  sys().readOnlyFiles.insert(kScript);
  Text directory = "D:\\Old";
  removePreviousInstall(directory);
  EXPECT_EQ(callsOf("writeFile"), std::vector<std::string>{kScript});
  EXPECT_TRUE(callsOf("runProgram").empty());
}

// An empty temp path, a relative one, one rooted without a drive and one on a missing folder each
// refuse before any write. removed() checks that nothing was written.
TEST_F(PreviousInstallTest, WithoutATempFolderNothingIsWrittenAnywhere) {
  for (const Text& temp : {Text(""), Text("Temp\\"), Text("\\Temp\\"), Text("C:\\gone\\")}) {
    startFresh();
    onDisk("D:\\Old");
    sys().specialFolders[platform::folder::kTemp] = temp;
    EXPECT_EQ(removed("D:\\Old"), "refused") << temp;
  }
}

// The directory that the removal reaches as the system resolves it, each with the application's
// program in it, so that only the judgement of the place refuses it.
TEST_F(PreviousInstallTest, TheRemovalReachesOnlyAnInstallationOfOurs) {
  // The recorded text, what the double resolves it to, and the expected result: the script's
  // directory, or "refused".
  struct Case {
    const char* appPath;
    const char* disk;     // the directory that the system resolves it to, on the double's disk
    const char* removed;  // the script's directory, or "refused"
  };
  const Case cases[] = {
      // Roots, relative paths and what no folder's name holds.
      {"C:\\", "C:\\", "refused"},
      {"D:\\", "D:\\", "refused"},
      {"Z:\\", "Z:\\", "refused"},
      {"C:", "C:\\", "refused"},
      {"C:Games", "C:\\Games", "refused"},
      {"\\Games", "C:\\Games", "refused"},
      {"Games", "C:\\Games", "refused"},
      {".\\Tallowin", "C:\\Tallowin", "refused"},
      {"D:\\Games\\..", "D:\\", "refused"},
      {"D:\\\\\\", "D:\\", "refused"},
      {"C:\\Games\\a\"b", "C:\\Games\\a\"b", "refused"},
      {"C:\\Games\\x\r\ndel C:\\", "C:\\Games\\x\r\ndel C:", "refused"},
      {"C:\\Games\\a|b", "C:\\Games\\a|b", "refused"},
      // Shares and device paths, the administrative share of the Windows folder among them.
      {"\\\\srv\\share\\Tallowin", "\\\\srv\\share\\Tallowin", "refused"},
      {"\\\\localhost\\C$\\Windows", "\\\\localhost\\C$\\Windows", "refused"},
      {"\\\\?\\C:\\Games", "C:\\Games", "refused"},
      {"\\\\.\\C:\\Games", "C:\\Games", "refused"},
      // The Windows folder, anything inside it, however spelled.
      {"C:\\Windows", "C:\\windows", "refused"},
      {"c:\\WINDOWS\\", "C:\\windows", "refused"},
      {"C:\\Windows. .\\", "C:\\windows", "refused"},
      {"C:\\windows\\Fonts", "C:\\windows\\Fonts", "refused"},
      {"C:\\windows\\乗..", "C:\\windows\\乗", "refused"},
      {"C:\\Games\\..\\windows\\Temp", "C:\\windows\\Temp", "refused"},
      {"C:\\Games\\SHORT~1\\Fonts", "C:\\windows\\Fonts", "refused"},
      // Folders the system names, and the folders above them.
      {"C:\\PROGRA~1\\nonexist\\..", "C:\\Program Files", "refused"},
      {"C:\\Program Files\\Common Files", "C:\\Program Files\\Common Files", "refused"},
      {"C:\\Program Files (x86)\\Common Files\\", "C:\\Program Files (x86)\\Common Files", "refused"},
      {"C:\\ProgramData", "C:\\ProgramData", "refused"},
      {"C:\\users", "C:\\users", "refused"},
      {"C:\\Users\\Public", "C:\\users\\Public", "refused"},
      {"C:\\users\\tester", "C:\\users\\tester", "refused"},
      {"C:\\users\\tester\\Downloads", "C:\\users\\tester\\Downloads", "refused"},
      {"C:\\users\\tester\\Temp\\..\\Desktop", "C:\\users\\tester\\Desktop", "refused"},
      {"C:\\users\\someone", "C:\\users\\someone", "refused"},  // a profile the system does not list
      // Ordinary folders of their own, beside and below the named ones.
      {"D:\\Old", "D:\\Old", "D:\\Old\\"},
      {"Z:\\Tallowin", "Z:\\Tallowin", "Z:\\Tallowin\\"},
      {"D:\\Games\\..\\Old\\.", "D:\\Old", "D:\\Old\\"},
      {"C:\\PROGRA~1\\Tallowin", "C:\\Program Files\\Tallowin", "C:\\Program Files\\Tallowin\\"},
      {"C:\\Program Files (x86)\\Tallowin\\", "C:\\Program Files (x86)\\Tallowin", "C:\\Program Files (x86)\\Tallowin\\"},
      {"C:\\users\\tester\\Desktop\\Tallowin", "C:\\users\\tester\\Desktop\\Tallowin", "C:\\users\\tester\\Desktop\\Tallowin\\"},
      {"C:\\users\\someone\\Tallowin", "C:\\users\\someone\\Tallowin", "C:\\users\\someone\\Tallowin\\"},
      {"C:\\Windows2", "C:\\Windows2", "C:\\Windows2\\"},
      {"D:\\游戏\\Tallowin", "D:\\游戏\\Tallowin", "D:\\游戏\\Tallowin\\"},
      {"D:\\\x81|\\Old", "D:\\\x81|\\Old", "D:\\\x81|\\Old\\"},  // '|' as a double-byte character's second byte
  };
  // Each case starts fresh, so the short names and files of one case do not leak into the next.
  for (const Case& c : cases) {
    startFresh();
    // With this, "C:\\PROGRA~1\\Tallowin" is judged as "C:\\Program Files\\Tallowin", which is
    // allowed. "C:\\PROGRA~1\\nonexist\\.." is judged as Program Files itself, which is refused.
    sys().longNames["C:\\PROGRA~1"] = "C:\\Program Files";
    // A short name under an ordinary folder that resolves into the Windows folder. The judgement
    // must follow the resolution, not the text.
    sys().longNames["C:\\Games\\SHORT~1"] = "C:\\windows";
    onDisk(c.disk);
    // The program is placed both where the text points and where it resolves. A refusal therefore
    // comes from the place, never from a missing program.
    onDisk(c.appPath);  // the text itself exists too, so that only the judgement decides
    EXPECT_EQ(removed(c.appPath), c.removed) << "[" << c.appPath << "]";
  }
}

// D:\\Old with the program in it is changed by one state function per case. Each function alters
// what the system resolves or reports, and the text never changes.
TEST_F(PreviousInstallTest, WhatTheSystemReachesDecidesNotTheText) {
  using platform::WidePath;
  struct Case {
    const char* why;
    std::function<void(fake::Platform&)> state;
    const char* removed;
  };
  const Case cases[] = {
      {"an ordinary installation", [](fake::Platform&) {}, "D:\\Old\\"},
      {"its uninstaller is enough",
       [](fake::Platform& p) {
         // The uninstaller alone is enough to count as an installation of ours.
         p.files.erase("D:\\Old\\tallowin.exe");
         p.files["D:\\Old\\uninstall.exe"] = {};
       },
       "D:\\Old\\"},
      {"no program of ours in it", [](fake::Platform& p) { p.files.erase("D:\\Old\\tallowin.exe"); }, "refused"},
      {"a folder named like the program",
       [](fake::Platform& p) {
         p.files.erase("D:\\Old\\tallowin.exe");
         // A directory that bears the program's name is not the program, so the removal is
         // refused.
         p.directories.insert("D:\\Old\\tallowin.exe");
       },
       "refused"},
      {"a level missing", [](fake::Platform& p) { p.resolvedPaths["D:\\Old\\"] = std::nullopt; }, "refused"},
      {"a link into the Windows folder",
       [](fake::Platform& p) { p.finalPaths[u"D:\\Old"] = u"C:\\windows\\Temp"; }, "refused"},
      {"a link to a share", [](fake::Platform& p) { p.finalPaths[u"D:\\Old"] = u"\\\\srv\\share\\Old"; }, "refused"},
      {"a substituted drive onto the profile",
       [](fake::Platform& p) { p.finalPaths[u"D:\\Old"] = u"C:\\users\\tester"; }, "refused"},
      {"a link to another installation",
       [](fake::Platform& p) { p.finalPaths[u"D:\\Old"] = u"E:\\Games\\Tallowin"; }, "D:\\Old\\"},
      {"a network drive", [](fake::Platform& p) { p.networkDrives.insert(u'D'); }, "refused"},
      {"system folders that cannot be read", [](fake::Platform& p) { p.systemFoldersUnreadable = true; }, "refused"},
      {"a folder named in a script the installer cannot spell, reached by its short name",
       [](fake::Platform& p) {
         // D:\\Old resolves into a folder the system names under the profile. That folder's name
         // cannot be spelled, and the program there cannot be spelled either.
         p.resolvedPaths["D:\\Old\\"] = WidePath(u"C:\\users\\tester\\\uBB38\uC11C");
         p.systemFolders.named.push_back(u"C:\\users\\tester\\\uBB38\uC11C");
         p.unspellableFiles.insert(u"C:\\users\\tester\\\uBB38\uC11C\\tallowin.exe");
       },
       "refused"},
      {"a Western console spells no Chinese name, and its short form is used",
       [](fake::Platform& p) {
         // On code page 437 the resolved name cannot be spelled, so the script falls back to the
         // short form that the double supplies.
         p.consoleCodePage = 437;
         p.resolvedPaths["D:\\Old\\"] = WidePath(u"C:\\Old\\\u4E57");
         p.files["C:\\Old\\乗\\tallowin.exe"] = {};
         p.shortPaths[u"C:\\Old\\\u4E57"] = u"C:\\Old\\_~~~~PGY";
       },
       "C:\\Old\\_~~~~PGY\\"},
      {"nor one without a short form",
       [](fake::Platform& p) {
         // The same name with no short form leaves the script no way to name the directory, so the
         // removal is refused.
         p.consoleCodePage = 437;
         p.resolvedPaths["D:\\Old\\"] = WidePath(u"C:\\Old\\\u4E57");
         p.files["C:\\Old\\乗\\tallowin.exe"] = {};
       },
       "refused"},
      {"nor a temp folder that it cannot spell or shorten",
       [](fake::Platform& p) {
         // The directory is fine here; only the temp folder resolves to a name the console cannot
         // spell or shorten.
         p.consoleCodePage = 437;
         p.resolvedPaths["C:\\users\\tester\\Temp\\"] = WidePath(u"C:\\\uD55C\uAD6D\\Temp");
       },
       "refused"},
  };
  for (const Case& c : cases) {
    startFresh();
    // Every case starts from the ordinary installation, so the first case's expected "D:\\Old\\"
    // is the baseline that each state changes.
    onDisk("D:\\Old");
    c.state(sys());
    // The case's why text is printed on failure, since the cases share the same path.
    EXPECT_EQ(removed("D:\\Old"), c.removed) << c.why;
  }
}

// Neither the directory nor the temp folder can be spelled on code page 437, so both appear in the
// script by their short forms.
TEST_F(PreviousInstallTest, OnAWesternConsoleBothPathsAreNamedByTheirShortForms) {
  sys().consoleCodePage = 437;
  sys().specialFolders[platform::folder::kTemp] = "C:\\临时\\";
  sys().directories.insert("C:\\临时");
  onDisk("C:\\Old\\乗");
  sys().shortPaths[u"C:\\Old\\\u4E57"] = u"C:\\Old\\_~~~~PGY";
  sys().shortPaths[u"C:\\\u4E34\u65F6"] = u"C:\\__~~~4ND";
  // Spelled with its trailing dots, as a damaged entry may hold it: the system drops them.
  sys().directories.insert("C:\\Old\\乗..");
  // The trailing dots are dropped before the short form is looked up, so "C:\\Old\\乗.." is named
  // by the short form of "C:\\Old\\乗".
  Text directory = "C:\\Old\\乗..";
  removePreviousInstall(directory);
  // The file is written under the temp folder's long name; only the text inside the script uses
  // the short forms.
  const platform::Bytes& written = sys().files["C:\\临时\\Speed.bat"];
  EXPECT_EQ(Text(written.begin(), written.end()),
            "Rd /s /q \"C:\\Old\\_~~~~PGY\\\"\r\nDel /f /q \"C:\\__~~~4ND\\Speed.bat\"");
  // The script is run by its long path, not the short form written inside it.
  EXPECT_EQ(callsOf("runProgram"), std::vector<std::string>{"\"C:\\临时\\Speed.bat\"|wait|mode1"});
}

}  // namespace
