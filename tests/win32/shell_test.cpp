// Shell links saved by the platform and read back through the shell's own interface, and the
// closing sound played from memory and stopped.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "platform/services.h"
#include "tests/win32/system_fixtures.h"

namespace {

using platform::Text;
using system_tests::isFile;

struct LinkContent {
  bool loaded = false;
  std::wstring path;      // GetPath: the stored path of the target
  std::wstring itemPath;  // the target's item list, by which the shell opens the link
  std::wstring arguments, description, workingDirectory, iconPath;
  WORD hotkey = 0xFFFF;
};

// The link file's header as stored: its flags, show command and hot key. Loading a link hands
// out SW_SHOWNORMAL for every show command but three, so the stored one is read here.
struct LinkHeader {
  std::uint32_t flags = 0, showCommand = 0;
  std::uint16_t hotkey = 0xFFFF;
};

LinkHeader readHeader(const std::wstring& file) {
  const std::string bytes = system_tests::readBytes(file);
  LinkHeader header;
  if (bytes.size() < 0x4C) return header;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  header.flags = u32(0x14);
  header.showCommand = u32(0x3C);
  header.hotkey = static_cast<std::uint16_t>(u32(0x40) & 0xFFFF);
  return header;
}

// Whether the system's ANSI code page spells the text exactly.
bool ansiSpells(const std::wstring& text) {
  char ansi[MAX_PATH * 2];
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
  wchar_t back[MAX_PATH * 2];
  return n > 0 && MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, MAX_PATH * 2) > 0 && text == back;
}

LinkContent readLink(const std::wstring& file) {
  LinkContent content;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return content;
  }
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
      content.loaded = true;
      wchar_t text[MAX_PATH] = {};
      if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) content.path = text;
      text[0] = 0;
      link->GetArguments(text, MAX_PATH);
      content.arguments = text;
      text[0] = 0;
      link->GetDescription(text, MAX_PATH);
      content.description = text;
      text[0] = 0;
      link->GetWorkingDirectory(text, MAX_PATH);
      content.workingDirectory = text;
      text[0] = 0;
      int icon = 0;
      link->GetIconLocation(text, MAX_PATH, &icon);
      content.iconPath = text;
      link->GetHotkey(&content.hotkey);
      PIDLIST_ABSOLUTE items = nullptr;
      if (SUCCEEDED(link->GetIDList(&items)) && items) {
        text[0] = 0;
        if (SHGetPathFromIDListW(items, text)) content.itemPath = text;
        CoTaskMemFree(items);
      }
    }
    persist->Release();
  }
  link->Release();
  return content;
}

// COM up on the thread, as the form runtime keeps it for the installer's run.
class ShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override { OleUninitialize(); }
  system_tests::ThrowawayFolder folder;
};

TEST_F(ShortcutTest, ALinkHoldsItsTargetAndTheShowCommandAndNothingElse) {
  ASSERT_TRUE(CreateDirectoryW((folder.wide() + L"安装é").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((folder.wide() + L"Corvane软件").c_str(), nullptr));
  ASSERT_TRUE(system_tests::writeBytes(folder.wide() + L"安装é\\tallowin.exe", "MZ"));
  ASSERT_TRUE(system_tests::writeBytes(folder.wide() + L"安装é\\uninstall.exe", "MZ"));
  struct Case {
    Text link, target;
    std::wstring linkFile, targetPath;
  };
  const Case cases[] = {
      {"Corvane软件\\Tallowin", "安装é\\tallowin.exe", L"Corvane软件\\Tallowin.lnk", L"安装é\\tallowin.exe"},
      {"Corvane软件\\卸载Tallowin", "安装é\\uninstall.exe", L"Corvane软件\\卸载Tallowin.lnk", L"安装é\\uninstall.exe"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::createShortcut(folder.text() + c.link, folder.text() + c.target)) << c.link;
    const LinkContent content = readLink(folder.wide() + c.linkFile);
    ASSERT_TRUE(content.loaded) << c.link;
    const std::wstring target = folder.wide() + c.targetPath;
    EXPECT_EQ(CompareStringOrdinal(content.itemPath.c_str(), -1, target.c_str(), -1, TRUE), CSTR_EQUAL) << c.link;
    // Wine keeps the stored path in the system's ANSI code page only; where that code page spells
    // the target, it is the target.
    if (ansiSpells(target)) {
      EXPECT_EQ(CompareStringOrdinal(content.path.c_str(), -1, target.c_str(), -1, TRUE), CSTR_EQUAL) << c.link;
    }
    const LinkHeader header = readHeader(folder.wide() + c.linkFile);
    EXPECT_EQ(header.showCommand, static_cast<std::uint32_t>(SW_SHOW)) << c.link;
    // No name (the description), working directory, arguments or icon location.
    EXPECT_EQ(header.flags & (0x04 | 0x10 | 0x20 | 0x40), 0u) << c.link;
    EXPECT_EQ(header.hotkey, 0) << c.link;
    EXPECT_EQ(content.arguments, L"") << c.link;
    EXPECT_EQ(content.description, L"") << c.link;
    EXPECT_EQ(content.workingDirectory, L"") << c.link;
    EXPECT_EQ(content.iconPath, L"") << c.link;
    EXPECT_EQ(content.hotkey, 0) << c.link;
  }
  // Saved under the link path with ".lnk" appended, and under no other name.
  EXPECT_EQ(system_tests::namesIn(folder.wide() + L"Corvane软件"),
            (std::set<std::wstring>{L"Tallowin.lnk", L"卸载Tallowin.lnk"}));
}

TEST_F(ShortcutTest, ALinkThatCannotBeSavedAnswersFalse) {
  ASSERT_TRUE(system_tests::writeBytes(folder.wide() + L"tallowin.exe", "MZ"));
  const Text target = folder.text() + "tallowin.exe";
  EXPECT_FALSE(platform::createShortcut(folder.text() + "no such folder\\Tallowin", target));
  EXPECT_FALSE(platform::createShortcut(folder.text() + "\xff", target));  // not code page 936
  EXPECT_FALSE(platform::createShortcut(folder.text() + "Tallowin", "\xff"));
  EXPECT_FALSE(platform::createShortcut("", target));
  EXPECT_EQ(system_tests::namesIn(folder.wide()), (std::set<std::wstring>{L"tallowin.exe"}));
}

std::wstring folderOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.rfind(L'\\'));
}

// Wine may have no audio device here: whether anything is heard is not what this checks, but that
// playing returns, lets the caller's bytes go at once, and stops.
TEST(Sound, TheClosingSoundPlaysFromMemoryAndStops) {
  const platform::Bytes wave = platform::embeddedRecord("SOUND");
  ASSERT_GT(wave.size(), 44u);
  ASSERT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
  {
    platform::Bytes callers = wave;
    platform::playSound(callers);
    std::fill(callers.begin(), callers.end(), 0);  // the caller may change or free its bytes at once
  }
  // winmm came from the system folder, loaded by full path.
  HMODULE winmm = GetModuleHandleW(L"winmm.dll");
  ASSERT_NE(winmm, nullptr);
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(CompareStringOrdinal(folderOf(winmm).c_str(), -1, system, -1, TRUE), CSTR_EQUAL);
  platform::stopSound();

  platform::playSound(wave);
  platform::playSound(wave);  // replaces the sound that plays
  platform::playSound(platform::Bytes{});
  platform::stopSound();
  platform::stopSound();
}

}  // namespace
