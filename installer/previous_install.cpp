#include "installer/previous_install.h"

#include "installer/controls.h"
#include "installer/directories.h"
#include "installer/install_state.h"
#include "installer/progress.h"
#include "installer/removal_safety.h"
#include "platform/form.h"
#include "platform/services.h"
#include "platform/system.h"

namespace installer {

using platform::Text;

void checkPreviousInstall() {
  const Text earlier = platform::readRegistryText(platform::root::kLocalMachine, uninstallKeyPath + "AppPath", "");
  if (earlier.empty()) return;
  const int answer = platform::messageBox("发现已安装版本！覆盖还是卸载？\r\n   是为[覆盖] 否为[卸载]",
                                          platform::mb::kYesNo, "发现有旧版本");
  if (answer == platform::mb::kAnswerYes) {
    // The sequence takes the install directory from the path box next, so the new version goes
    // where the earlier one is, whatever was chosen on page 1.
    installDir = earlier;
    platform::writeProperty(路径选择, platform::prop::kEditContent, installDir);
    overwriteChosen = true;
  } else if (answer == platform::mb::kAnswerNo) {
    setStatus("发现旧版本存在，正在尝试卸载！......");
    Text directory = earlier;
    removePreviousInstall(directory);
    pumpingWait(500);
    overwriteChosen = false;
  }
}

Text removalScript(const Text& batchTemplate, const Text& directory, const Text& scriptPath) {
  return platform::replaceTexts(batchTemplate, {{"根目录", directory}, {"执行文件名", scriptPath}});
}

void removePreviousInstall(Text& directory) {
  if (!directoryExists(directory)) return;
  if (!platform::endsWithBackslash(directory)) directory += '\\';
  const Text temp = tempDirectory();
  RemovalNames names;
  // The script deletes a whole tree with administrator rights: only an installation of ours, named
  // as the command interpreter will read it. A refused removal leaves the folder as it is.
  if (!judgeRemoval(directory, temp, names)) return;
  const Text scriptPath = temp + "Speed.bat";
  const platform::Bytes batch = platform::embeddedRecord("BATCH");
  const Text script = removalScript(Text(batch.begin(), batch.end()), names.directory, names.scriptPath);
  if (!platform::writeFile(scriptPath, platform::Bytes(script.begin(), script.end()))) return;
  // The outcome is not looked at: what the script could not delete stays, and installing goes on.
  platform::runProgram("\"" + scriptPath + "\"", true, platform::show::kHidden);
}

}  // namespace installer
