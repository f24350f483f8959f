#include "installer/startup.h"

#include "installer/controls.h"
#include "installer/install_state.h"
#include "installer/paths.h"
#include "installer/product.h"
#include "installer/random_letters.h"
#include "platform/services.h"
#include "platform/system.h"

namespace installer {

using namespace platform;

namespace {

// The hook that runs before the window loads; the installer needs nothing there.
void startupHook() {}

// Where the three pages lie once the window is up: one field, so whichever is shown fills it.
constexpr int kPageLeft = 75;
constexpr int kPageTop = 121;

}  // namespace

int programStart() {
  initialiseRuntime();
  registerExitRoutine(&releaseGlobals);
  startupHook();
  loadWindow(主窗口, eventHandlers());
  runMessageLoop();
  return 0;
}

void layoutPages() {
  for (ControlName page : {页面2, 页面1, 页面3}) writeProperty(page, prop::kLeft, kPageLeft);
  for (ControlName page : {页面2, 页面1, 页面3}) writeProperty(page, prop::kTop, kPageTop);
  writeProperty(图标图片, prop::kPictureImage, embeddedRecord("ICON"));
  writeProperty(标签EX4, prop::kLabelText, kVersion);
  writeProperty(页面1, prop::kFrameShown, 1);
  writeProperty(主窗口, prop::kWindowCaption, readProperty(程序名, prop::kLabelText).toText());
}

void onWindowCreated() {
  layoutPages();
  uninstallKeyPath = Text(kUninstallKey) + "\\";
  // Exactly one backslash between folder and name. Without a temp folder (none, or a text that
  // names no place of its own) there is no payload path: the release then fails with its box
  // rather than write the copy into the root of the current drive.
  Text temp = specialFolder(folder::kTemp);
  if (isAbsolutePath(temp)) {
    if (!endsWithBackslash(temp)) temp += '\\';
    packagePath = temp + randomLetters(16, kMixedCase) + ".zip";
  }
  // ProgramFiles carries no trailing backslash.
  installDir = readEnvironmentVariable("ProgramFiles") + "\\" + kProductFolder;
  writeProperty(路径选择, prop::kEditContent, installDir);
}

}  // namespace installer
