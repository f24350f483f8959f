// Finding running copies by their executable's name and ending them, on the double's process
// table.
#include "installer/running_copies.h"

#include "tests/unit/installer_fixture.h"

namespace {

using installer::endProcessById;
using installer::findProcessByName;
using installer::stopRunningCopies;
using installer_test::InstallerTest;
using platform::ProcessEntry;
using platform::Text;

using RunningCopiesTest = InstallerTest;

TEST_F(RunningCopiesTest, NamesMatchWholeWithTheAsciiLettersFoldedUnlessCaseCounts) {
  struct Case {
    const char* why;
    std::vector<ProcessEntry> processes;
    Text name;
    std::optional<bool> caseSensitive;
    std::uint32_t found;
  };
  // 0x81 0x41 and 0x81 0x61 are two double-byte characters whose second bytes are the bytes of
  // 'A' and 'a': folding must never touch them.
  const Case cases[] = {
      {"same name", {{7, "tallowin.exe"}}, "tallowin.exe", std::nullopt, 7},
      {"capitals", {{7, "TALLOWIN.EXE"}}, "tallowin.exe", std::nullopt, 7},
      {"mixed case", {{7, "Tallowin.Exe"}}, "tallowin.exe", false, 7},
      {"further extension", {{7, "tallowin.exe.bak"}}, "tallowin.exe", std::nullopt, 0},
      {"prefix before it", {{7, "mytallowin.exe"}}, "tallowin.exe", std::nullopt, 0},
      {"inside another", {{7, "xtallowin.exe2"}}, "tallowin.exe", std::nullopt, 0},
      {"no extension", {{7, "tallowin"}}, "tallowin.exe", std::nullopt, 0},
      {"the first of two", {{3, "svchost.exe"}, {9, "tallowin.exe"}, {5, "TALLOWIN.exe"}}, "tallowin.exe", false, 9},
      {"case counts", {{7, "TALLOWIN.EXE"}}, "tallowin.exe", true, 0},
      {"case counts, same", {{7, "tallowin.exe"}, {8, "Tallowin.exe"}}, "Tallowin.exe", true, 8},
      {"second byte kept", {{7, "\x81\x41.exe"}}, "\x81\x61.exe", false, 0},
      {"letters after it folded", {{7, "\x81\x41X.EXE"}}, "\x81\x41x.exe", false, 7},
      {"no process", {}, "tallowin.exe", false, 0},
  };
  for (const Case& c : cases) {
    startFresh();
    sys().processes = c.processes;
    EXPECT_EQ(findProcessByName(c.name, c.caseSensitive), c.found) << c.why;
    // The snapshot is closed on every path, the match's too.
    EXPECT_EQ(callsOf("createProcessSnapshot").size(), 1u);
    EXPECT_EQ(callsOf("closeHandle").size(), 1u) << c.why;
  }
  startFresh();
  sys().snapshotFails = true;
  sys().processes = {{7, "tallowin.exe"}};
  EXPECT_EQ(findProcessByName("tallowin.exe"), 0u);
  EXPECT_TRUE(callsOf("firstProcess").empty());
}

TEST_F(RunningCopiesTest, EachNameFoundIsAnnouncedEndedAndWaitedFor) {
  struct Case {
    const char* why;
    std::vector<ProcessEntry> processes;
    std::set<std::uint32_t> unkillable;
    std::vector<Text> statuses;
    std::vector<std::string> terminated;
    std::vector<std::uint32_t> survivors;
  };
  const Text app = "发现Tallowin正在运行，正在强制关闭！......";
  const Text accelerator = "发现加速器正在运行，正在强制关闭！......";
  const Case cases[] = {
      {"neither", {{3, "explorer.exe"}}, {}, {}, {}, {3}},
      {"the accelerator", {{3, "explorer.exe"}, {11, "XunYou.exe"}}, {}, {accelerator}, {"11|0"}, {3}},
      {"both, listed the other way round", {{11, "xunyou.exe"}, {7, "tallowin.exe"}}, {}, {app, accelerator},
       {"7|0", "11|0"}, {}},
      {"only the first of two copies", {{7, "tallowin.exe"}, {8, "tallowin.exe"}}, {}, {app}, {"7|0"}, {8}},
      {"termination refused", {{7, "tallowin.exe"}}, {7}, {app}, {"7|0"}, {7}},
  };
  for (const Case& c : cases) {
    startFresh();
    sys().processes = c.processes;
    sys().unkillable = c.unkillable;
    stopRunningCopies();
    SCOPED_TRACE(c.why);
    EXPECT_EQ(statusTexts(), c.statuses);
    EXPECT_EQ(callsOf("terminateProcess"), c.terminated);
    std::vector<std::uint32_t> left;
    for (const auto& p : sys().processes) left.push_back(p.processId);
    EXPECT_EQ(left, c.survivors);
    // One 500 ms wait after each copy that was found, refused or not, right after its status.
    EXPECT_EQ(waits(), std::vector<std::int64_t>(c.statuses.size(), 500));
  }
  // The status texts' order against the waits: status, end, wait, status, end, wait.
  startFresh();
  sys().processes = {{11, "xunyou.exe"}, {7, "tallowin.exe"}};
  stopRunningCopies();
  std::vector<std::string> order;
  for (const auto& c : sys().calls) {
    if (c.op == "writeProperty" || c.op == "terminateProcess" || c.op == "setWaitableTimer") order.push_back(c.op);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"writeProperty", "terminateProcess", "setWaitableTimer", "writeProperty",
                                             "terminateProcess", "setWaitableTimer"}));
}

TEST_F(RunningCopiesTest, EndingWithoutAnIdEndsTheInstallersOwnProcess) {
  sys().ownProcessId = 4242;
  sys().processes = {{4242, "TallowinSetup.exe"}};
  EXPECT_TRUE(endProcessById());
  EXPECT_EQ(callsOf("openProcessForTermination"), std::vector<std::string>{"4242"});
  EXPECT_EQ(callsOf("terminateProcess"), std::vector<std::string>{"4242|0"});
  sys().unkillable = {5};
  EXPECT_FALSE(endProcessById(5u));
  EXPECT_EQ(callsOf("closeHandle").size(), 2u);  // both process handles closed
}

}  // namespace
