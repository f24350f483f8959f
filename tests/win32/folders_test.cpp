// The special folders and the environment as the installer reads them, each compared with what the
// system answers through another of its functions.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/services.h"
#include "platform/system.h"
#include "platform/win32/encoding.h"

namespace {

using platform::Text;
namespace folder = platform::folder;

std::wstring withBackslash(std::wstring path) {
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path;
}

std::wstring shellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::wstring();
  return withBackslash(path);
}

std::wstring variable(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? withBackslash(value) : std::wstring();
}

std::wstring fromSystem(UINT (WINAPI* get)(LPWSTR, UINT)) {
  wchar_t path[MAX_PATH] = {};
  const UINT n = get(path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? withBackslash(std::wstring(path, n)) : std::wstring();
}

// The machine's own Program Files folder as the system names it: a 32-bit process on 64-bit
// Windows is shown the 32-bit folder under every shell name, and only ProgramW6432 names the
// machine's; 32-bit Windows has no such variable, and its one folder is the shell's.
std::wstring machineProgramFiles() {
  BOOL wow64 = FALSE;
  if (sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64)) return variable(L"ProgramW6432");
  return shellFolder(CSIDL_PROGRAM_FILES);
}

// The folder as the installer receives it, read back into UTF-16.
std::wstring answered(int which) {
  const Text text = platform::specialFolder(which);
  std::wstring wide;
  EXPECT_TRUE(platform::win32::wideFrom936Exact(text, wide));
  return wide;
}

TEST(SpecialFolders, EachIsTheSystemsFolderOfThatKindEndingWithABackslash) {
  struct Case {
    int which;
    std::wstring expected;
    const char* what;
  };
  const Case cases[] = {
      {folder::kDesktop, shellFolder(CSIDL_DESKTOPDIRECTORY), "desktop directory"},
      {folder::kStartMenu, shellFolder(CSIDL_STARTMENU), "Start Menu, not its Programs folder"},
      {folder::kWindows, fromSystem(GetWindowsDirectoryW), "Windows folder"},
      {folder::kSystem, fromSystem(GetSystemDirectoryW), "system folder"},
      // The machine's own Program Files folder, for a 32-bit process on 64-bit Windows too.
      {folder::kProgramFiles, machineProgramFiles(), "machine's Program Files"},
      {folder::kProgramFilesX86, shellFolder(CSIDL_PROGRAM_FILESX86), "32-bit Program Files"},
      {folder::kProgramData, shellFolder(CSIDL_COMMON_APPDATA), "all users' data"},
      {folder::kProfile, shellFolder(CSIDL_PROFILE), "the user's profile"},
      {folder::kDocuments, shellFolder(CSIDL_PERSONAL), "the user's documents"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.expected.empty()) << c.what;
    EXPECT_EQ(CompareStringOrdinal(answered(c.which).c_str(), -1, c.expected.c_str(), -1, TRUE), CSTR_EQUAL)
        << c.what;
  }
  // The users' root holds the user's profile, one level up.
  const std::wstring profiles = answered(folder::kProfiles);
  const std::wstring profile = answered(folder::kProfile);
  ASSERT_FALSE(profiles.empty());
  ASSERT_EQ(profiles.back(), L'\\');
  const std::wstring parent = profile.substr(0, profile.rfind(L'\\', profile.size() - 2) + 1);
  EXPECT_EQ(CompareStringOrdinal(profiles.c_str(), -1, parent.c_str(), -1, TRUE), CSTR_EQUAL);
}

TEST(SpecialFolders, ANumberOfNoFolderAnswersTheEmptyText) {
  for (int which : {0, 1, 2, 4, 12, 19, 28, 100}) EXPECT_EQ(platform::specialFolder(which), "") << which;
}

TEST(Environment, NamesAndValuesRoundTripUnderAnyCodePage) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"TALLOWIN_安装é", L"C:\\Program Files\\Corvane软件\\Café"));
  EXPECT_EQ(platform::readEnvironmentVariable("TALLOWIN_安装é"), "C:\\Program Files\\Corvane软件\\Café");
  ASSERT_TRUE(SetEnvironmentVariableW(L"TALLOWIN_LONG", std::wstring(5000, L'软').c_str()));
  Text expected;
  for (int i = 0; i < 5000; ++i) expected += "软";
  EXPECT_EQ(platform::readEnvironmentVariable("TALLOWIN_LONG"), expected);
  SetEnvironmentVariableW(L"TALLOWIN_安装é", nullptr);
  SetEnvironmentVariableW(L"TALLOWIN_LONG", nullptr);
}

TEST(Environment, WhatCodePage936CannotCarryIsNoValue) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"TALLOWIN_PLACE", L"C:\\Gy\u0151r"));
  EXPECT_EQ(platform::readEnvironmentVariable("TALLOWIN_PLACE"), "");
  EXPECT_EQ(platform::readEnvironmentVariable("TALLOWIN_\xff"), "");
  EXPECT_EQ(platform::readEnvironmentVariable(""), "");
  SetEnvironmentVariableW(L"TALLOWIN_PLACE", nullptr);
}

TEST(LocalTime, TheCurrentTimeIsTheLocalTimeOfTheCall) {
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  const platform::DateTime now = platform::currentTime();
  GetLocalTime(&after);
  auto key = [](int y, int mo, int d, int h, int mi, int s) {
    return ((((static_cast<long long>(y) * 13 + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + s;
  };
  const long long at = key(now.year, now.month, now.day, now.hour, now.minute, now.second);
  EXPECT_LE(key(before.wYear, before.wMonth, before.wDay, before.wHour, before.wMinute, before.wSecond), at);
  EXPECT_LE(at, key(after.wYear, after.wMonth, after.wDay, after.wHour, after.wMinute, after.wSecond));
}

// The second run of these tests is started under a Western locale; this makes sure that it is
// one, and that the first is Chinese, so that both code pages are really exercised.
TEST(CodePage, TheRunHasTheCodePageOfTheLocaleItWasStartedFor) {
  const char* locale = std::getenv("TALLOWIN_LOCALE");
  if (!locale) GTEST_SKIP() << "started outside run_in_wine.py";
  if (std::string(locale).rfind("zh_CN", 0) == 0) {
    EXPECT_EQ(GetACP(), 936u);
  } else {
    EXPECT_EQ(GetACP(), 1252u);
  }
}

}  // namespace
