// The install state: the only state of the installer that outlives one event handler. Read and
// written on the window's thread only, by handlers that run one at a time.
#pragma once

#include "platform/text.h"

namespace installer {

using platform::Text;

// The directory into which the application is installed. Empty before window creation; then the
// Program Files folder and "\Tallowin"; later the browsed folder, an earlier installation's
// directory, or what stands in the path box when installing starts.
extern Text installDir;
// The temporary copy of the payload: the temp folder, 16 random letters and ".zip". Set once at
// window creation; empty when the system gives no temp folder, or one that is not an absolute
// path, so that writing the copy fails rather than land in the root of the current drive.
extern Text packagePath;
// The uninstall entry's key under HKEY_LOCAL_MACHINE, ending with a backslash, so that a value's
// full name is this path followed by the value's name. Set once at window creation.
extern Text uninstallKeyPath;
// True after the user chose to install over an earlier installation; keeps "InstallDate" out of
// the uninstall entry then.
extern bool overwriteChosen;

// The exit routine: releases the three texts of the install state when the program ends.
void releaseGlobals();

}  // namespace installer
