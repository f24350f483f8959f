// One modal window that the runtime shows (a message box, the folder dialog), bracketed so that
// the installer gets its window and its keyboard focus back when the modal window is gone.
#pragma once

#include <windows.h>

#include <vector>

namespace platform::win32 {

// Remembers, when made, which of the thread's windows is active and which has the keyboard focus;
// when it goes, it activates that window again (the installer's main window when none was active,
// or when that one is gone or hidden meanwhile) and gives the focus back to the window that had
// it, if that window still stands and takes input, else to the active one. The system does not:
// once a task-modal box without owner closes it activates whatever window it likes, often another
// program's, and the installer falls behind it with nothing focused.
class ModalScope {
 public:
  // Which of the thread's other windows the scope disables while it lasts.
  enum class Others {
    kAsTheSystemDoes,  // none: a task-modal box disables them itself
    kDisabled,         // every shown, enabled top-level window but the owner
  };

  explicit ModalScope(Others others);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

  // The owner for a modal dialog: the top-level window that owns the active one (an edit box's
  // window is a piece of the main window), the main window when none is active, or nullptr.
  HWND owner() const { return owner_; }

 private:
  HWND active_ = nullptr;
  HWND focus_ = nullptr;
  HWND owner_ = nullptr;
  std::vector<HWND> disabled_;
};

}  // namespace platform::win32
