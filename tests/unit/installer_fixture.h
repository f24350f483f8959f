// What every test of an install step starts from: a fresh double, the window loaded and created
// as at start-up (so the install state holds its first values), and an empty call record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/controls.h"
#include "installer/install_state.h"
#include "installer/startup.h"
#include "platform/form.h"
#include "tests/double/platform_double.h"

namespace installer_test {

using platform::Text;

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override { startFresh(); }

  // Also for each row of a table of cases.
  void startFresh() {
    fake::reset();
    installer::installDir.clear();
    installer::packagePath.clear();
    installer::uninstallKeyPath.clear();
    installer::overwriteChosen = false;
    sys().environment["ProgramFiles"] = "C:\\Program Files";
    platform::registerExitRoutine(&installer::releaseGlobals);
    platform::loadWindow(installer::主窗口, installer::eventHandlers());
    sys().calls.clear();
  }

  fake::Platform& sys() { return fake::platform(); }
  Text status() { return sys().property(installer::提示, platform::prop::kLabelText).toText(); }

  // Every text written into the status line, in order.
  std::vector<Text> statusTexts() const {
    std::vector<Text> texts;
    const std::string prefix = std::string(installer::提示) + ".8=";
    for (const auto& c : fake::platform().calls) {
      if (c.op == "writeProperty" && c.detail.compare(0, prefix.size(), prefix) == 0) {
        texts.push_back(c.detail.substr(prefix.size()));
      }
    }
    return texts;
  }

  // The details of every call of one operation, in order.
  std::vector<std::string> callsOf(const std::string& op) const {
    std::vector<std::string> details;
    for (const auto& c : fake::platform().calls) {
      if (c.op == op) details.push_back(c.detail);
    }
    return details;
  }

  // The operations called, in order, leaving out the property reads and writes.
  std::vector<std::string> steps() const {
    std::vector<std::string> ops;
    for (const auto& c : fake::platform().calls) {
      if (c.op != "readProperty" && c.op != "writeProperty") ops.push_back(c.op);
    }
    return ops;
  }

  // Pumping waits made, by their length in milliseconds.
  std::vector<std::int64_t> waits() const {
    std::vector<std::int64_t> ms;
    for (std::int64_t due : fake::platform().timerDueTimes) ms.push_back(-due / 10000);
    return ms;
  }
};

}  // namespace installer_test
