// Processes: the snapshot walk, ending a process, and starting a command line, with every name
// crossing between code page 936 and the system's wide functions.
#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/win32/encoding.h"
#include "platform/win32/handles.h"

namespace platform {

namespace {

bool fill(const PROCESSENTRY32W& raw, ProcessEntry& entry) {
  entry.processId = raw.th32ProcessID;
  const std::wstring name(raw.szExeFile, wcsnlen(raw.szExeFile, MAX_PATH));
  // A name that code page 936 cannot spell must match nothing, so it is no name at all: turned
  // into '?'s, "tallow?n.exe" could meet a name the installer looks for.
  if (!win32::text936FromWideExact(name, entry.exeFile)) entry.exeFile.clear();
  return true;
}

WORD showCommand(std::optional<int> windowMode) {
  switch (windowMode.value_or(show::kNormal)) {
    case show::kHidden: return SW_HIDE;
    case show::kMinimised: return SW_SHOWMINIMIZED;
    case show::kMaximised: return SW_SHOWMAXIMIZED;
    case show::kNormalInactive: return SW_SHOWNOACTIVATE;
    case show::kMinimisedInactive: return SW_SHOWMINNOACTIVE;
    default: return SW_SHOWNORMAL;
  }
}

}  // namespace

Handle createProcessSnapshot() { return win32::fromHandle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)); }

bool firstProcess(Handle snapshot, ProcessEntry& entry) {
  PROCESSENTRY32W raw{};
  raw.dwSize = sizeof raw;
  return Process32FirstW(win32::asHandle(snapshot), &raw) && fill(raw, entry);
}

bool nextProcess(Handle snapshot, ProcessEntry& entry) {
  PROCESSENTRY32W raw{};
  raw.dwSize = sizeof raw;
  return Process32NextW(win32::asHandle(snapshot), &raw) && fill(raw, entry);
}

Handle openProcessForTermination(std::uint32_t processId) {
  return win32::fromHandle(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
}

bool terminateProcess(Handle process, std::uint32_t exitCode) {
  return TerminateProcess(win32::asHandle(process), exitCode) != FALSE;
}

std::uint32_t currentProcessId() { return GetCurrentProcessId(); }

bool runProgram(const Text& commandLine, bool wait, std::optional<int> windowMode) {
  std::wstring wide;
  if (commandLine.empty() || !win32::wideFrom936Exact(commandLine, wide)) return false;
  // CreateProcessW may write into its command line, so it gets a copy of its own.
  std::vector<wchar_t> line(wide.begin(), wide.end());
  line.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = showCommand(windowMode);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  if (wait) {
    // Blocks the window's thread on purpose: the caller goes on only once the program is done.
    WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    WaitForInputIdle(process.hProcess, 1000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace platform
