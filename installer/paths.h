// Paths as the system will read them, for the install road's checks of directories that come
// from the user or the registry.
#pragma once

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

// True for a path that normalisePath takes: one that names the same place whatever folder is
// current.
bool isAbsolutePath(const platform::Text& path);

}  // namespace installer
