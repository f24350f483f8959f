// Processes under Wine: the snapshot walk, finding and ending the running copies of a name, and
// starting command lines, batch files included. The programs are copies of child_program under the names
// that each test needs.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "installer/running_copies.h"
#include "platform/system.h"
#include "tests/win32/system_fixtures.h"

namespace {

using platform::Text;
using system_tests::isDirectory;
using system_tests::isFile;
using system_tests::readBytes;

// Folder of the running test program, where child_program.exe sits. rfind + 1 keeps the trailing
// backslash, so C:\t\tests.exe gives C:\t\.
std::wstring ownFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.rfind(L'\\') + 1);
}

// The snapshot as the system lists it, read without the code under test: id and name in order.
std::vector<std::pair<DWORD, std::wstring>> systemSnapshot() {
  std::vector<std::pair<DWORD, std::wstring>> entries;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return entries;
  PROCESSENTRY32W entry{};
  // dwSize must be set before Process32FirstW, or the walk does not start.
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
    entries.emplace_back(entry.th32ProcessID, entry.szExeFile);
  }
  CloseHandle(snapshot);
  return entries;
}

// The snapshot through the platform's walk, as the installer takes it.
std::vector<platform::ProcessEntry> platformSnapshot() {
  // The same first/next walk through the platform wrappers. The one entry object is reused, and
  // each push_back stores that step's values.
  std::vector<platform::ProcessEntry> entries;
  platform::ScopedHandle snapshot(platform::createProcessSnapshot());
  if (!snapshot) return entries;
  platform::ProcessEntry entry;
  for (bool ok = platform::firstProcess(snapshot.get(), entry); ok; ok = platform::nextProcess(snapshot.get(), entry)) {
    entries.push_back(entry);
  }
  return entries;
}

// Tests copy child_program into the throwaway folder, start copies with startWaiting, and leave
// any still running to TearDown.
class ProcessesTest : public ::testing::Test {
 protected:
  // Terminates only children still running, then waits up to 30 s for each to exit, so none still
  // runs from the throwaway folder after the test. It then closes both handles CreateProcessW
  // returned.
  void TearDown() override {
    for (const PROCESS_INFORMATION& p : started) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(p.hProcess, 0);
      WaitForSingleObject(p.hProcess, 30000);
      CloseHandle(p.hThread);
      CloseHandle(p.hProcess);
    }
  }

  // A copy of the child program at `relative` in the throwaway folder.
  std::wstring copyOfChild(const std::wstring& relative) {
    // Only the last directory level is created, so `relative` holds at most one subfolder. With no
    // subfolder, as in stays.exe, this names the throwaway folder itself, which exists, so the
    // call just fails. FALSE lets the copy overwrite an existing file.
    const std::wstring path = folder.wide() + relative;
    const std::size_t cut = path.rfind(L'\\');
    CreateDirectoryW(path.substr(0, cut).c_str(), nullptr);
    EXPECT_TRUE(CopyFileW((ownFolder() + L"child_program.exe").c_str(), path.c_str(), FALSE));
    return path;
  }

  // Starts a program that stays until it is ended; its id.
  DWORD startWaiting(const std::wstring& program) {
    // The path is quoted so folder names with spaces or Chinese characters stay one argument. On
    // failure the test is marked failed and 0 is returned, which the id comparisons in the tests
    // never meet.
    std::wstring line = L"\"" + program + L"\" wait";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION p{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &p)) {
      ADD_FAILURE() << "could not start a child";
      return 0;
    }
    // Kept so TearDown and handleOf can reach the process handle.
    started.push_back(p);
    return p.dwProcessId;
  }

  // Linear search over the started children. It gives nullptr for an id this fixture did not
  // start; WaitForSingleObject then fails, so running() is false for it.
  HANDLE handleOf(DWORD id) const {
    for (const PROCESS_INFORMATION& p : started) {
      if (p.dwProcessId == id) return p.hProcess;
    }
    return nullptr;
  }

  bool running(DWORD id) const { return WaitForSingleObject(handleOf(id), 0) == WAIT_TIMEOUT; }

  system_tests::ThrowawayFolder folder;
  std::vector<PROCESS_INFORMATION> started;
};

// Two copies from one\tallowin.exe and one from two\TALLOWIN.EXE. findProcessByName must match the
// name without regard to case and return whichever of the three the system lists first, not the
// first one started.
TEST_F(ProcessesTest, TheFirstCopyInTheSnapshotIsFoundAndEndedAndTheOthersKeepRunning) {
  const std::wstring lower = copyOfChild(L"one\\tallowin.exe");
  const std::wstring upper = copyOfChild(L"two\\TALLOWIN.EXE");
  const DWORD ids[] = {startWaiting(lower), startWaiting(lower), startWaiting(upper)};

  // Which of the three the system lists first.
  DWORD first = 0;
  for (const auto& entry : systemSnapshot()) {
    if (entry.first == ids[0] || entry.first == ids[1] || entry.first == ids[2]) {
      first = entry.first;
      break;
    }
  }
  ASSERT_NE(first, 0u);

  const DWORD found = installer::findProcessByName("tallowin.exe");
  ASSERT_EQ(found, first);

  EXPECT_TRUE(installer::endProcessById(found));
  ASSERT_EQ(WaitForSingleObject(handleOf(found), 30000), WAIT_OBJECT_0);
  // Starts at 1 so a failing GetExitCodeProcess cannot pass as exit code 0.
  DWORD code = 1;
  GetExitCodeProcess(handleOf(found), &code);
  EXPECT_EQ(code, 0u);
  for (DWORD id : ids) {
    if (id != found) {
      EXPECT_TRUE(running(id)) << id;
    }
  }
}

// XunYou.exe is another name stopRunningCopies ends, as the loop below expects all four copies
// gone. tallowin.exe.exe shares the prefix but is a different name and must survive.
TEST_F(ProcessesTest, EveryRunningCopyOfEachNameIsEndedAndOtherNamesKeepRunning) {
  const std::wstring lower = copyOfChild(L"one\\tallowin.exe");
  const std::wstring upper = copyOfChild(L"two\\TALLOWIN.EXE");
  const std::wstring accelerator = copyOfChild(L"three\\XunYou.exe");
  const std::wstring other = copyOfChild(L"four\\tallowin.exe.exe");
  const DWORD copies[] = {startWaiting(lower), startWaiting(upper), startWaiting(lower), startWaiting(accelerator)};
  const DWORD bystander = startWaiting(other);

  // Listed in the system's own order, every one of them.
  std::vector<DWORD> expected;
  for (const auto& entry : systemSnapshot()) {
    // Only the three tallowin copies, since findProcessesByName is asked for that name alone. The
    // XunYou copy stays out of this list.
    if (entry.first == copies[0] || entry.first == copies[1] || entry.first == copies[2]) expected.push_back(entry.first);
  }
  ASSERT_EQ(expected.size(), 3u);
  const std::vector<std::uint32_t> listed = installer::findProcessesByName("tallowin.exe");
  EXPECT_EQ(std::vector<DWORD>(listed.begin(), listed.end()), expected);

  // Each copy's status line goes to the window when one is loaded, and nowhere otherwise.
  installer::stopRunningCopies();
  for (DWORD id : copies) {
    ASSERT_EQ(WaitForSingleObject(handleOf(id), 30000), WAIT_OBJECT_0) << id;
    DWORD code = 1;
    GetExitCodeProcess(handleOf(id), &code);
    EXPECT_EQ(code, 0u) << id;
  }
  EXPECT_TRUE(running(bystander));
}

// The walk spells names in code page 936. é has a spelling there and comes back intact, while ő
// has none, so that name comes back empty rather than approximated.
TEST_F(ProcessesTest, TheWalkSpellsNamesInCodePage936AndLeavesUnspellableOnesEmpty) {
  const DWORD chinese = startWaiting(copyOfChild(L"加速器é.exe"));
  const DWORD unspellable = startWaiting(copyOfChild(L"tallowin\u0151.exe"));  // ő: no Chinese character
  const DWORD upper = startWaiting(copyOfChild(L"upper\\XUNYOU.EXE"));
  std::map<DWORD, Text> names;
  // Keyed by id, so later lookups do not depend on snapshot order.
  for (const platform::ProcessEntry& entry : platformSnapshot()) names[entry.processId] = entry.exeFile;
  ASSERT_EQ(names.count(chinese), 1u);
  ASSERT_EQ(names.count(unspellable), 1u);
  EXPECT_EQ(names[chinese], "加速器é.exe");
  EXPECT_EQ(names[upper], "XUNYOU.EXE");
  // Turned into "tallowin?.exe" or "tallowino.exe" it could meet a name the installer looks for.
  EXPECT_EQ(names[unspellable], "");

  // Every other entry whose name is plain ASCII carries that name unchanged.
  for (const auto& entry : systemSnapshot()) {
    // Only ids the platform walk also listed are checked. Widening each Text byte by byte gives
    // the original back only for ASCII, so non-ASCII names are skipped below.
    if (names.count(entry.first) == 0 || entry.first == unspellable) continue;
    std::wstring back(names[entry.first].begin(), names[entry.first].end());
    bool ascii = true;
    for (wchar_t c : entry.second) ascii = ascii && c < 0x80;
    if (ascii) {
      EXPECT_EQ(back, entry.second);
    }
  }
}

// Exit code 3 shows the code is passed through. 0xFFFFFFF0 is used as an id no process holds, so
// the open answers a null handle, compared as 0.
TEST_F(ProcessesTest, TerminationPassesTheExitCodeAndAMissingProcessCannotBeOpened) {
  const DWORD id = startWaiting(copyOfChild(L"xunyou.exe"));
  platform::ScopedHandle process(platform::openProcessForTermination(id));
  ASSERT_TRUE(process);
  EXPECT_TRUE(platform::terminateProcess(process.get(), 3));
  ASSERT_EQ(WaitForSingleObject(handleOf(id), 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(handleOf(id), &code);
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(platform::openProcessForTermination(0xFFFFFFF0u), 0u);
  EXPECT_EQ(platform::currentProcessId(), GetCurrentProcessId());
}

// What child_program wrote of its start: the show-window flag, the show command, its folder.
struct StartReport {
  int usesShowWindow = -1;
  int showCommand = -1;
  std::wstring directory;
};

// The report is UTF-16 text with a newline after each of three lines: the show-window flag, the
// show command and the current directory. The "<missing>" answer from readBytes is taken as an
// absent file. A last part without a newline is dropped, so a file of two terminated lines leaves
// the defaults.
StartReport readReport(const std::wstring& path) {
  const std::string bytes = readBytes(path);
  StartReport report;
  if (bytes == "<missing>") return report;
  // Dividing by sizeof(wchar_t) drops an odd trailing byte.
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  std::vector<std::wstring> lines;
  for (std::size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (lines.size() != 3) return report;
  report.usesShowWindow = std::stoi(lines[0]);
  report.showCommand = std::stoi(lines[1]);
  report.directory = lines[2];
  return report;
}

// Every case expects the show-window flag set, and without a mode the child must see
// SW_SHOWNORMAL. The child lives in a folder named with Chinese and accented characters, and its
// current directory must equal the test's own.
TEST_F(ProcessesTest, AStartedProgramGetsTheWindowModeAndTheCurrentDirectoryAndIsWaitedFor) {
  copyOfChild(L"程序é\\child.exe");
  const Text program = folder.text() + "程序é\\child.exe";
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  struct Case {
    std::optional<int> mode;
    int showCommand;
  };
  const Case cases[] = {
      {std::nullopt, SW_SHOWNORMAL},
      {platform::show::kHidden, SW_HIDE},
      {platform::show::kNormal, SW_SHOWNORMAL},
      {platform::show::kMinimised, SW_SHOWMINIMIZED},
      {platform::show::kMaximised, SW_SHOWMAXIMIZED},
      {platform::show::kNormalInactive, SW_SHOWNOACTIVATE},
      {platform::show::kMinimisedInactive, SW_SHOWMINNOACTIVE},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The narrow name passed to the child and the wide name read back are built from the same n,
    // giving 报告1.txt to 报告7.txt, one file per case.
    const std::string name = "报告" + std::to_string(++n) + ".txt";
    ASSERT_TRUE(platform::runProgram("\"" + program + "\" report \"" + folder.text() + name + "\"", true, c.mode));
    // Waited for: the report stands complete as soon as the call returns.
    const StartReport report = readReport(folder.wide() + L"报告" + std::to_wstring(n) + L".txt");
    EXPECT_EQ(report.usesShowWindow, 1) << n;
    EXPECT_EQ(report.showCommand, c.showCommand) << n;
    EXPECT_EQ(report.directory, current) << n;
  }
}

// The child is found by its exe name in the system snapshot and must still be running when the
// call has returned. It was not started through startWaiting, so TearDown does not know it, and
// the test ends and waits for it itself.
TEST_F(ProcessesTest, WithoutWaitingTheCallReturnsWhileTheProgramRuns) {
  const Text program = folder.text() + "stays.exe";
  copyOfChild(L"stays.exe");
  ASSERT_TRUE(platform::runProgram("\"" + program + "\" wait", false, std::nullopt));
  DWORD id = 0;
  for (const auto& entry : systemSnapshot()) {
    if (entry.second == L"stays.exe") id = entry.first;
  }
  ASSERT_NE(id, 0u);
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateProcess(process, 0);
  WaitForSingleObject(process, 30000);
  CloseHandle(process);
}

// An empty command line, a missing program, and a name that is not valid code page 936 all answer
// false.
TEST_F(ProcessesTest, WhatCannotBeStartedAnswersFalse) {
  EXPECT_FALSE(platform::runProgram("", true, std::nullopt));
  EXPECT_FALSE(platform::runProgram("\"" + folder.text() + "missing.exe\"", true, platform::show::kHidden));
  EXPECT_FALSE(platform::runProgram("\"" + folder.text() + "\x81.exe\" wait", false, std::nullopt));
}

}  // namespace
