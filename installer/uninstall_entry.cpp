#include "installer/uninstall_entry.h"

#include <cmath>
#include <vector>

#include "installer/install_state.h"
#include "installer/settings.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/value.h"

namespace installer {

using platform::Text;

namespace {

// The directory and a file in it, with exactly one backslash between them.
Text inDirectory(const Text& directory, const char* file) {
  return directory + (platform::endsWithBackslash(directory) ? "" : "\\") + file;
}

void write(const char* valueName, const Text& text) {
  platform::writeRegistryValue(platform::root::kLocalMachine, uninstallKeyPath + valueName, text);
}

void write(const char* valueName, std::uint32_t number) {
  platform::writeRegistryValue(platform::root::kLocalMachine, uninstallKeyPath + valueName, number);
}

// A whole number of the range that a 64-bit integer holds, truncated toward zero; what lies
// outside it (or is not a number) is held at the nearest end, 0 for not a number.
std::int64_t truncated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::uint32_t registryNumber(double value) { return static_cast<std::uint32_t>(truncated(value)); }

void registerUninstallEntry(const Text& version, const Text& directory) {
  const std::vector<Text> parts = platform::splitText(version, ".", 3);
  write("DisplayIcon", inDirectory(directory, "tallowin.exe,-0"));
  write("DisplayName", Text("Tallowin"));
  write("AppPath", directory);
  write("UninstallString", "\"" + inDirectory(directory, "uninstall.exe") + "\"");
  write("DisplayVersion", version);
  write("Publisher", Text("Corvane网络工作室"));
  write("URLInfoAbout", Text(forumAddress));
  write("HelpLink", Text(forumAddress));
  write("URLUpdateInfo", Text(updatePageAddress));
  // Without a size, -1 / 1024 lies just below zero and is stored as 0.
  write("EstimatedSize", registryNumber(static_cast<double>(folderSizeBytes(directory)) / 1024.0));
  if (!overwriteChosen) write("InstallDate", platform::timeToText(platform::currentTime(), 1));
  // A version of fewer than two parts gives 0 for what it lacks.
  write("MajorVersion", static_cast<std::uint32_t>(platform::textToInt(parts.size() > 0 ? parts[0] : Text())));
  write("MinorVersion", static_cast<std::uint32_t>(platform::textToInt(parts.size() > 1 ? parts[1] : Text())));
}

std::int64_t folderSizeBytes(const Text& directory) {
  // The runtime keeps COM initialised on this thread for the whole run, so this pair only adds and
  // takes away a reference, and the objects may still be released after it (when they go).
  platform::coInitialize();
  const platform::ComRef scripting = platform::createComObject("scripting.FileSystemObject");
  if (!scripting) {
    platform::coUninitialize();
    return -1;
  }
  const platform::ComRef folder = platform::callComMethod(scripting, "GetFolder", directory);
  const std::int64_t size = truncated(platform::readComProperty(folder, "Size"));
  platform::coUninitialize();
  return size;
}

}  // namespace installer
