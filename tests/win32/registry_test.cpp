// Registry values written and read back through Wine's real registry, with their types and bytes
// as the system stores them, under whichever ANSI code page the run was started with.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system.h"

namespace {

using platform::Text;
namespace root = platform::root;

struct Stored {
  LONG status = ERROR_FILE_NOT_FOUND;
  DWORD type = REG_NONE;
  std::string bytes;
};

// A value as the system stores it, read without the code under test.
Stored stored(HKEY base, const std::wstring& key, const std::wstring& value) {
  Stored s;
  HKEY opened = nullptr;
  s.status = RegOpenKeyExW(base, key.c_str(), 0, KEY_READ, &opened);
  if (s.status != ERROR_SUCCESS) return s;
  BYTE data[1024];
  DWORD size = sizeof data;
  s.status = RegQueryValueExW(opened, value.c_str(), nullptr, &s.type, data, &size);
  if (s.status == ERROR_SUCCESS) s.bytes.assign(reinterpret_cast<char*>(data), size);
  RegCloseKey(opened);
  return s;
}

std::string utf16WithZero(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

void store(HKEY base, const std::wstring& key, const std::wstring& value, DWORD type, const void* data, DWORD size) {
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExW(base, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(created, value.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(created);
}

// A key of the test's own under both roots, deleted with everything in it afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
  }
  static constexpr const wchar_t* kKey = L"Software\\Tallowin Tests";
  const Text key = "Software\\Tallowin Tests";
};

TEST_F(RegistryTest, ATextIsStoredAsRegSzWithItsZeroAndReadBackAsWritten) {
  const Text fullName = key + "\\Uninstall\\KVtallowin\\DisplayName";
  ASSERT_TRUE(platform::writeRegistryValue(root::kLocalMachine, fullName, "Tallowin"));
  const Stored s = stored(HKEY_LOCAL_MACHINE, std::wstring(kKey) + L"\\Uninstall\\KVtallowin", L"DisplayName");
  ASSERT_EQ(s.status, ERROR_SUCCESS);
  EXPECT_EQ(s.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(s.bytes, utf16WithZero(L"Tallowin"));
  EXPECT_EQ(platform::readRegistryText(root::kLocalMachine, fullName, "default"), "Tallowin");

  // Written again, the value is replaced, never appended to.
  ASSERT_TRUE(platform::writeRegistryValue(root::kLocalMachine, fullName, ""));
  EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, std::wstring(kKey) + L"\\Uninstall\\KVtallowin", L"DisplayName").bytes,
            utf16WithZero(L""));
  EXPECT_EQ(platform::readRegistryText(root::kLocalMachine, fullName, "default"), "");
}

TEST_F(RegistryTest, ANumberIsStoredAsRegDword) {
  const Text fullName = key + "\\EstimatedSize";
  ASSERT_TRUE(platform::writeRegistryValue(root::kCurrentUser, fullName, std::uint32_t{0x89ABCDEF}));
  const Stored s = stored(HKEY_CURRENT_USER, kKey, L"EstimatedSize");
  ASSERT_EQ(s.status, ERROR_SUCCESS);
  EXPECT_EQ(s.type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(s.bytes, std::string("\xEF\xCD\xAB\x89", 4));
  // A number is no text: the reader answers its default.
  EXPECT_EQ(platform::readRegistryText(root::kCurrentUser, fullName, "default"), "default");
}

TEST_F(RegistryTest, TheKeyIsCreatedWithEveryMissingLevel) {
  const Text fullName = key + "\\One\\Two\\Three\\Value";
  ASSERT_TRUE(platform::writeRegistryValue(root::kCurrentUser, fullName, std::uint32_t{7}));
  const Stored s = stored(HKEY_CURRENT_USER, std::wstring(kKey) + L"\\One\\Two\\Three", L"Value");
  ASSERT_EQ(s.status, ERROR_SUCCESS);
  EXPECT_EQ(s.bytes, std::string("\x07\0\0\0", 4));
}

TEST_F(RegistryTest, AnExpandableTextIsReadWithItsReferencesExpanded) {
  SetEnvironmentVariableW(L"TALLOWIN_TEST_ROOT", L"C:\\程序é");
  const std::wstring data = L"%TALLOWIN_TEST_ROOT%\\Tallowin";
  store(HKEY_LOCAL_MACHINE, kKey, L"AppPath", REG_EXPAND_SZ, data.c_str(),
        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(platform::readRegistryText(root::kLocalMachine, key + "\\AppPath", ""), "C:\\程序é\\Tallowin");
  SetEnvironmentVariableW(L"TALLOWIN_TEST_ROOT", nullptr);
}

TEST_F(RegistryTest, WhatIsNoTextAnswersTheDefault) {
  const std::wstring noZero = L"C:\\Tallowin";  // a text stored without its terminating zero
  store(HKEY_CURRENT_USER, kKey, L"NoZero", REG_SZ, noZero.data(), static_cast<DWORD>(noZero.size() * sizeof(wchar_t)));
  store(HKEY_CURRENT_USER, kKey, L"Binary", REG_BINARY, "C:\\", 3);
  const std::wstring spelledByNoChinese = L"C:\\Gy\u0151r";
  store(HKEY_CURRENT_USER, kKey, L"Unspellable", REG_SZ, spelledByNoChinese.c_str(),
        static_cast<DWORD>((spelledByNoChinese.size() + 1) * sizeof(wchar_t)));
  struct Case {
    int root;
    Text fullName;
    Text answer;
  };
  const Case cases[] = {
      {root::kCurrentUser, key + "\\NoZero", "C:\\Tallowin"},
      {root::kCurrentUser, key + "\\Binary", "default"},
      {root::kCurrentUser, key + "\\Unspellable", "default"},
      {root::kCurrentUser, key + "\\Missing", "default"},
      {root::kCurrentUser, key + "\\No Such Key\\Value", "default"},
      {root::kLocalMachine, key + "\\NoZero", "default"},  // another root, another key
      {7, key + "\\NoZero", "default"},                     // no root of that number
      {root::kCurrentUser, "NoBackslash", "default"},
      {root::kCurrentUser, key + "\\\xff", "default"},      // not code page 936
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::readRegistryText(c.root, c.fullName, "default"), c.answer) << c.fullName;
  }
  EXPECT_FALSE(platform::writeRegistryValue(7, key + "\\Value", "x"));
  EXPECT_FALSE(platform::writeRegistryValue(root::kCurrentUser, "NoBackslash", "x"));
  EXPECT_FALSE(platform::writeRegistryValue(root::kCurrentUser, key + "\\Value", "\xff"));
  EXPECT_EQ(stored(HKEY_CURRENT_USER, kKey, L"Value").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ChineseAndAccentedNamesRoundTripUnderAnyCodePage) {
  // The key, the value's name and its text, each as the system stores them in UTF-16. The last
  // character of the value's name ends in the byte 0x5C in code page 936: the split at the last
  // backslash must not fall inside it.
  const Text fullName = key + "\\Corvane软件\\Café\\发布者淺";
  const Text text = "Corvane网络工作室 é";
  ASSERT_TRUE(platform::writeRegistryValue(root::kCurrentUser, fullName, text));
  const Stored s = stored(HKEY_CURRENT_USER, std::wstring(kKey) + L"\\Corvane软件\\Café", L"发布者淺");
  ASSERT_EQ(s.status, ERROR_SUCCESS);
  EXPECT_EQ(s.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(s.bytes, utf16WithZero(L"Corvane网络工作室 é"));
  EXPECT_EQ(platform::readRegistryText(root::kCurrentUser, fullName, "default"), text);
}

}  // namespace
