// What the installer knows of the product it installs.
#pragma once

namespace installer {

// The version that the installer shows and registers.
inline constexpr const char* kVersion = "4.0.5.5";
// The uninstall entry's key under HKEY_LOCAL_MACHINE.
inline constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVtallowin";
// The product folder appended to the chosen directory.
inline constexpr const char* kProductFolder = "Tallowin";

}  // namespace installer
