// The form runtime's process side under Wine: DLLs from the system folder only, pauses that keep
// the quit message queued, the embedded data.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/form.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/win32/syslib.h"

namespace {

// Folder of a loaded module without its trailing backslash. A null module names the program
// itself.
std::wstring folderOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L'\\'));
}

// Lowercases each character with towlower, so folder paths compare without regard to case.
std::wstring lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

// restrictDllSearch must run before both loads. After it, systemLibrary and even a plain
// LoadLibraryW must resolve dbghelp.dll from the system folder, not from the file beside the
// program.
TEST(DllSearch, APlantedDllBesideTheProgramIsNeverLoaded) {
  // The build puts a DLL named dbghelp.dll beside this test program.
  const std::wstring own = folderOf(nullptr);
  ASSERT_NE(GetFileAttributesW((own + L"\\dbghelp.dll").c_str()), INVALID_FILE_ATTRIBUTES);
  platform::win32::restrictDllSearch();

  HMODULE loaded = platform::win32::systemLibrary(L"dbghelp.dll");
  ASSERT_NE(loaded, nullptr);
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(lower(folderOf(loaded)), lower(system));

  // Even a plain load by name now skips the program's folder.
  HMODULE byName = LoadLibraryW(L"dbghelp.dll");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(lower(folderOf(byName)), lower(system));
}

// A posted application message sits ahead of the quit message. processEvents handles the former
// and must leave WM_QUIT, with its code 3, as the first message still queued.
TEST(Pumping, ProcessEventsLeavesTheQuitMessageQueued) {
  PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
  PostQuitMessage(3);
  platform::processEvents();
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
}

// A quit message posted before the wait must not cut it short, and must still be queued
// afterwards. Zero and negative durations return at once, both within 50 ms together.
TEST(Pumping, DelayPumpingWaitsOnTheTickCountAndKeepsTheQuitMessage) {
  PostQuitMessage(0);
  const DWORD start = GetTickCount();
  platform::delayPumping(120);
  const DWORD spent = GetTickCount() - start;
  EXPECT_GE(spent, 120u);
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  const DWORD again = GetTickCount();
  platform::delayPumping(0);
  platform::delayPumping(-5);
  EXPECT_LT(GetTickCount() - again, 50u);
}

// Bytes 2 and 4 are the type and image-count fields of the icon file header. An unknown record
// name yields empty bytes.
TEST(EmbeddedData, TheIconRecordHoldsTheSixImageIcon) {
  const platform::Bytes icon = platform::embeddedRecord("ICON");
  ASSERT_EQ(icon.size(), 22486u);
  EXPECT_EQ(icon[0], 0);
  EXPECT_EQ(icon[2], 1);  // an icon file
  EXPECT_EQ(icon[4], 6);  // six images
  EXPECT_TRUE(platform::embeddedRecord("NO_SUCH").empty());
}

// Folder answers end in a backslash so callers can append names directly. An unset variable and
// one set to an empty value both read as empty.
TEST(Environment, FoldersAndVariablesAsTheInstallerReadsThem) {
  const platform::Text temp = platform::specialFolder(platform::folder::kTemp);
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_EQ(platform::specialFolder(platform::folder::kDesktop).back(), '\\');
  EXPECT_EQ(platform::specialFolder(platform::folder::kStartMenu).back(), '\\');
  EXPECT_EQ(platform::readEnvironmentVariable("ProgramFiles"), "C:\\Program Files");
  EXPECT_EQ(platform::readEnvironmentVariable("TALLOWIN_SURELY_UNSET"), "");
  SetEnvironmentVariableA("TALLOWIN_EMPTY", "");
  EXPECT_EQ(platform::readEnvironmentVariable("TALLOWIN_EMPTY"), "");
}

}  // namespace
