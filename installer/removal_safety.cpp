#include "installer/removal_safety.h"

#include "installer/paths.h"
#include "platform/system.h"

namespace installer {

using platform::Text;

namespace {

bool isRemovableAsSpelled(const Text& directory) {
  NormalisedPath path;
  if (!normalisePath(directory, path) || path.folders.empty()) return false;
  static constexpr int kProtected[] = {
      platform::folder::kWindows,  platform::folder::kSystem,      platform::folder::kProgramFiles,
      platform::folder::kProgramFilesX86, platform::folder::kProgramData, platform::folder::kProfiles,
      platform::folder::kProfile,  platform::folder::kDesktop,     platform::folder::kDocuments,
      platform::folder::kStartMenu, platform::folder::kTemp,
  };
  for (int which : kProtected) {
    NormalisedPath special;
    if (!normalisePath(platform::specialFolder(which), special) || special.root != path.root) continue;
    // The directory is that folder, or lies above it, when its folders begin the folder's.
    if (path.folders.size() > special.folders.size()) continue;
    bool above = true;
    for (std::size_t i = 0; i < path.folders.size() && above; ++i) above = path.folders[i] == special.folders[i];
    if (above) return false;
  }
  return true;
}

}  // namespace

bool isRemovableDirectory(const Text& directory) {
  // "C:\PROGRA~1" is the Program Files folder under its short name: both spellings must pass.
  return isRemovableAsSpelled(directory) && isRemovableAsSpelled(platform::longPathName(directory));
}

}  // namespace installer
