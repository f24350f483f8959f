// System services, each a pass-through to the system call that its declaration names.
#include "platform/system.h"

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <intrin.h>

#include "platform/win32/syslib.h"

namespace platform {

namespace {
HANDLE asHandle(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle fromHandle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<Handle>(h); }

Text withTrailingBackslash(Text path) {
  if (!path.empty() && !endsWithBackslash(path)) path += '\\';
  return path;
}

Text shellFolder(int csidl) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return Text();
  return withTrailingBackslash(path);
}
}  // namespace

Text specialFolder(int which) {
  switch (which) {
    case folder::kDesktop:
      return shellFolder(CSIDL_DESKTOPDIRECTORY);
    case folder::kStartMenu:
      return shellFolder(CSIDL_STARTMENU);
    case folder::kTemp: {
      char path[MAX_PATH + 1] = {};
      const DWORD n = GetTempPathA(sizeof path, path);
      if (n == 0 || n >= sizeof path) return Text();
      return withTrailingBackslash(path);
    }
    default:
      return Text();
  }
}

Text readEnvironmentVariable(const Text& name) {
  const DWORD needed = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (needed == 0) return Text();
  Text value(needed, '\0');
  const DWORD n = GetEnvironmentVariableA(name.c_str(), value.data(), needed);
  if (n == 0 || n >= needed) return Text();
  value.resize(n);
  return value;
}

std::uint32_t getTempPath(std::uint32_t bufferLength, char* buffer) { return GetTempPathA(bufferLength, buffer); }

bool makeSureDirectoryPathExists(const Text& path) {
  using Fn = BOOL(WINAPI*)(PCSTR);
  static const Fn makeSure = win32::systemFunction<Fn>(L"dbghelp.dll", "MakeSureDirectoryPathExists");
  return makeSure && makeSure(path.c_str()) != FALSE;
}

bool fileExists(const Text& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool writeFile(const Text& path, const Bytes& bytes) {
  if (path.empty()) return false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  ok = CloseHandle(file) && ok;
  return ok;
}

namespace {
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

bool runProgram(const Text& commandLine, bool wait, std::optional<int> windowMode) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = showCommand(windowMode);
  PROCESS_INFORMATION process{};
  Text line = commandLine;  // CreateProcessA may write into its command line
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  if (wait) {
    WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    WaitForInputIdle(process.hProcess, 1000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

namespace {
HKEY rootOf(int rootKey) {
  return rootKey == root::kLocalMachine ? HKEY_LOCAL_MACHINE
         : rootKey == root::kCurrentUser ? HKEY_CURRENT_USER
                                         : nullptr;
}

bool splitName(const Text& fullName, Text& key, Text& value) {
  const std::size_t cut = fullName.rfind('\\');
  if (cut == Text::npos) return false;
  key = fullName.substr(0, cut);
  value = fullName.substr(cut + 1);
  return true;
}

bool setValue(int rootKey, const Text& fullName, DWORD type, const BYTE* data, DWORD size) {
  Text key, value;
  HKEY base = rootOf(rootKey);
  if (!base || !splitName(fullName, key, value)) return false;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(base, key.c_str(), 0, KEY_WRITE, &opened) != ERROR_SUCCESS &&
      RegCreateKeyA(base, key.c_str(), &opened) != ERROR_SUCCESS) {
    return false;
  }
  const bool ok = RegSetValueExA(opened, value.c_str(), 0, type, data, size) == ERROR_SUCCESS;
  RegCloseKey(opened);
  return ok;
}
}  // namespace

Text readRegistryText(int rootKey, const Text& fullName, const Text& defaultValue) {
  Text key, value;
  HKEY base = rootOf(rootKey);
  if (!base || !splitName(fullName, key, value)) return defaultValue;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(base, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return defaultValue;
  DWORD type = 0, size = 0;
  Text result = defaultValue;
  if (RegQueryValueExA(opened, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    Text data(size + 1, '\0');
    DWORD got = size;
    if (RegQueryValueExA(opened, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) ==
        ERROR_SUCCESS) {
      data.resize(std::min<std::size_t>(got, data.size()));
      // Stored texts may or may not carry their terminating zero.
      const std::size_t zero = data.find('\0');
      if (zero != Text::npos) data.resize(zero);
      if (type == REG_EXPAND_SZ) {
        const DWORD needed = ExpandEnvironmentStringsA(data.c_str(), nullptr, 0);
        Text expanded(needed, '\0');
        if (needed && ExpandEnvironmentStringsA(data.c_str(), expanded.data(), needed)) {
          expanded.resize(expanded.find('\0') == Text::npos ? expanded.size() : expanded.find('\0'));
          data = expanded;
        }
      }
      result = data;
    }
  }
  RegCloseKey(opened);
  return result;
}

bool writeRegistryValue(int rootKey, const Text& fullName, const Text& text) {
  return setValue(rootKey, fullName, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1));
}

bool writeRegistryValue(int rootKey, const Text& fullName, std::uint32_t number) {
  const DWORD data = number;
  return setValue(rootKey, fullName, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void closeHandle(Handle handle) {
  if (handle) CloseHandle(asHandle(handle));
}

namespace {
bool fill(const PROCESSENTRY32& raw, ProcessEntry& entry) {
  entry.processId = raw.th32ProcessID;
  entry.exeFile.assign(raw.szExeFile, strnlen(raw.szExeFile, sizeof raw.szExeFile));
  return true;
}
}  // namespace

Handle createProcessSnapshot() { return fromHandle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)); }

bool firstProcess(Handle snapshot, ProcessEntry& entry) {
  PROCESSENTRY32 raw{};
  raw.dwSize = sizeof raw;
  return Process32First(asHandle(snapshot), &raw) && fill(raw, entry);
}

bool nextProcess(Handle snapshot, ProcessEntry& entry) {
  PROCESSENTRY32 raw{};
  raw.dwSize = sizeof raw;
  return Process32Next(asHandle(snapshot), &raw) && fill(raw, entry);
}

Handle openProcessForTermination(std::uint32_t processId) {
  return fromHandle(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
}

bool terminateProcess(Handle process, std::uint32_t exitCode) {
  return TerminateProcess(asHandle(process), exitCode) != FALSE;
}

std::uint32_t currentProcessId() { return GetCurrentProcessId(); }

Handle createWaitableTimer() { return fromHandle(CreateWaitableTimerA(nullptr, FALSE, nullptr)); }

bool setWaitableTimer(Handle timer, std::int64_t dueTime) {
  LARGE_INTEGER due;
  due.QuadPart = dueTime;
  return SetWaitableTimer(asHandle(timer), &due, 0, nullptr, nullptr, FALSE) != FALSE;
}

std::uint32_t waitForObjectOrInput(Handle handle, std::uint32_t wakeMask) {
  HANDLE h = asHandle(handle);
  return MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, wakeMask);
}

std::uint64_t readTimeStampCounter() { return __rdtsc(); }

}  // namespace platform
