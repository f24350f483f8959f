// Which directories the removal of an earlier installation may delete. The removal deletes a
// whole tree with administrator rights, and its directory comes from the registry, where a user
// may once have typed a drive root or a damaged entry may hold anything: before a single byte of
// the removal script is written, the directory must be an ordinary folder of its own.
#pragma once

#include "platform/text.h"

namespace installer {

// True only for a directory that may be removed as a whole: a normalisable absolute path that is
// neither a drive or share root, nor one of the system's special folders (the Windows and system
// folders, both Program Files folders, ProgramData, the users' root, the current user's profile,
// desktop, documents and Start Menu, the temp folder), nor a folder above one of them; judged both
// as spelled and with its short (8.3) names spelled out.
bool isRemovableDirectory(const platform::Text& directory);

}  // namespace installer
