// The form runtime's process side: start-up, exit routines and the way out.
#pragma once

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
// exit code -1, without the exit routines.
[[noreturn]] void runtimeFailure(const wchar_t* what);

// runtimeFailure for a fault of the program itself: a check of the standard library that failed
// (an index out of range, a length beyond the maximum) or a broken invariant.
[[noreturn]] void internalFailure();

}  // namespace platform::win32
