// The ZIP control under Wine: platform::extractZip with code page 936 texts, as the install
// sequence calls it, checked through the wide file functions by the names the files must have.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/win32/system_fixtures.h"
#include "tests/zip/zip_writer.h"

namespace {

using testzip::Entry;

std::wstring tempFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, path);
  return std::wstring(path, n);
}

std::string ansiTempFolder() {
  char path[MAX_PATH + 1];
  const DWORD n = GetTempPathA(MAX_PATH + 1, path);
  return std::string(path, n);
}

using system_tests::isDirectory;
using system_tests::isFile;
using system_tests::readBytes;

std::uint64_t modifiedTicks(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

// A work folder of this test's own under the temp folder, with an install directory whose name
// is Chinese: the installer's texts reach the system as code page 936.
class ZipControl : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring name = L"tallowin-zip-" + std::to_wstring(GetCurrentProcessId());
    work_ = tempFolder() + name;
    ansiWork_ = ansiTempFolder() + std::string(name.begin(), name.end());
    ASSERT_TRUE(CreateDirectoryW(work_.c_str(), nullptr));
    target_ = work_ + L"\\安装目录";
    ASSERT_TRUE(CreateDirectoryW(target_.c_str(), nullptr));
    archive_ = ansiWork_ + "\\payload.zip";
  }
  void TearDown() override {
    // The shell removes a whole tree in one call; the path list ends with two zeros.
    std::wstring from = work_ + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
  }

  int extract(const std::vector<Entry>& entries, const platform::Text& directory) {
    EXPECT_TRUE(testzip::writeArchive(archive_, entries));
    return platform::extractZip("ZIP压缩1", archive_, directory);
  }

  // The install directory as the installer holds it: "<temp>\tallowin-zip-<pid>\安装目录" in 936.
  platform::Text target936() const { return ansiWork_ + "\\安装目录"; }

  std::wstring work_, target_;
  std::string ansiWork_, archive_;
};

TEST_F(ZipControl, ExtractsIntoACodePage936DirectoryNamesThatCodePage936CannotSpell) {
  // U+D55C U+AE00 (Hangul) and U+1F600 (outside the BMP): no code page 936 spelling exists.
  const std::string unspellable = u8"插件/한글 😀.txt";
  Entry utf8(unspellable, "hangul and emoji", true);
  const std::uint64_t stamp = testzip::ticksOfUtc(2026, 1, 1, 4, 0, 0);
  utf8.extra = testzip::ntfsExtra(stamp, stamp, stamp);
  ASSERT_EQ(extract({utf8, Entry("说明.txt", "stored in 936"), Entry("tallowin.exe", std::string(70000, 'x'))},
                    target936()),
            1);
  // Kept out of the test macros, which would spell their arguments in code page 936.
  const std::wstring landed = target_ + L"\\插件\\한글 😀.txt";
  EXPECT_TRUE(isDirectory(target_ + L"\\插件"));
  EXPECT_EQ(readBytes(landed), "hangul and emoji");
  EXPECT_EQ(modifiedTicks(landed), stamp);
  EXPECT_EQ(readBytes(target_ + L"\\说明.txt"), "stored in 936");
  EXPECT_EQ(readBytes(target_ + L"\\tallowin.exe"), std::string(70000, 'x'));
}

TEST_F(ZipControl, TheTargetMayEndWithABackslashAndExistingFilesAreReplaced) {
  ASSERT_EQ(extract({Entry("tallowin.exe", std::string(5000, 'o'))}, target936()), 1);
  ASSERT_EQ(extract({Entry("tallowin.exe", "new")}, target936() + "\\"), 1);
  EXPECT_EQ(readBytes(target_ + L"\\tallowin.exe"), "new");
}

TEST_F(ZipControl, ANameThatClimbsOutFailsWithNothingWritten) {
  for (const char* name : {"..\\escaped.txt", "../escaped.txt", "a\\..\\..\\escaped.txt", "CON.txt", "x.txt:stream"}) {
    EXPECT_EQ(extract({Entry("first.txt", "harmless"), Entry(name, "escaped")}, target936()), 0) << name;
    EXPECT_FALSE(isFile(work_ + L"\\escaped.txt")) << name;
    EXPECT_FALSE(isFile(target_ + L"\\first.txt")) << name;
  }
}

TEST_F(ZipControl, AMissingArchiveOrTargetFails) {
  EXPECT_EQ(platform::extractZip("ZIP压缩1", ansiWork_ + "\\none.zip", target936()), 0);
  ASSERT_TRUE(testzip::writeArchive(archive_, {Entry("a.txt", "a")}));
  EXPECT_EQ(platform::extractZip("ZIP压缩1", archive_, ansiWork_ + "\\没有"), 0);
  EXPECT_FALSE(isDirectory(work_ + L"\\没有"));
}

struct Hostile {
  const char* label;
  testzip::Damage damage;
};

class ZipControlHostile : public ZipControl, public ::testing::WithParamInterface<Hostile> {};

// An archive whose directory lies, or whose entries cannot all be read whole, fails before the
// first file is written: an older file of an entry's name keeps what it held.
TEST_P(ZipControlHostile, FailsWithNothingWrittenAndAnOlderFileKept) {
  ASSERT_TRUE(system_tests::writeBytes(target_ + L"\\b.txt", "old bytes"));
  const std::string same(20000, 's');  // a and c alike, so that one local header can serve both
  ASSERT_TRUE(testzip::writeArchive(archive_, {Entry("a.txt", same), Entry("b.txt", std::string(30000, 'b')),
                                               Entry("c.txt", same), Entry("d/", "")}));
  ASSERT_TRUE(testzip::damageArchive(archive_, GetParam().damage));
  EXPECT_EQ(platform::extractZip("ZIP压缩1", archive_, target936()), 0) << GetParam().label;
  EXPECT_EQ(readBytes(target_ + L"\\b.txt"), "old bytes") << GetParam().label;
  EXPECT_EQ(system_tests::namesIn(target_), std::set<std::wstring>{L"b.txt"}) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ZipControlHostile,
    ::testing::Values(
        Hostile{"the end record counts fewer entries",
                [](std::string& a, const testzip::Layout&) { testzip::setEntryCount(a, 2); }},
        Hostile{"the end record counts none", [](std::string& a, const testzip::Layout&) { testzip::setEntryCount(a, 0); }},
        Hostile{"a record part way has lost its signature",
                [](std::string& a, const testzip::Layout& l) { testzip::put32(a, l.records[2], 0); }},
        Hostile{"b's data runs past the entries' area",
                [](std::string& a, const testzip::Layout& l) {
                  testzip::put32(a, l.records[1] + 20, 5000000);
                  testzip::put32(a, l.localHeaders[1] + 18, 5000000);
                }},
        Hostile{"c claims a's bytes", [](std::string& a, const testzip::Layout& l) {
                  testzip::put32(a, l.records[2] + 42, static_cast<std::uint32_t>(l.localHeaders[0]));
                }}));

// The payload that the installer carries, extracted as step 11 of the install does it: the
// sample payload's entries with the times of their NTFS field.
TEST_F(ZipControl, TheEmbeddedPayloadExtractsWithItsEntriesAndTimes) {
#ifndef TALLOWIN_SAMPLE_PAYLOAD
  GTEST_SKIP() << "the build carries a payload of its own";
#endif
  const platform::Bytes payload = platform::embeddedRecord("PAYLOAD");
  ASSERT_GT(payload.size(), 1000u);
  ASSERT_TRUE(platform::writeFile(archive_, payload));
  ASSERT_EQ(platform::extractZip("ZIP压缩1", archive_, target936()), 1);
  const std::uint64_t stamp = testzip::ticksOfUtc(2026, 1, 1, 4, 0, 0);
  for (const wchar_t* name : {L"tallowin.exe", L"Help.txt", L"Instructions.txt", L"Plugin\\TallowinHelper.exe",
                              L"Propaganda.ini", L"uninstall.exe", L"Update.txt"}) {
    EXPECT_TRUE(isFile(target_ + L"\\" + name));
    EXPECT_EQ(modifiedTicks(target_ + L"\\" + name), stamp);
  }
  EXPECT_TRUE(isDirectory(target_ + L"\\Plugin"));
  EXPECT_EQ(readBytes(target_ + L"\\tallowin.exe").substr(0, 2), "MZ");
}

}  // namespace
