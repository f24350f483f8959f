// The two ways in which makeSureDirectoryPathExists creates the levels of a path, open to tests so
// that one table of cases holds both to the same contract.
//
// The contract: every directory named in the path up to its last backslash is created when it is
// missing (what follows the last backslash counts as a file name); the drive ("C:") or the share
// ("\\server\share") at its start is taken as given. True when every level exists as a directory
// at the end, also when there is no level at all.
#pragma once

#include <string>

namespace platform::win32 {

// dbghelp's MakeSureDirectoryPathExists takes the path only in the system's ANSI code page. True
// and `ansi` set when that code page spells the path exactly and every backslash byte of the
// spelling is a backslash of the path (in a double-byte code page a character's second byte may
// be 0x5C, which dbghelp would cut at), and the spelling fits dbghelp's MAX_PATH buffer.
bool ansiSpellsPathExactly(const std::wstring& path, std::string& ansi);

// dbghelp's MakeSureDirectoryPathExists from the system folder, given the path's ANSI spelling;
// false when dbghelp cannot be loaded.
bool makeDirectoryLevelsAnsi(const std::string& ansi);

// The same contract through CreateDirectoryW, for the paths that the ANSI code page cannot spell.
bool makeDirectoryLevelsWide(const std::wstring& path);

}  // namespace platform::win32
