// Ending the running copies of the application and of the accelerator before files are written.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace installer {

// For "tallowin.exe", then "xunyou.exe": when a process of that executable name runs (the first
// one listed), writes its status line, ends it and waits 500 ms, whether or not it could be
// ended. A name that no process has costs nothing and writes nothing.
void stopRunningCopies();

// The id of the first process in the system's snapshot whose executable file is named `name`, or
// 0 when none is (or no snapshot can be taken). With `caseSensitive` true the names must be equal
// byte for byte; false or not given, the ASCII letters A to Z count as a to z (a double-byte
// character's second byte is never folded). Whole names only: no prefix, suffix or part matches.
std::uint32_t findProcessByName(const platform::Text& name, std::optional<bool> caseSensitive = std::nullopt);

// Ends the process with exit code 0; without an id, the installer's own. True when the system
// reports it terminated; false when it cannot be opened for termination or refuses.
bool endProcessById(std::optional<std::uint32_t> processId = std::nullopt);

// The installer's own process id.
std::uint32_t currentProcessId();

// The text with the ASCII letters A to Z turned into a to z, stepping over double-byte characters
// of code page 936 as units so that their second bytes stay as they are.
platform::Text lowerAscii(const platform::Text& text);

}  // namespace installer
