// Testing, creating and finding directories on the install road.
#pragma once

#include "platform/text.h"

namespace installer {

// True when a directory or a file of that name exists. One trailing backslash is taken off first,
// since the system's search finds nothing for a path that ends with one; a path that ends with
// two finds nothing.
bool directoryExists(const platform::Text& path);

// The temp folder as the system gives it, ending with a backslash; the empty text when the system
// gives none (or one longer than 254 bytes), so that the caller can write nothing rather than a
// file relative to the current directory.
platform::Text tempDirectory();

// Appends a backslash to `path` unless it ends with one, then creates every directory it names
// that is missing. True when all of them exist at the end; levels made before a failing one stay,
// and `path` keeps its backslash either way.
bool ensureDirectory(platform::Text& path);

}  // namespace installer
