// Ending the running copies of the application and of the accelerator before files are written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace installer {

// For "tallowin.exe", then "xunyou.exe": for every process of that executable name in one
// snapshot taken for that name, in the snapshot's order, writes its status line, ends it and
// waits 500 ms, whether or not it could be ended. The installer's own process is never ended,
// whatever it is named. A copy started after the name's snapshot is left running, so that one
// that something keeps starting again cannot hold the installer here. A name that no other
// process has costs nothing and writes nothing.
void stopRunningCopies();

// The id of the first process in the system's snapshot whose executable file is named `name`, or
// 0 when none is (or no snapshot can be taken). With `caseSensitive` true the names must be equal
// byte for byte; false or not given, the ASCII letters A to Z count as a to z (a double-byte
// character's second byte is never folded). Whole names only: no prefix, suffix or part matches.
std::uint32_t findProcessByName(const platform::Text& name, std::optional<bool> caseSensitive = std::nullopt);

// The ids of every process in one snapshot of the system whose executable file is named `name`,
// in the snapshot's order, matched as findProcessByName matches; none when no process is so named
// or no snapshot can be taken. The installer's own process is listed too when its name matches.
std::vector<std::uint32_t> findProcessesByName(const platform::Text& name,
                                               std::optional<bool> caseSensitive = std::nullopt);

// Ends the process with exit code 0; without an id, the installer's own. True when the system
// reports it terminated; false when it cannot be opened for termination or refuses.
bool endProcessById(std::optional<std::uint32_t> processId = std::nullopt);

// The installer's own process id.
std::uint32_t currentProcessId();

// The text with the ASCII letters A to Z turned into a to z, stepping over double-byte characters
// of code page 936 as units so that their second bytes stay as they are.
platform::Text lowerAscii(const platform::Text& text);

}  // namespace installer
