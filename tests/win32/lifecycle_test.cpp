// The runtime's beginning and end under Wine: the installer's own folder as the current directory,
// and a clean-up that releases every GDI+ object before GDI+ itself goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/win32/form_window.h"
#include "platform/win32/gdiplus_api.h"
#include "platform/win32/runtime.h"

namespace {

std::wstring currentDirectory() {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH * 2, buffer);
  return std::wstring(buffer, n);
}

TEST(Runtime, InitialisingMakesTheProgramsOwnFolderTheCurrentDirectory) {
  wchar_t exe[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
  std::wstring folder(exe, n);
  folder.resize(folder.find_last_of(L'\\'));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  ASSERT_TRUE(SetCurrentDirectoryW(temp));
  ASSERT_NE(CompareStringOrdinal(currentDirectory().c_str(), -1, folder.c_str(), -1, TRUE), CSTR_EQUAL);
  platform::initialiseRuntime();
  EXPECT_EQ(CompareStringOrdinal(currentDirectory().c_str(), -1, folder.c_str(), -1, TRUE), CSTR_EQUAL)
      << "current directory is not the program's folder";
}

// Run only as children of the tests below: memory runs out the way a real allocation fails, and a
// check of the standard library ends the way it does without exceptions.
TEST(RuntimeChild, DISABLED_RunsOutOfMemory) {
  platform::win32::guardAgainstRuntimeFailures();
  volatile std::size_t huge = static_cast<std::size_t>(-1) / 2;
  char* volatile p = new char[huge];
  std::printf("allocated %p\n", static_cast<void*>(p));  // never reached
}

TEST(RuntimeChild, DISABLED_Aborts) {
  platform::win32::guardAgainstRuntimeFailures();
  std::abort();
}

// Appends a line to the file that the parent names, once per run of the exit routine.
void noteExitRoutine() {
  wchar_t path[MAX_PATH] = {};
  GetEnvironmentVariableW(L"TALLOWIN_EXIT_LOG", path, MAX_PATH);
  HANDLE log = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(log, "ran\n", 4, &written, nullptr);
  CloseHandle(log);
}

TEST(RuntimeChild, DISABLED_RegistersItsExitRoutineTwiceAndEnds) {
  platform::registerExitRoutine(&noteExitRoutine);
  platform::registerExitRoutine(&noteExitRoutine);
  platform::endProgram(7);
}

// The runtime's own failure box, found by its title.
HWND waitForFailureBox(DWORD processId) {
  for (int i = 0; i < 300; ++i) {
    HWND box = FindWindowW(L"#32770", L"Tallowin 安装");
    DWORD owner = 0;
    if (box) GetWindowThreadProcessId(box, &owner);
    if (box && owner == processId) return box;
    Sleep(100);
  }
  return nullptr;
}

// Runs one of the child tests above in a process of its own: it must show the failure box and,
// once the box is answered, end with exit code -1.
void expectFailureBoxAndMinusOne(const wchar_t* childTest) {
  wchar_t exe[MAX_PATH * 2];
  GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
  std::wstring line = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + childTest + L" --gtest_also_run_disabled_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  HWND box = waitForFailureBox(child.dwProcessId);
  EXPECT_NE(box, nullptr) << "no failure box";
  if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, static_cast<DWORD>(-1));
  if (code == STILL_ACTIVE) TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

TEST(Runtime, MemoryThatCannotBeAllocatedEndsWithTheFailureBoxAndMinusOne) {
  expectFailureBoxAndMinusOne(L"RuntimeChild.DISABLED_RunsOutOfMemory");
}

TEST(Runtime, AnAbortEndsWithTheFailureBoxAndMinusOne) { expectFailureBoxAndMinusOne(L"RuntimeChild.DISABLED_Aborts"); }

TEST(Runtime, AnExitRoutineRegisteredTwiceRunsOnceAsTheProgramEndsWithItsCode) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring log = std::wstring(temp) + L"tallowin-exit-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  DeleteFileW(log.c_str());
  SetEnvironmentVariableW(L"TALLOWIN_EXIT_LOG", log.c_str());
  wchar_t exe[MAX_PATH * 2];
  GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
  std::wstring line = L"\"" + std::wstring(exe) +
                      L"\" --gtest_filter=RuntimeChild.DISABLED_RegistersItsExitRoutineTwiceAndEnds"
                      L" --gtest_also_run_disabled_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 7u);
  if (code == STILL_ACTIVE) TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  HANDLE file = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char text[64] = {};
  DWORD got = 0;
  if (file != INVALID_HANDLE_VALUE) {
    ReadFile(file, text, sizeof text - 1, &got, nullptr);
    CloseHandle(file);
  }
  EXPECT_STREQ(text, "ran\n");
  DeleteFileW(log.c_str());
  SetEnvironmentVariableW(L"TALLOWIN_EXIT_LOG", nullptr);
}

// What happened to GDI+ during the clean-up, in order.
std::vector<std::string> gdiplusEvents;
decltype(platform::win32::gdip::Api::GdipDisposeImage) realDisposeImage = nullptr;
decltype(platform::win32::gdip::Api::GdipDeleteFont) realDeleteFont = nullptr;
decltype(platform::win32::gdip::Api::GdiplusShutdown) realShutdown = nullptr;

Gdiplus::GpStatus WINGDIPAPI countDisposeImage(Gdiplus::GpImage* image) {
  gdiplusEvents.push_back("release");
  return realDisposeImage(image);
}
Gdiplus::GpStatus WINGDIPAPI countDeleteFont(Gdiplus::GpFont* font) {
  gdiplusEvents.push_back("release");
  return realDeleteFont(font);
}
VOID WINAPI countShutdown(ULONG_PTR token) {
  gdiplusEvents.push_back("shutdown");
  realShutdown(token);
}

// Runs after every test: the end of the program, when the window's bitmaps and fonts must go while
// GDI+ still runs.
class RuntimeCleanUp : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!platform::win32::FormWindow::current()) return;  // no window was drawn in this run
    auto* api = const_cast<platform::win32::gdip::Api*>(platform::win32::gdip::api());
    ASSERT_NE(api, nullptr);
    realDisposeImage = api->GdipDisposeImage;
    realDeleteFont = api->GdipDeleteFont;
    realShutdown = api->GdiplusShutdown;
    api->GdipDisposeImage = &countDisposeImage;
    api->GdipDeleteFont = &countDeleteFont;
    api->GdiplusShutdown = &countShutdown;
    platform::win32::runExitRoutinesAndCleanUp();
    ASSERT_FALSE(gdiplusEvents.empty());
    EXPECT_EQ(gdiplusEvents.back(), "shutdown");
    EXPECT_EQ(std::count(gdiplusEvents.begin(), gdiplusEvents.end(), "shutdown"), 1);
    EXPECT_GT(gdiplusEvents.size(), 1u) << "the window released no picture or font";
  }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new RuntimeCleanUp);

}  // namespace
