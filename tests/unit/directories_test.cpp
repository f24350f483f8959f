// Testing and creating directories and finding the temp folder, on the double's disk.
#include "installer/directories.h"

#include "tests/unit/installer_fixture.h"

namespace {

using installer::directoryExists;
using installer::ensureDirectory;
using installer::tempDirectory;
using installer_test::InstallerTest;
using platform::Text;

using DirectoriesTest = InstallerTest;

TEST_F(DirectoriesTest, ADirectoryOrFileExistsWithOrWithoutOneTrailingBackslash) {
  sys().directories.insert("C:\\Games");
  sys().files["C:\\Games\\a.txt"] = {};
  struct Case {
    const char* path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\Games", true},
      {"C:\\Games\\", true},
      {"C:\\Games\\\\", false},  // two backslashes: one is taken off, the search finds nothing
      {"C:\\Games\\a.txt", true},
      {"C:\\Games\\a.txt\\", true},
      {"C:\\Games\\b.txt", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(directoryExists(c.path), c.exists) << c.path;
  EXPECT_EQ(callsOf("fileExists"), (std::vector<std::string>{"C:\\Games", "C:\\Games", "C:\\Games\\", "C:\\Games\\a.txt",
                                                             "C:\\Games\\a.txt", "C:\\Games\\b.txt", ""}));
}

TEST_F(DirectoriesTest, AFolderEndingInADoubleByteCharacterKeepsItsLastByte) {
  // 乗 is 0x81 0x5C: its second byte is no backslash to take off.
  sys().directories.insert("C:\\Games\\乗");
  struct Case {
    const char* path;
    const char* searched;
  };
  const Case cases[] = {
      {"C:\\Games\\乗", "C:\\Games\\乗"},
      {"C:\\Games\\乗\\", "C:\\Games\\乗"},
  };
  for (const Case& c : cases) {
    sys().calls.clear();
    EXPECT_TRUE(directoryExists(c.path)) << c.path;
    EXPECT_EQ(callsOf("fileExists"), std::vector<std::string>{c.searched}) << c.path;
  }
}

TEST_F(DirectoriesTest, EnsuringCreatesEveryMissingLevelAndLeavesOneBackslash) {
  struct Case {
    const char* path;
    const char* after;
    bool created;
  };
  const Case cases[] = {
      {"C:\\Games\\One\\Two", "C:\\Games\\One\\Two\\", true},
      {"C:\\Games\\One\\Two\\", "C:\\Games\\One\\Two\\", true},
      {"C:\\users", "C:\\users\\", true},  // there already
      {"Z:\\Tallowin", "Z:\\Tallowin\\", true},
      // 乗 (0x81 0x5C) ends the folder's name; its second byte is no backslash.
      {"C:\\Games\\乗", "C:\\Games\\乗\\", true},
      {"C:\\Games\\乗\\", "C:\\Games\\乗\\", true},
      {"C:\\乗\\乗", "C:\\乗\\乗\\", true},
  };
  for (const Case& c : cases) {
    startFresh();
    Text path = c.path;
    EXPECT_EQ(ensureDirectory(path), c.created) << c.path;
    EXPECT_EQ(path, c.after);
    EXPECT_EQ(callsOf("makeSureDirectoryPathExists"), std::vector<std::string>{c.after});
    EXPECT_TRUE(sys().directories.count(Text(c.after).substr(0, std::string(c.after).size() - 1))) << c.path;
    // No level cut at a second byte.
    for (const Text& made : sys().directories) EXPECT_NE(made.back(), '\x81') << c.path;
  }
  EXPECT_TRUE(sys().directories.count("C:\\users"));

  // A file in the way: false, and the backslash stays.
  startFresh();
  sys().files["C:\\Games"] = {};
  Text blocked = "C:\\Games\\One";
  EXPECT_FALSE(ensureDirectory(blocked));
  EXPECT_EQ(blocked, "C:\\Games\\One\\");
}

TEST_F(DirectoriesTest, TheTempFolderIsTheSystemsOrNothing) {
  struct Case {
    Text system;
    Text answer;
  };
  const Text longest = "C:\\" + Text(250, 'x') + "\\";  // 254 bytes: fits with its zero
  const Case cases[] = {
      {"C:\\users\\tester\\Temp\\", "C:\\users\\tester\\Temp\\"},
      {"D:\\临时\\", "D:\\临时\\"},
      {longest, longest},
      {"C:\\" + Text(251, 'x') + "\\", ""},  // 255 bytes: no room
      {"", ""},                                // the system gives none
  };
  for (const Case& c : cases) {
    startFresh();
    sys().specialFolders[platform::folder::kTemp] = c.system;
    EXPECT_EQ(tempDirectory(), c.answer) << c.system.size();
    EXPECT_EQ(callsOf("getTempPath"), std::vector<std::string>{"255"});
  }
}

}  // namespace
