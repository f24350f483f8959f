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
}  // namespace

ModalScope::ModalScope(Others others) : active_(GetActiveWindow()), focus_(GetFocus()) {
  if (!active_ && FormWindow::current()) active_ = FormWindow::current()->hwnd();
  owner_ = active_ ? GetAncestor(active_, GA_ROOTOWNER) : nullptr;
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
  if (!takesInput(active_)) return;
  SetForegroundWindow(active_);
  SetActiveWindow(active_);
  const bool focusStands = takesInput(focus_) && GetAncestor(focus_, GA_ROOT) == active_;
  SetFocus(focusStands ? focus_ : active_);
}

}  // namespace platform::win32
