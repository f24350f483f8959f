// Which directories the removal of an earlier installation may delete. The removal deletes a
// whole tree with administrator rights, and its directory comes from the registry, where a user
// may once have typed a drive root or a damaged entry may hold anything: before a single byte of
// the removal script is written, the directory must be an ordinary folder of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

namespace installer {

// A path as the system will read it: its root (a drive "c:" or a share "\\server\share", lower
// case) and its folders below the root, lower-cased (ASCII letters only, double-byte characters
// stepped over), with "." gone, ".." applied, repeated and trailing backslashes and forward
// slashes read as the system reads them, and the trailing dots and blanks that the system drops
// from a folder's name dropped.
struct NormalisedPath {
  platform::Text root;
  std::vector<platform::Text> folders;
};

// False when the text is not an absolute path with a drive letter or a path below "\\server\share"
// (a relative path, one rooted on the current drive, one relative to a drive's current folder, a
// device path), or holds a character that the system forbids in a path (control characters, a
// double quote, < > | * ?, a colon other than the drive's).
bool normalisePath(const platform::Text& path, NormalisedPath& out);

// True only for a directory that may be removed as a whole: a normalisable absolute path that is
// neither a drive or share root, nor one of the system's special folders (the Windows and system
// folders, both Program Files folders, ProgramData, the users' root, the current user's profile,
// desktop, documents and Start Menu, the temp folder), nor a folder above one of them.
bool isRemovableDirectory(const platform::Text& directory);

}  // namespace installer
