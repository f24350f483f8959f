#include "platform/win32/runtime.h"

#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/form.h"

namespace platform::win32 {

namespace {
std::vector<void (*)()>& exitRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}
std::vector<void (*)()>& cleanUps() {
  static std::vector<void (*)()> steps;
  return steps;
}
bool ended = false;
bool oleUp = false;
}  // namespace

void addCleanUp(void (*step)()) { cleanUps().push_back(step); }

void runExitRoutinesAndCleanUp() {
  if (ended) return;
  ended = true;
  for (auto routine : exitRoutines()) routine();
  auto& steps = cleanUps();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
  // OLE goes last: the exit routines and the clean-up may still release objects.
  if (oleUp) OleUninitialize();
  oleUp = false;
}

void runtimeFailure(const wchar_t* what) {
  std::wstring text = L"安装程序无法继续：";
  text += what;
  MessageBoxW(nullptr, text.c_str(), L"Tallowin 安装", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace platform::win32

namespace platform {

void initialiseRuntime() {
  // OLE on this thread for the rest of the run: shell links and automation objects rely on it.
  win32::oleUp = SUCCEEDED(OleInitialize(nullptr));
  // The installer's own folder becomes the current directory, which the programs it starts inherit.
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  if (n > 0 && n < std::size(path)) {
    std::wstring folder(path, n);
    const std::size_t cut = folder.find_last_of(L'\\');
    if (cut != std::wstring::npos) {
      folder.resize(cut == 2 && folder[1] == L':' ? cut + 1 : cut);  // "C:" alone would mean C:'s current dir
      SetCurrentDirectoryW(folder.c_str());
    }
  }
}

void registerExitRoutine(void (*routine)()) {
  auto& routines = win32::exitRoutines();
  if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

void endProgram(int code) {
  win32::runExitRoutinesAndCleanUp();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform
