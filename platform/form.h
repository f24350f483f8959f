// The form runtime as the installer sees it: the main window loaded from its template, control
// properties by number, control events, the message loop, pauses that keep the window alive,
// message boxes, the folder dialog and the way out of the program.
//
// Everything here runs on the window's thread. Texts are code page 936 bytes (platform/text.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "platform/value.h"

namespace platform {

// A control of the main window, by its name in the window template (code page 936 bytes).
// The window itself is addressed by its own template name, for its caption.
using ControlName = const char*;

// Property numbers. 0 to 7 belong to the form runtime and act on every control; the others are
// per kind of control, so one number means different things on different kinds.
namespace prop {
inline constexpr int kLeft = 0;          // pixels from the parent's left edge
inline constexpr int kTop = 1;           // pixels from the parent's top edge
inline constexpr int kWidth = 2;
inline constexpr int kHeight = 3;
inline constexpr int kTag = 4;
inline constexpr int kVisible = 5;       // 1 shown, 0 hidden
inline constexpr int kDisabled = 6;      // 1 disabled
inline constexpr int kMousePointer = 7;
inline constexpr int kWindowCaption = 8;     // window: caption text
inline constexpr int kLabelText = 8;         // label: text
inline constexpr int kEditContent = 8;       // edit box: content
inline constexpr int kProgressPosition = 8;  // progress bar: position, held between 0 and the maximum
inline constexpr int kTimerPeriod = 8;       // timer: period in milliseconds, 0 stops it
inline constexpr int kFrameShown = 10;       // shape frame: 1 shown with its children, 0 hidden
inline constexpr int kCheckTicked = 10;      // check box: 1 ticked
inline constexpr int kRadioSelected = 10;    // radio button: 1 selected
inline constexpr int kProgressMaximum = 10;  // progress bar: maximum
inline constexpr int kPictureImage = 12;     // picture box: image bytes (PNG or ICO)
inline constexpr int kButtonDisabled = 15;   // button: 1 disabled, which silences its click event
}  // namespace prop

// Control event numbers as the kit fires them.
namespace event {
inline constexpr int kCreated = 0;     // window: created, before the message loop starts
inline constexpr int kClicked = 0;     // button, radio button: pressed and released over it
inline constexpr int kTick = 0;        // timer: once per period
inline constexpr int kLabelPressed = 4;  // label: left button went down on it
}  // namespace event

// One handler that the window template may bind to a control event, by the handler's name.
struct EventBinding {
  const char* handlerName;
  void (*handler)();
};

// Brings the form runtime up: the folder of the installer's own file as the current directory
// (programs that the installer starts inherit it), the window template ready to load. OLE comes
// up with the window (loadWindow).
void initialiseRuntime();

// Adds a routine to the exit routines unless it is there already. The exit routines run once,
// in the order of registration, when the program ends by either way out.
void registerExitRoutine(void (*routine)());

// Creates the window of the template with all its controls, binding each control event that the
// template names to the handler of that name in `handlers`, then fires the window's creation event
// and returns once its handler has run to its end and the window shows. The window is created
// centred on the screen. From its return on, OLE is up on this thread for the rest of the run
// (shell links, automation objects and the folder dialog rely on it); the creation handler runs
// before that and must not need it.
void loadWindow(const char* windowName, const std::vector<EventBinding>& handlers);

// Processes the thread's messages and dispatches the bound control events until the program has
// no window left; returns at once when no window exists. The window goes when the user closes it
// (its close button, Alt+F4 wherever the focus is, the system menu, the taskbar), except while one
// of the installer's handlers runs: a close that arrives then, in a pause that handles messages,
// does nothing, so that no handler is cut short. Minimising works at all times.
void runMessageLoop();

// Runs every exit routine once, then the runtime's own clean-up, and ends the process with
// `code` at once. Does not return.
[[noreturn]] void endProgram(int code);

// Reads one property of a control; the value of a property that the control does not have is 0.
Value readProperty(ControlName control, int property);
// Writes one property of a control; a text or bytes value is copied.
void writeProperty(ControlName control, int property, const Value& value);

// Message box flags, as the system numbers them, and the runtime's answers: the system's button
// number less one (OK 0, Cancel 1, Abort 2, Retry 3, Ignore 4, Yes 5, No 6).
namespace mb {
inline constexpr int kOk = 0;
inline constexpr int kYesNo = 4;
inline constexpr int kIconError = 16;
inline constexpr int kAnswerOk = 0;
inline constexpr int kAnswerYes = 5;
inline constexpr int kAnswerNo = 6;
}  // namespace mb

// A task-modal message box without owner window; blocks until the user closes it and answers the
// button pressed (see mb), or 0 when the box cannot be shown. Once it has closed, the program's
// window that was active is active again and the keyboard focus is back where it was.
int messageBox(const Text& text, int flags, const Text& title);

// A busy pause: returns once the millisecond tick count has passed its value at the call plus
// `milliseconds`, handling the thread's messages all the while as processEvents does. Returns at
// once for 0 or less.
void delayPumping(std::int32_t milliseconds);

// A sleeping pause: returns once the millisecond tick count has passed its value at the call plus
// `milliseconds`, handling the thread's messages as processEvents does whenever they arrive and
// asleep in between, so that it costs no processor time however long it lasts. Returns at once for
// 0 or less.
void sleepPumping(std::int32_t milliseconds);

// Handles the thread's pending messages one after the other until the queue is empty or the next
// message is the quit message, which stays queued so that the message loop still sees it.
void processEvents();

// The system folder dialog: `title` above the folder tree, an edit box, folders only, rooted at the
// desktop, owned by the active window, the program's other windows disabled while it is open;
// once it has closed, activation and keyboard focus are back where they were. Answers the chosen
// folder's file-system path in code page 936, or the empty text when the user cancels or picks an
// item without a file-system path, or one whose name code page 936 cannot spell.
Text browseForFolder(const Text& title);

}  // namespace platform
