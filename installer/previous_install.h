// Finding an earlier installation through its uninstall entry, and installing over it or removing
// it first, as the user answers.
#pragma once

#include "platform/text.h"

namespace installer {

// Reads the earlier installation's directory ("AppPath" of the uninstall entry). When there is
// one, asks "发现有旧版本": Yes makes it the install directory and the path box's content and marks
// the installation as an overwrite; No removes it (status line, removal, a 500 ms wait) and marks
// it as not an overwrite; any other answer changes nothing. No entry, an empty or non-text value:
// no question and no change.
void checkPreviousInstall();

// Removes the earlier installation's directory with a two-line script, "Speed.bat" in the temp
// folder, run hidden and waited for: it deletes the whole tree, then itself. Appends a backslash
// to `directory` unless it ends with one. Writes and runs nothing when the directory does not
// exist, when the removal is refused (see removal_safety.h: only an installation of ours, judged
// as the system will act on it), or when the script cannot be written. Reports nothing: a refused
// removal leaves the directory in place and the installation goes on.
void removePreviousInstall(platform::Text& directory);

// The removal script: the batch template with both placeholders filled in one pass, the directory
// (ending with a backslash) and the script's own path as they come, spelled already as the command
// interpreter is to read them (see RemovalNames).
platform::Text removalScript(const platform::Text& batchTemplate, const platform::Text& directory,
                             const platform::Text& scriptPath);

}  // namespace installer
