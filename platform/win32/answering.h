// Long work on the window's thread (the payload copy written out, the payload extracted) lets
// the window answer between its steps, as the installer's pauses do: the window paints what the
// installer last wrote into it, and Windows, which marks a window that has not answered for five
// seconds as not responding and offers the user to end the program mid-installation, never finds
// it silent. Like every pause it may run the window's handlers; a close that arrives meanwhile
// stays refused while one of the installer's handlers runs (platform/form.h).
#pragma once

#include <windows.h>

namespace platform::win32 {

class LetWindowAnswer {
 public:
  // How much work may pass between two answers, in milliseconds: well under the 200 ms within
  // which a window feels alive, with room for the handling itself.
  static constexpr DWORD kIntervalMs = 50;

  // Handles the thread's pending messages at once, so that what was written into the window
  // just before the work, a status line among it, is painted before the work begins; or, with
  // `answerNow` false, only starts counting (work that is mostly short, for which a first
  // answer would come before it is needed).
  explicit LetWindowAnswer(bool answerNow = true);

  // Between two steps of the work: handles the pending messages again once kIntervalMs have
  // passed since it last did; otherwise costs one reading of the tick count.
  void operator()();

 private:
  DWORD last_ = 0;
};

}  // namespace platform::win32
