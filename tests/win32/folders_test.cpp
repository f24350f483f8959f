// The special folders and the environment as the installer reads them, each compared with what the
// system answers through another of its functions.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/services.h"
#include "platform/system.h"
#include "platform/win32/encoding.h"
#include "tests/win32/system_fixtures.h"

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
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.expected.empty()) << c.what;
    EXPECT_EQ(CompareStringOrdinal(answered(c.which).c_str(), -1, c.expected.c_str(), -1, TRUE), CSTR_EQUAL)
        << c.what;
  }
}

// ---- Folders that code page 936 cannot spell ----------------------------------------------------

bool sameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring longForm(const std::wstring& path) {
  wchar_t full[4 * MAX_PATH] = {};
  const DWORD n = GetLongPathNameW(path.c_str(), full, 4 * MAX_PATH);
  return n > 0 && n < 4 * MAX_PATH ? std::wstring(full, n) : std::wstring();
}

// Sets TEMP and TMP for the test and puts back what they were.
struct TempVariables {
  explicit TempVariables(const std::wstring& value) : tmp(L"TMP", value), temp(L"TEMP", value) {}
  system_tests::ScopedVariable tmp, temp;
};

// The temp folder through both of the installer's ways of asking, which must agree; the empty
// text when there is none.
Text tempAnswered() {
  char buffer[4 * MAX_PATH];
  std::memset(buffer, 'q', sizeof buffer);
  const std::uint32_t n = platform::getTempPath(sizeof buffer, buffer);
  const Text special = platform::specialFolder(folder::kTemp);
  if (n == 0) {
    EXPECT_EQ(buffer[0], 'q') << "the buffer is left as it was";
    EXPECT_EQ(special, "");
    return Text();
  }
  EXPECT_LT(n, sizeof buffer);
  const Text path(buffer, n);
  EXPECT_EQ(buffer[n], '\0');
  EXPECT_EQ(special, path);
  return path;
}

TEST(UnspellableFolders, ATempFolderNamedInKoreanIsAnsweredByItsShortFormWhichIsTheSameFolder) {
  system_tests::ThrowawayFolder place;
  const std::wstring korean = place.wide() + L"한국";
  const std::wstring temp = korean + L"\\Temp\\";
  ASSERT_TRUE(CreateDirectoryW(korean.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
  TempVariables set(temp.substr(0, temp.size() - 1));
  ASSERT_TRUE(sameText(system_tests::tempFolder(), temp)) << "the system takes the variables";

  const Text answer = tempAnswered();
  ASSERT_FALSE(answer.empty());
  std::wstring wide;
  ASSERT_TRUE(platform::win32::wideFrom936Exact(answer, wide));
  EXPECT_EQ(wide.back(), L'\\');
  EXPECT_FALSE(sameText(wide, temp)) << "code page 936 cannot spell the long form";
  EXPECT_TRUE(sameText(longForm(wide), temp));
  // The same folder: what the installer writes through the short form is there under the long one.
  ASSERT_TRUE(platform::writeFile(answer + "payload.zip", platform::Bytes{'P', 'K'}));
  EXPECT_EQ(system_tests::readBytes(temp + L"payload.zip"), "PK");
}

TEST(UnspellableFolders, AFolderWithoutAShortFormCodePage936SpellsIsNoFolder) {
  system_tests::ThrowawayFolder place;
  // Not there, so it has no short form at all.
  TempVariables set(place.wide() + L"한국\\Temp");
  EXPECT_EQ(tempAnswered(), "");
  // A folder that code page 936 spells is answered as it is named, never by its short form.
  const std::wstring chinese = place.wide() + L"临时目录的名字很长\\";
  ASSERT_TRUE(CreateDirectoryW(chinese.c_str(), nullptr));
  TempVariables spelled(chinese);
  EXPECT_EQ(tempAnswered(), place.text() + "临时目录的名字很长\\");
}

// Points one of the user's shell folders elsewhere for the test, through the registry's User
// Shell Folders key as the shell reads it, and puts back what it was.
class UserShellFolder {
 public:
  UserShellFolder(const wchar_t* value, const std::wstring& path) : value_(value) {
    RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
    DWORD size = sizeof old_;
    had_ = RegQueryValueExW(key_, value_, nullptr, &type_, reinterpret_cast<BYTE*>(old_), &size) == ERROR_SUCCESS;
    oldSize_ = size;
    RegSetValueExW(key_, value_, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
  }
  ~UserShellFolder() {
    if (had_) {
      RegSetValueExW(key_, value_, 0, type_, reinterpret_cast<const BYTE*>(old_), oldSize_);
    } else {
      RegDeleteValueW(key_, value_);
    }
    RegCloseKey(key_);
  }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  const wchar_t* value_;
  HKEY key_ = nullptr;
  bool had_ = false;
  DWORD type_ = REG_EXPAND_SZ;
  wchar_t old_[4 * MAX_PATH] = {};
  DWORD oldSize_ = 0;
};

TEST(UnspellableFolders, TheDesktopAndStartMenuNamedInKoreanAreAnsweredByTheirShortForms) {
  system_tests::ThrowawayFolder place;
  struct Case {
    int which;
    int csidl;
    const wchar_t* value;
    std::wstring path;
  };
  const Case cases[] = {
      {folder::kDesktop, CSIDL_DESKTOPDIRECTORY, L"Desktop", place.wide() + L"바탕 화면\\"},
      {folder::kStartMenu, CSIDL_STARTMENU, L"Start Menu", place.wide() + L"시작 메뉴\\"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CreateDirectoryW(c.path.c_str(), nullptr));
    UserShellFolder moved(c.value, c.path.substr(0, c.path.size() - 1));
    if (!sameText(shellFolder(c.csidl), c.path)) GTEST_SKIP() << "the shell does not read User Shell Folders here";
    const Text answer = platform::specialFolder(c.which);
    std::wstring wide;
    ASSERT_TRUE(platform::win32::wideFrom936Exact(answer, wide));
    ASSERT_FALSE(wide.empty()) << c.which;
    EXPECT_EQ(wide.back(), L'\\');
    EXPECT_TRUE(sameText(longForm(wide), c.path)) << c.which;
    ASSERT_TRUE(platform::writeFile(answer + "Tallowin.lnk", platform::Bytes{'L'}));
    EXPECT_EQ(system_tests::readBytes(c.path + L"Tallowin.lnk"), "L");
  }
  // Named so where no folder is, there is no short form either: no answer.
  for (const Case& c : cases) {
    UserShellFolder moved(c.value, place.wide() + L"없는 폴더");
    EXPECT_EQ(platform::specialFolder(c.which), "") << c.which;
  }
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
