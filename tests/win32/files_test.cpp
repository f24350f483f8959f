// Files, directories and the temp folder by code page 936 names, against Wine's real file system,
// under whichever ANSI code page the run was started with.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/system.h"
#include "platform/win32/directory_levels.h"
#include "platform/win32/encoding.h"
#include "tests/win32/system_fixtures.h"

namespace {

using platform::Bytes;
using platform::Text;
using system_tests::isDirectory;
using system_tests::isFile;
using system_tests::readBytes;
using system_tests::ScopedVariable;
using system_tests::writeBytes;

class FilesTest : public ::testing::Test {
 protected:
  system_tests::ThrowawayFolder folder;
};

TEST_F(FilesTest, FileExistsFindsWhatFindFirstFileFinds) {
  ASSERT_TRUE(writeBytes(folder.wide() + L"plain.txt", "x"));
  ASSERT_TRUE(writeBytes(folder.wide() + L"安装说明é.txt", "x"));
  ASSERT_TRUE(CreateDirectoryW((folder.wide() + L"dir").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((folder.wide() + L"目录é").c_str(), nullptr));
  struct Case {
    Text name;
    bool found;
  };
  const Case cases[] = {
      {"plain.txt", true},
      {"dir", true},
      {"安装说明é.txt", true},
      {"目录é", true},
      {"*.txt", true},       // wildcards match as FindFirstFile lets them
      {"目录?", true},
      {"dir\\", false},      // a trailing backslash finds nothing, even for a directory
      {"plain.txt\\", false},
      {"目录é\\", false},
      {"missing.txt", false},
      {"安装", false},
      {"\x81.txt", false},   // not code page 936: refused, never guessed at
  };
  for (const Case& c : cases) EXPECT_EQ(platform::fileExists(folder.text() + c.name), c.found) << c.name;
  EXPECT_FALSE(platform::fileExists(""));
}

TEST_F(FilesTest, WriteFileCreatesOrTruncatesAndWritesEveryByte) {
  const Text path = folder.text() + "安装包é.zip";
  const std::wstring wide = folder.wide() + L"安装包é.zip";
  Bytes large(3 * 1024 * 1024 + 17);  // more than one write of the loop
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  ASSERT_TRUE(platform::writeFile(path, large));
  EXPECT_EQ(readBytes(wide), std::string(large.begin(), large.end()));

  ASSERT_TRUE(platform::writeFile(path, Bytes{'P', 'K', 3, 4}));
  EXPECT_EQ(readBytes(wide), std::string("PK\x03\x04"));
  ASSERT_TRUE(platform::writeFile(path, Bytes{}));
  EXPECT_EQ(readBytes(wide), "");
}

TEST_F(FilesTest, WriteFileFailsForWhatCannotBeOpenedForExclusiveWriting) {
  const Bytes bytes{1, 2, 3};
  ASSERT_TRUE(CreateDirectoryW((folder.wide() + L"dir").c_str(), nullptr));
  EXPECT_FALSE(platform::writeFile("", bytes));
  EXPECT_FALSE(platform::writeFile(folder.text() + "no such folder\\file.bin", bytes));
  EXPECT_FALSE(platform::writeFile(folder.text() + "dir", bytes));
  EXPECT_FALSE(platform::writeFile(folder.text() + "\x81.bin", bytes));

  // A file that another handle holds open, even only for reading, is left as it is.
  const std::wstring held = folder.wide() + L"Speed.bat";
  ASSERT_TRUE(writeBytes(held, "old"));
  HANDLE reader = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::writeFile(folder.text() + "Speed.bat", bytes));
  CloseHandle(reader);
  EXPECT_EQ(readBytes(held), "old");

  // Nothing was made under another name.
  EXPECT_EQ(system_tests::namesIn(folder.wide()), (std::set<std::wstring>{L"dir", L"Speed.bat"}));
}

TEST_F(FilesTest, AnEmbeddedRecordIsWrittenStraightFromTheImageAsItIsCarried) {
  const Text path = folder.text() + "安装包é.zip";
  const std::wstring wide = folder.wide() + L"安装包é.zip";
  ASSERT_TRUE(writeBytes(wide, std::string(100000, 'x')));  // a longer file there is replaced
  for (const char* name : {"PAYLOAD", "ICON", "BATCH", "SOUND"}) {
    const Bytes carried = platform::embeddedRecord(name);
    ASSERT_FALSE(carried.empty()) << name;
    ASSERT_TRUE(platform::writeEmbeddedRecord(name, path)) << name;
    EXPECT_EQ(readBytes(wide), std::string(carried.begin(), carried.end())) << name;
  }

  // A record that the installer does not carry touches no file; a path that cannot be written fails.
  const std::string before = readBytes(wide);
  EXPECT_FALSE(platform::writeEmbeddedRecord("NO_SUCH", path));
  EXPECT_EQ(readBytes(wide), before);
  EXPECT_FALSE(platform::writeEmbeddedRecord("NO_SUCH", folder.text() + "made.bin"));
  EXPECT_FALSE(platform::writeEmbeddedRecord("PAYLOAD", ""));
  EXPECT_FALSE(platform::writeEmbeddedRecord("PAYLOAD", folder.text() + "no such folder\\p.zip"));
  EXPECT_FALSE(platform::writeEmbeddedRecord("PAYLOAD", folder.text() + "\x81.zip"));
  EXPECT_EQ(system_tests::namesIn(folder.wide()), (std::set<std::wstring>{L"安装包é.zip"}));
}

TEST_F(FilesTest, TheTempPathKeepsItsByteContractOnTheCodePage936Text) {
  const std::wstring temp = folder.wide() + L"临时é";
  ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
  ScopedVariable tmp(L"TMP", temp);
  ScopedVariable tempVariable(L"TEMP", temp);
  const Text expected = folder.text() + "临时é\\";
  const std::uint32_t length = static_cast<std::uint32_t>(expected.size());

  char buffer[300];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(platform::getTempPath(sizeof buffer, buffer), length);
  EXPECT_EQ(Text(buffer), expected);

  // Exactly the bytes of the text and its zero fit; one byte less asks for them all.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(platform::getTempPath(length + 1, buffer), length);
  EXPECT_EQ(Text(buffer), expected);
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(platform::getTempPath(length, buffer), length + 1);
  EXPECT_EQ(Text(buffer, sizeof buffer), Text(sizeof buffer, 'x'));

  EXPECT_EQ(platform::specialFolder(platform::folder::kTemp), expected);
}

TEST_F(FilesTest, ATempFolderThatCodePage936CannotSpellIsGivenByItsShortFormWhileItHasOne) {
  const std::wstring temp = folder.wide() + L"Gy\u0151r";  // ő: in no Chinese or Western code page
  ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
  ScopedVariable tmp(L"TMP", temp);
  ScopedVariable tempVariable(L"TEMP", temp);
  char buffer[300];
  std::memset(buffer, 'x', sizeof buffer);
  const std::uint32_t length = platform::getTempPath(sizeof buffer, buffer);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, sizeof buffer);
  const Text answer(buffer);
  EXPECT_EQ(answer.size(), length);
  EXPECT_EQ(answer.back(), '\\');
  EXPECT_EQ(platform::specialFolder(platform::folder::kTemp), answer);
  // The short form names the folder: its long form is the folder's own name.
  std::wstring wide;
  ASSERT_TRUE(platform::win32::wideFrom936Exact(answer, wide));
  wchar_t full[MAX_PATH] = {};
  ASSERT_GT(GetLongPathNameW(wide.c_str(), full, MAX_PATH), 0u);
  EXPECT_EQ(CompareStringOrdinal(full, -1, (temp + L"\\").c_str(), -1, TRUE), CSTR_EQUAL) << answer;
  // The byte contract holds for the short form too: one byte too few asks for them all.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(platform::getTempPath(length, buffer), length + 1);
  EXPECT_EQ(Text(buffer, sizeof buffer), Text(sizeof buffer, 'x'));

  // Gone, the folder has no short form, and there is no temp folder: the buffer stays as it was.
  ASSERT_TRUE(RemoveDirectoryW(temp.c_str()));
  EXPECT_EQ(platform::getTempPath(sizeof buffer, buffer), 0u);
  EXPECT_EQ(Text(buffer, sizeof buffer), Text(sizeof buffer, 'x'));
  EXPECT_EQ(platform::specialFolder(platform::folder::kTemp), "");
}

// ---- Directory levels ----------------------------------------------------------------------------

struct LevelCase {
  const char* path;                        // below the way's own folder, code page 936
  const wchar_t* widePath;                 // the same path in UTF-16
  bool answer;                             // what the routine answers
  std::vector<const wchar_t*> directories;  // what stands as a directory afterwards
  std::vector<const wchar_t*> absent;       // what must not have been made
  bool spelledBy936, spelledBy1252;         // whether the ANSI way may take it under these code pages
};

// One table for both ways, run in this order in a folder of the way's own that holds a file
// "blocked".
const LevelCase kLevelCases[] = {
    {"a\\b\\", L"a\\b\\", true, {L"a", L"a\\b"}, {}, true, true},
    {"c\\d\\file.txt", L"c\\d\\file.txt", true, {L"c", L"c\\d"}, {L"c\\d\\file.txt"}, true, true},
    {"e\\f", L"e\\f", true, {L"e"}, {L"e\\f"}, true, true},
    {"a\\b\\", L"a\\b\\", true, {L"a", L"a\\b"}, {}, true, true},  // all there already
    {"h\\\\i\\", L"h\\\\i\\", true, {L"h", L"h\\i"}, {}, true, true},
    {"blocked\\", L"blocked\\", false, {}, {}, true, true},         // a file stands in the way
    {"blocked\\g\\", L"blocked\\g\\", false, {}, {}, true, true},
    {"安装\\目录\\", L"安装\\目录\\", true, {L"安装", L"安装\\目录"}, {}, true, false},
    {"Café\\Crème\\", L"Café\\Crème\\", true, {L"Café", L"Café\\Crème"}, {}, true, true},
    // Each of these characters has 0x5C, the backslash byte, as its second byte in code page 936.
    {"淺\\乗\\", L"淺\\乗\\", true, {L"淺", L"淺\\乗"}, {}, false, false},
};

enum class Way { kChosen, kAnsi, kWide };

class DirectoryLevelsTest : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    root = folder.wide() + L"way\\";
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(writeBytes(root + L"blocked", "a file"));
    rootText = folder.text() + "way\\";
  }

  // Runs one case the way under test; false in `taken` when that way cannot take the path.
  bool run(const LevelCase& c, bool& taken) {
    taken = true;
    switch (GetParam()) {
      case Way::kChosen:
        return platform::makeSureDirectoryPathExists(rootText + c.path);
      case Way::kAnsi: {
        std::string ansi;
        taken = platform::win32::ansiSpellsPathExactly(root + c.widePath, ansi);
        return taken && platform::win32::makeDirectoryLevelsAnsi(ansi);
      }
      case Way::kWide:
        return platform::win32::makeDirectoryLevelsWide(root + c.widePath);
    }
    return false;
  }

  system_tests::ThrowawayFolder folder;
  std::wstring root;
  Text rootText;
};

TEST_P(DirectoryLevelsTest, CreatesEveryLevelUpToTheLastBackslash) {
  const UINT codePage = GetACP();
  std::set<std::wstring> made{L"blocked"};
  for (const LevelCase& c : kLevelCases) {
    bool taken = false;
    const bool answer = run(c, taken);
    if (GetParam() == Way::kAnsi && (codePage == 936 || codePage == 1252)) {
      EXPECT_EQ(taken, codePage == 936 ? c.spelledBy936 : c.spelledBy1252) << c.path;
    }
    if (!taken) continue;
    EXPECT_EQ(answer, c.answer) << c.path;
    for (const wchar_t* d : c.directories) EXPECT_TRUE(isDirectory(root + d)) << c.path;
    for (const wchar_t* a : c.absent) {
      EXPECT_EQ(GetFileAttributesW((root + a).c_str()), INVALID_FILE_ATTRIBUTES) << c.path;
    }
    if (!c.directories.empty()) made.insert(c.directories.front());
  }
  EXPECT_TRUE(isFile(root + L"blocked"));
  // Nothing else: a path cut inside a character would have left a directory of another name.
  EXPECT_EQ(system_tests::namesIn(root), made);
}

INSTANTIATE_TEST_SUITE_P(BothWays, DirectoryLevelsTest, ::testing::Values(Way::kChosen, Way::kAnsi, Way::kWide),
                         [](const ::testing::TestParamInfo<Way>& info) {
                           switch (info.param) {
                             case Way::kChosen: return std::string("AsChosen");
                             case Way::kAnsi: return std::string("Dbghelp");
                             default: return std::string("CreateDirectoryW");
                           }
                         });

TEST_F(FilesTest, DirectoryLevelsRefuseATextThatIsNotCodePage936) {
  // 0xFF starts no character of code page 936 (0x81 before a backslash would: "乗").
  EXPECT_FALSE(platform::makeSureDirectoryPathExists(folder.text() + "\xff\\x\\"));
  EXPECT_TRUE(system_tests::namesIn(folder.wide()).empty());
  EXPECT_TRUE(platform::makeSureDirectoryPathExists(""));  // no level to make
}

}  // namespace
