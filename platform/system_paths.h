// Paths as the system itself will act on them, in its own spelling (UTF-16).
//
// The removal of an earlier installation deletes a whole tree with administrator rights, and the
// directory it is given comes from the registry, where anything may stand. What decides is the
// directory that the command interpreter will reach, not the text as written: "..", short (8.3)
// names, links, a substituted drive and the code page that the interpreter reads its script in can
// each make the text name another place. These routines give the installer that place in the
// system's own UTF-16, so that it is judged whatever code page could or could not spell it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

namespace platform {

// A path as the system spells it.
using WidePath = std::u16string;

// The existing directory or file that the system reaches for `path`: GetFullPathNameW ("." and
// ".." applied, forward slashes read as backslashes, the trailing dots and blanks that the system
// drops from a name dropped, a relative path read against the current directory), then
// GetLongPathNameW (every short name spelled out, which also proves that every level exists).
// Answers it without a trailing backslash, but for a drive root ("C:\"). False when the text is
// not valid code page 936 or cannot be so resolved: a level that does not exist, an error.
bool resolveExistingPath(const Text& path, WidePath& resolved);

// Where an existing directory really lies, reached through every link, junction, substituted or
// mounted drive: GetFinalPathNameByHandleW of the directory opened for no access, in the DOS form
// without its "\\?\" prefix ("\\?\UNC\server\share" is answered as "\\server\share"), without a
// trailing backslash but for a drive root. False when it cannot be opened or so named.
bool finalPath(const WidePath& path, WidePath& final);

// True when `path` is of the form "X:\..." and GetDriveTypeW of "X:\" answers a drive of this
// machine's own (fixed, removable or a RAM disk); false for a network drive, a CD, a drive that
// is not there and every other form (shares, device paths).
bool onLocalDrive(const WidePath& path);

// The folders that the system names, each under every spelling by which the system reaches it (as
// named, with short names spelled out, and its final place), without trailing backslashes.
struct SystemFolders {
  std::vector<WidePath> windows;       // the Windows folder: nothing inside it is the installer's
  std::vector<WidePath> profileRoots;  // the folders that hold users' profiles: each folder directly
                                       // in one is a profile, whether or not the system lists it
  std::vector<WidePath> named;         // every other folder that the system names: the special
                                       // folders, both architectures' Program Files and Common
                                       // Files, the temp folder, every user's profile
};

// Reads the system's folders. False when a folder that every Windows names (the Windows, system,
// Program Files, Common Files, ProgramData, users', Public and current user's folders, the temp
// folder) or the list of users' profiles cannot be read: then nothing is known to lie clear of
// them. Folders that only some systems name are added when they can be read.
bool systemFolders(SystemFolders& folders);

// True when a file, not a directory, of that name exists.
bool isFile(const WidePath& path);

// The path in upper case as the file system compares names (LCMapStringEx, invariant locale), so
// that two spellings of one name compare equal.
WidePath upperCase(const WidePath& path);

// The code page in which the command interpreter reads a batch file: that of the console it is
// given, the system's OEM code page (GetOEMCP): 936 on a Chinese system, 437 on an American one.
std::uint32_t consoleCodePage();

// The path in `codePage`, spelled exactly: false when that code page cannot spell every character
// so that it reads back as the same one (no best-fit stand-in, no '?').
bool spellInCodePage(const WidePath& path, std::uint32_t codePage, Text& spelled);

// GetShortPathNameW: the existing path with each name that has a short (8.3) form given in that
// form. False when the path does not exist or the system fails; names without a short form stay
// long.
bool shortPath(const WidePath& path, WidePath& shortForm);

}  // namespace platform
