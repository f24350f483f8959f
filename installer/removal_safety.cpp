#include "installer/removal_safety.h"

#include <vector>

#include "installer/paths.h"

namespace installer {

using platform::Text;
using platform::WidePath;

namespace {

bool isDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Appends the backslash-separated names of `path` from `from` on, leaving out empty ones.
void appendNames(const WidePath& path, std::size_t from, std::vector<WidePath>& names) {
  WidePath name;
  for (std::size_t i = from; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == u'\\') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += path[i];
    }
  }
}

// The levels of a "X:\..." path, upper-cased as the file system compares names, its drive first;
// false for any other form.
bool driveFolders(const WidePath& path, std::vector<WidePath>& levels) {
  levels.clear();
  if (path.size() < 3 || !isDriveLetter(path[0]) || path[1] != u':' || path[2] != u'\\') return false;
  const WidePath upper = platform::upperCase(path);
  levels.push_back(upper.substr(0, 2));
  appendNames(upper, 3, levels);
  return true;
}

// The levels of a system folder's path, upper-cased: a drive path's as above, any other form
// (a share, a device path) as its backslash-separated names, which no drive path begins with.
std::vector<WidePath> levelsOf(const WidePath& path) {
  std::vector<WidePath> levels;
  if (!driveFolders(path, levels)) appendNames(platform::upperCase(path), 0, levels);
  return levels;
}

// True when `inner` is `outer` or lies inside it.
bool within(const std::vector<WidePath>& inner, const std::vector<WidePath>& outer) {
  if (outer.empty() || inner.size() < outer.size()) return false;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    if (inner[i] != outer[i]) return false;
  }
  return true;
}

// A character that could end the script's quotes or its line, or that no folder name holds.
bool unsafeInScript(const WidePath& path) {
  for (char16_t c : path) {
    if (c < 0x20 || c == u'"' || c == u'<' || c == u'>' || c == u'|' || c == u'*' || c == u'?') return true;
  }
  return false;
}

// One spelling of the directory, as the system reaches it: clear of every system folder.
bool clearOfSystemFolders(const WidePath& path, const platform::SystemFolders& system) {
  std::vector<WidePath> levels;
  // Below a local drive's root: never a share, a device path or a whole drive.
  if (!driveFolders(path, levels) || levels.size() < 2 || !platform::onLocalDrive(path)) return false;
  for (const WidePath& windows : system.windows) {
    const std::vector<WidePath> folder = levelsOf(windows);
    if (within(levels, folder) || within(folder, levels)) return false;
  }
  for (const WidePath& root : system.profileRoots) {
    const std::vector<WidePath> folder = levelsOf(root);
    if (within(folder, levels)) return false;
    // A folder directly in the users' folder is someone's profile, listed or not.
    if (levels.size() == folder.size() + 1 && within(levels, folder)) return false;
  }
  for (const WidePath& named : system.named) {
    if (within(levelsOf(named), levels)) return false;
  }
  return true;
}

bool holdsOurProgram(const WidePath& directory) {
  return platform::isFile(directory + u"\\tallowin.exe") || platform::isFile(directory + u"\\uninstall.exe");
}

// A path in an existing folder as the script names it: the folder in its own spelling, or in its
// short form when the console's code page cannot spell that, followed by `rest`.
bool spellForConsole(const WidePath& folder, const WidePath& rest, std::uint32_t codePage, Text& spelled) {
  if (scriptSpelling(folder + rest, codePage, spelled)) return true;
  WidePath shortForm;
  return platform::shortPath(folder, shortForm) && scriptSpelling(shortForm + rest, codePage, spelled);
}

// What follows a resolved folder to name something in it: a drive root has its backslash already.
WidePath inside(const WidePath& folder, const WidePath& name) {
  return (!folder.empty() && folder.back() == u'\\' ? WidePath() : WidePath(u"\\")) + name;
}

}  // namespace

bool scriptSpelling(const WidePath& path, std::uint32_t codePage, Text& spelled) {
  WidePath doubled;
  for (char16_t c : path) {
    doubled += c;
    if (c == u'%') doubled += c;
  }
  return platform::spellInCodePage(doubled, codePage, spelled);
}

bool judgeRemoval(const Text& directory, const Text& tempFolder, RemovalNames& names) {
  names = RemovalNames{};
  // A relative path would be read against whatever folder is current.
  if (!isAbsolutePath(directory) || !isAbsolutePath(tempFolder)) return false;

  WidePath resolved, final;
  if (!platform::resolveExistingPath(directory, resolved) || !platform::finalPath(resolved, final)) return false;
  if (unsafeInScript(resolved)) return false;
  platform::SystemFolders system;
  if (!platform::systemFolders(system)) return false;
  if (!clearOfSystemFolders(resolved, system) || !clearOfSystemFolders(final, system)) return false;
  if (!holdsOurProgram(resolved)) return false;

  WidePath temp;
  if (!platform::resolveExistingPath(tempFolder, temp) || unsafeInScript(temp)) return false;
  const std::uint32_t codePage = platform::consoleCodePage();
  // The temp folder's short form, not the script's: the script does not exist yet.
  return spellForConsole(resolved, u"\\", codePage, names.directory) &&
         spellForConsole(temp, inside(temp, u"Speed.bat"), codePage, names.scriptPath);
}

}  // namespace installer
