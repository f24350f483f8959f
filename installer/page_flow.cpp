#include "installer/page_flow.h"

#include "installer/controls.h"
#include "installer/install_state.h"
#include "installer/product.h"
#include "platform/form.h"

namespace installer {

using namespace platform;

void onNextClicked() {
  // Empty means no bytes at all: a box holding blanks goes on.
  const Text path = readProperty(路径选择, prop::kEditContent).toText();
  if (path.empty() || installDir.empty()) {
    messageBox("请输入安装目录", mb::kOk, "错误");
    return;
  }
  writeProperty(页面1, prop::kFrameShown, 0);
  writeProperty(页面2, prop::kFrameShown, 1);
}

void onBrowseClicked() {
  Text folder = browseForFolder("请选择Tallowin的安装目录");
  if (folder.empty()) return;
  if (!endsWithBackslash(folder)) folder += '\\';
  // The product folder goes below whichever folder was chosen, one named Tallowin too.
  installDir = folder + kProductFolder;
  writeProperty(路径选择, prop::kEditContent, installDir);
}

void onAgreeSelected() { writeProperty(按钮EX1, prop::kButtonDisabled, 0); }

void onDisagreeSelected() { writeProperty(按钮EX1, prop::kButtonDisabled, 1); }

void onExitClicked() { endProgram(0); }

void onCloseClicked() { endProgram(0); }

}  // namespace installer
