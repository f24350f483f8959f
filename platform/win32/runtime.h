// The form runtime's process side: start-up, exit routines and the way out.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Runs the exit routines once, in the order of registration, then the runtime's clean-up.
// Safe to call more than once: later calls do nothing.
void runExitRoutinesAndCleanUp();

// OLE on this thread for the rest of the run (shell links, automation objects and the folder
// dialog rely on it), undone by the clean-up at the end. Called once the main window shows: under
// Wine it costs the start some 25 ms that the window's first picture does not need. Later calls
// do nothing.
void initialiseOle();

// Adds a clean-up step of the runtime's own, run after the exit routines (last added, first run).
void addCleanUp(void (*step)());

// From here on, abort() (where a check of the standard library ends without exceptions) ends the
// program through runtimeFailure instead: the runtime's own box, then exit code -1. Call first
// thing at process start. Two other abrupt ends take the same way at any time: memory that cannot
// be allocated (the global operator new of this runtime never throws), and in the installer's
// program std::terminate (no_exceptions.cpp defines its default handler).
void guardAgainstRuntimeFailures();

// Reports a failure inside the runtime itself in its own message box and ends the process with
// exit code -1, without the exit routines. It stops the installer at once, from whichever thread
// it comes: the first failure alone shows its box (a failure on another thread meanwhile waits for
// the end; a second one on the same thread ends the process at once); the window is disabled under
// the box, and no installer handler, timer or drawing runs from then on (see runtimeHalted).
[[noreturn]] void runtimeFailure(const wchar_t* what);

// The window that a runtime failure disables and stops: the main window, set once it exists and
// cleared as it goes (nullptr).
void setFailureWindow(HWND window);

// Where the runtime is about to run an installer handler or draw. False while the runtime runs.
// Once a failure has begun: true on the failing thread, whose box is up, so that the caller does
// nothing; on any other thread it never returns, since the failing thread ends the process.
bool runtimeHalted();

// A window procedure's answer once a failure has begun (see runtimeHalted): the window's thread
// disables its windows and halts when the failure's notice arrives; nothing else the window gets
// runs a handler, a timer or a drawing, and a request to close it is refused.
LRESULT stoppedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// True once a failure has begun, on any thread.
bool runtimeStopped();

// runtimeFailure for a fault of the program itself: a check of the standard library that failed
// (an index out of range, a length beyond the maximum) or a broken invariant.
[[noreturn]] void internalFailure();

}  // namespace platform::win32
