// The form runtime's process side: start-up, exit routines and the way out.
#pragma once

namespace platform::win32 {

// Runs the exit routines once, in the order of registration, then the runtime's clean-up.
// Safe to call more than once: later calls do nothing.
void runExitRoutinesAndCleanUp();

// Adds a clean-up step of the runtime's own, run after the exit routines (last added, first run).
void addCleanUp(void (*step)());

// From here on, memory that cannot be allocated, and any other failure that would end the program
// abruptly, ends it through runtimeFailure instead: the runtime's own box, then exit code -1.
// Call first thing at process start.
void guardAgainstRuntimeFailures();

// Reports a failure inside the runtime itself in its own message box and ends the process with
// exit code -1, without the exit routines.
[[noreturn]] void runtimeFailure(const wchar_t* what);

}  // namespace platform::win32
