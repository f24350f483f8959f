// Registering the installed application in Windows' list of installed programs.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace installer {

// Writes the application's uninstall entry under HKEY_LOCAL_MACHINE (uninstallKeyPath), one value
// per call, in this order: DisplayIcon, DisplayName, AppPath, UninstallString, DisplayVersion,
// Publisher, URLInfoAbout, HelpLink, URLUpdateInfo, EstimatedSize (KiB), InstallDate (only when
// no earlier installation was overwritten, so that the earlier date stays), MajorVersion and
// MinorVersion. `version` has its parts separated by "." ("4.0.5.5"); `directory` is the install
// directory with or without its trailing backslash. A value that cannot be written is skipped.
void registerUninstallEntry(const platform::Text& version, const platform::Text& directory);

// The directory's size in bytes as the scripting runtime's folder object answers it: -1 when the
// scripting runtime cannot be had, 0 when the folder or its size cannot be read.
std::int64_t folderSizeBytes(const platform::Text& directory);

// A real number as the registry's 32-bit number takes it: truncated toward zero, its low 32 bits.
std::uint32_t registryNumber(double value);

}  // namespace installer
