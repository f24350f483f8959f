// Paths as the system acts on them, under Wine's real file system and both code pages: the
// resolution of "..", trailing dots and short names, the folders that the system names, the
// spelling of a path for the console, and the removal of an earlier installation run for real
// with canary files beside it that must survive.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/previous_install.h"
#include "installer/removal_safety.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/system_paths.h"
#include "platform/win32/encoding.h"
#include "tests/win32/system_fixtures.h"

namespace {

using platform::Text;
using platform::WidePath;
using system_tests::isDirectory;
using system_tests::isFile;
using system_tests::writeBytes;

WidePath pathOf(const std::wstring& wide) { return WidePath(wide.begin(), wide.end()); }
std::wstring wideOf(const WidePath& path) { return std::wstring(path.begin(), path.end()); }

std::wstring withoutBackslash(std::wstring path) {
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

std::wstring shortNameOf(const std::wstring& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

// The code page 936 spelling of a path that it can spell.
Text text936(const std::wstring& wide) {
  Text text;
  EXPECT_TRUE(platform::win32::text936FromWideExact(wide, text));
  return text;
}

bool sameFolder(const WidePath& a, const std::wstring& b) {
  return CompareStringOrdinal(wideOf(a).c_str(), -1, withoutBackslash(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool listed(const std::vector<WidePath>& list, const std::wstring& folder) {
  return std::any_of(list.begin(), list.end(), [&](const WidePath& p) { return sameFolder(p, folder); });
}

class SystemPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::coInitialize(); }
  void TearDown() override { platform::coUninitialize(); }
  system_tests::ThrowawayFolder folder;
};

TEST_F(SystemPathsTest, APathIsResolvedAsTheSystemReachesIt) {
  const std::wstring base = folder.wide();
  ASSERT_TRUE(CreateDirectoryW((base + L"Long Folder Name").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((base + L"Long Folder Name\\乗").c_str(), nullptr));
  const std::wstring shortName = shortNameOf(base + L"Long Folder Name");
  ASSERT_FALSE(shortName.empty());
  ASSERT_EQ(shortName.find(L"Long Folder Name"), std::wstring::npos) << "really a short name";
  const std::wstring longName = withoutBackslash(base) + L"\\Long Folder Name";
  struct Case {
    Text path;
    std::wstring resolved;  // empty: not resolved
  };
  const Case cases[] = {
      {text936(shortName), longName},
      // ".." is applied before anything is looked up, as the system applies it: the missing
      // folder before it does not stop the path from reaching the short-named one.
      {text936(shortName) + "\\nonexist\\..", longName},
      {text936(shortName) + "\\.\\", longName},
      {folder.text() + "Long Folder Name. .", longName},
      {folder.text() + "Long Folder Name/乗..", longName + L"\\乗"},
      {folder.text() + "Long Folder Name\\乗\\", longName + L"\\乗"},
      {folder.text() + "Long Folder Name\\missing", L""},
      {folder.text() + "missing\\Long Folder Name", L""},
      {folder.text() + "\x81", L""},  // not code page 936
      {"", L""},
  };
  for (const Case& c : cases) {
    WidePath resolved;
    const bool ok = platform::resolveExistingPath(c.path, resolved);
    EXPECT_EQ(ok, !c.resolved.empty()) << c.path;
    if (ok) {
      EXPECT_TRUE(sameFolder(resolved, c.resolved)) << c.path;
    }
  }
  WidePath root;
  ASSERT_TRUE(platform::resolveExistingPath("C:\\Windows\\..\\", root));
  EXPECT_EQ(root, u"C:\\");
}

TEST_F(SystemPathsTest, AFolderReachedThroughALinkIsFinallyWhereTheLinkLeads) {
  ASSERT_TRUE(CreateDirectoryW((folder.wide() + L"target").c_str(), nullptr));
  WidePath final;
  ASSERT_TRUE(platform::finalPath(pathOf(folder.wide() + L"target"), final));
  EXPECT_TRUE(sameFolder(final, folder.wide() + L"target"));
  EXPECT_FALSE(platform::finalPath(pathOf(folder.wide() + L"missing"), final));
  // Wine answers success and makes a link that nothing can open.
  if (!CreateSymbolicLinkW((folder.wide() + L"link").c_str(), (folder.wide() + L"target").c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      !isDirectory(folder.wide() + L"link")) {
    GTEST_SKIP() << "this system makes no directory links";
  }
  ASSERT_TRUE(platform::finalPath(pathOf(folder.wide() + L"link"), final));
  EXPECT_TRUE(sameFolder(final, folder.wide() + L"target"));
}

TEST_F(SystemPathsTest, OnlyThisMachinesOwnDrivesAreLocal) {
  EXPECT_TRUE(platform::onLocalDrive(u"C:\\Games"));
  EXPECT_TRUE(platform::onLocalDrive(u"c:\\"));
  // A letter that no drive has.
  wchar_t free = 0;
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'Y'; letter > L'D'; --letter) {
    if (!(drives & (1u << (letter - L'A')))) {
      free = letter;
      break;
    }
  }
  ASSERT_NE(free, 0);
  EXPECT_FALSE(platform::onLocalDrive(WidePath(1, static_cast<char16_t>(free)) + u":\\Games"));
  for (const char16_t* other : {u"\\\\localhost\\C$\\Windows", u"\\\\?\\C:\\Games", u"\\\\.\\C:", u"Games", u"C:", u""}) {
    EXPECT_FALSE(platform::onLocalDrive(other)) << std::string(other, other + std::char_traits<char16_t>::length(other));
  }
}

TEST_F(SystemPathsTest, TheSystemFoldersHoldEveryFolderTheSystemNames) {
  platform::SystemFolders folders;
  ASSERT_TRUE(platform::systemFolders(folders));
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  EXPECT_TRUE(listed(folders.windows, windows));
  auto shell = [](int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return std::wstring(path);
  };
  auto known = [](REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring answer;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) answer = path;
    CoTaskMemFree(path);
    return answer;
  };
  EXPECT_TRUE(listed(folders.profileRoots, known(FOLDERID_UserProfiles)));
  struct Case {
    std::wstring path;
    const char* what;
  };
  // The machine's own Program Files and Common Files: a 32-bit process on 64-bit Windows is shown
  // the 32-bit ones under every shell name, and only these variables name the machine's; 32-bit
  // Windows has no such variables, and its one folder of each is the shell's.
  BOOL wow64 = FALSE;
  const bool machineFolders = sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64);
  auto variable = [](const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
  };
  const Case cases[] = {
      {machineFolders ? variable(L"ProgramW6432") : shell(CSIDL_PROGRAM_FILES), "the machine's Program Files"},
      {machineFolders ? variable(L"CommonProgramW6432") : shell(CSIDL_PROGRAM_FILES_COMMON),
       "the machine's Common Files"},
      {shell(CSIDL_PROGRAM_FILES), "Program Files"},
      {shell(CSIDL_PROGRAM_FILESX86), "32-bit Program Files"},
      {shell(CSIDL_SYSTEM), "the system folder"},
      {shell(CSIDL_PROGRAM_FILES_COMMON), "Common Files"},
      {shell(CSIDL_PROGRAM_FILES_COMMONX86), "32-bit Common Files"},
      {shell(CSIDL_COMMON_APPDATA), "ProgramData"},
      {shell(CSIDL_PROFILE), "the user's profile"},
      {shell(CSIDL_PERSONAL), "documents"},
      {shell(CSIDL_DESKTOPDIRECTORY), "desktop"},
      {known(FOLDERID_Downloads), "downloads"},
      {known(FOLDERID_Public), "Public"},
      {shell(CSIDL_FONTS), "fonts"},
      {known(FOLDERID_LocalAppDataLow), "a folder that only some systems name"},
      {system_tests::tempFolder(), "temp"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.path.empty()) << c.what;
    EXPECT_TRUE(listed(folders.named, c.path)) << c.what;
  }
}

TEST_F(SystemPathsTest, APathIsSpelledForTheConsoleExactlyOrNotAtAll) {
  struct Case {
    std::u16string path;
    UINT codePage;
    Text spelled;  // "<none>": cannot be
  };
  const Case cases[] = {
      {u"C:\\Old\\\u4E57", 936, "C:\\Old\\\x81\x5C"},
      {u"C:\\Old\\\u4E57", 437, "<none>"},
      {u"C:\\Caf\u00E9", 437, "C:\\Caf\x82"},
      {u"C:\\Caf\u00E9", 850, "C:\\Caf\x82"},
      {u"C:\\Gy\u0151r", 1252, "<none>"},  // best fit would answer "Gyor"
      {u"C:\\\uD55C\uAD6D", 936, "<none>"},
      {u"C:\\Games", 65001, "C:\\Games"},
  };
  for (const Case& c : cases) {
    Text spelled;
    const bool ok = platform::spellInCodePage(c.path, c.codePage, spelled);
    EXPECT_EQ(ok ? spelled : Text("<none>"), c.spelled) << c.codePage;
  }
  EXPECT_EQ(platform::consoleCodePage(), GetOEMCP());
  EXPECT_EQ(platform::upperCase(u"c:\\Program Files\\caf\u00E9"), u"C:\\PROGRAM FILES\\CAF\u00C9");
}

// The removal as it runs on the system: the judgement, the script made from the template that the
// installer carries, and the command interpreter reading it in the console's own code page.
class RemovalTest : public SystemPathsTest {
 protected:
  // An earlier installation named `name` in the throwaway folder, with a canary beside it.
  std::wstring install(const std::wstring& name) {
    const std::wstring old = folder.wide() + name;
    EXPECT_TRUE(CreateDirectoryW(old.c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryW((old + L"\\Plugin").c_str(), nullptr));
    EXPECT_TRUE(writeBytes(old + L"\\tallowin.exe", "MZ"));
    EXPECT_TRUE(writeBytes(old + L"\\Plugin\\plugin.exe", "MZ"));
    EXPECT_TRUE(writeBytes(folder.wide() + L"canary.txt", "keep"));
    return old;
  }

  // Judges and, when allowed, removes as the installer does; whether it removed.
  bool remove(const Text& directory) {
    const Text temp = folder.text() + "temp\\";
    CreateDirectoryW((folder.wide() + L"temp").c_str(), nullptr);
    installer::RemovalNames names;
    if (!installer::judgeRemoval(directory, temp, names)) return false;
    const platform::Bytes batch = platform::embeddedRecord("BATCH");
    EXPECT_EQ(batch.size(), 41u);
    const Text script = installer::removalScript(Text(batch.begin(), batch.end()), names.directory, names.scriptPath);
    const Text scriptPath = temp + "Speed.bat";
    EXPECT_TRUE(platform::writeFile(scriptPath, platform::Bytes(script.begin(), script.end())));
    EXPECT_TRUE(platform::runProgram("\"" + scriptPath + "\"", true, platform::show::kHidden));
    EXPECT_FALSE(isFile(folder.wide() + L"temp\\Speed.bat")) << "the script deletes itself";
    return true;
  }

  void expectCanary() { EXPECT_EQ(system_tests::readBytes(folder.wide() + L"canary.txt"), "keep"); }
};

TEST_F(RemovalTest, TheInstallationGoesAndNothingBesideIt) {
  // Plain, with a percent sign, and ending in a character whose second byte in code page 936 is
  // a backslash's; on a Western console that one is named by its short form.
  for (const std::wstring name : {L"Tallowin", L"100%Tallowin", L"旧版本\u4E57"}) {
    const std::wstring old = install(name);
    ASSERT_TRUE(remove(text936(old))) << text936(old);
    EXPECT_FALSE(isDirectory(old)) << text936(old);
    expectCanary();
  }
}

TEST_F(RemovalTest, AFolderHoldingNoProgramOfOursOrTheTempFolderStays) {
  const std::wstring old = install(L"Tallowin");
  DeleteFileW((old + L"\\tallowin.exe").c_str());
  EXPECT_FALSE(remove(text936(old)));
  EXPECT_TRUE(isFile(old + L"\\Plugin\\plugin.exe"));
  // The temp folder with a program of ours dropped into it is the temp folder all the same.
  const std::wstring temp = withoutBackslash(system_tests::tempFolder());
  ASSERT_TRUE(writeBytes(temp + L"\\tallowin.exe", "MZ"));
  EXPECT_FALSE(remove(text936(temp)));
  DeleteFileW((temp + L"\\tallowin.exe").c_str());
  // Above it, and the drive.
  EXPECT_FALSE(remove(text936(temp + L"\\..")));
  EXPECT_FALSE(remove("C:\\"));
  expectCanary();
}

}  // namespace
