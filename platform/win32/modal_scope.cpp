#include "platform/win32/modal_scope.h"

#include "platform/win32/form_window.h"

namespace platform::win32 {

namespace {
struct Collected {
  HWND owner;
  std::vector<HWND>* windows;
};

BOOL CALLBACK collectEnabledWindow(HWND hwnd, LPARAM p) {
  auto* c = reinterpret_cast<Collected*>(p);
  if (hwnd != c->owner && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) c->windows->push_back(hwnd);
  return TRUE;
}

bool takesInput(HWND hwnd) { return hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

HWND mainWindow() { return FormWindow::current() ? FormWindow::current()->hwnd() : nullptr; }
}  // namespace

ModalScope::ModalScope(Others others) : active_(GetActiveWindow()), focus_(GetFocus()) {
  owner_ = active_ ? GetAncestor(active_, GA_ROOTOWNER) : mainWindow();
  if (others == Others::kDisabled) {
    Collected collected{owner_, &disabled_};
    EnumThreadWindows(GetCurrentThreadId(), &collectEnabledWindow, reinterpret_cast<LPARAM>(&collected));
    for (HWND hwnd : disabled_) EnableWindow(hwnd, FALSE);
  }
}

ModalScope::~ModalScope() {
  // Enabled first: a disabled window can be neither activated nor focused.
  for (HWND hwnd : disabled_) {
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  }
  // The window that was active may have gone or been hidden meanwhile (an edit box of a page
  // that a handler hid): the main window stands in for it.
  const HWND active = takesInput(active_) ? active_ : mainWindow();
  if (!takesInput(active)) return;
  SetForegroundWindow(active);
  // Should the system refuse the foreground, the window is still the thread's active one.
  SetActiveWindow(active);
  const bool focusStands = takesInput(focus_) && GetAncestor(focus_, GA_ROOT) == active;
  SetFocus(focusStands ? focus_ : active);
}

}  // namespace platform::win32
