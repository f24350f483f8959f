// Finding running copies by their executable's name and ending them, on the double's process
// table.
#include "installer/running_copies.h"

#include "tests/unit/installer_fixture.h"

namespace {

using installer::endProcessById;
using installer::findProcessByName;
using installer::findProcessesByName;
using installer::lowerAscii;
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
      {"asked in capitals", {{7, "tallowin.exe"}}, "TALLOWIN.EXE", std::nullopt, 7},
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

TEST_F(RunningCopiesTest, TheLowerCaseFoldTouchesTheCapitalsAloneAndNoSecondByte) {
  Text capitals, smalls;
  for (char c = 'A'; c <= 'Z'; ++c) capitals += c;
  for (char c = 'a'; c <= 'z'; ++c) smalls += c;
  // The bytes either side of A to Z, and a to z, stay as they are.
  EXPECT_EQ(lowerAscii("@" + capitals + "[`{"), "@" + smalls + "[`{");
  EXPECT_EQ(lowerAscii(smalls), smalls);
  // A double-byte character whose second byte is 'A' or 'Z' keeps it; the letter after it is folded.
  EXPECT_EQ(lowerAscii("\x81\x41Q\xfe\x5aZ"), "\x81\x41q\xfe\x5az");
  // A lead byte at the very end has no second byte to step over.
  EXPECT_EQ(lowerAscii("X\x81"), "x\x81");
  EXPECT_EQ(lowerAscii(""), "");
}

TEST_F(RunningCopiesTest, EveryMatchOfOneSnapshotIsListedInItsOrder) {
  sys().ownProcessId = 4242;
  sys().processes = {{4242, "tallowin.exe"}, {3, "explorer.exe"}, {9, "TALLOWIN.EXE"},
                     {5, "tallowin.exe.bak"}, {6, "Tallowin.exe"}};
  EXPECT_EQ(findProcessesByName("tallowin.exe"), (std::vector<std::uint32_t>{4242, 9, 6}));
  EXPECT_EQ(findProcessesByName("Tallowin.exe", true), (std::vector<std::uint32_t>{6}));
  EXPECT_TRUE(findProcessesByName("xunyou.exe").empty());
  EXPECT_EQ(callsOf("createProcessSnapshot").size(), 3u);
  EXPECT_EQ(callsOf("closeHandle").size(), 3u);
  sys().snapshotFails = true;
  EXPECT_TRUE(findProcessesByName("tallowin.exe").empty());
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
      {"two copies", {{7, "tallowin.exe"}, {8, "Tallowin.exe"}}, {}, {app, app}, {"7|0", "8|0"}, {}},
      {"two copies of each, mixed", {{11, "xunyou.exe"}, {7, "tallowin.exe"}, {12, "XUNYOU.EXE"}, {8, "tallowin.exe"}},
       {}, {app, app, accelerator, accelerator}, {"7|0", "8|0", "11|0", "12|0"}, {}},
      // A browser may save the installer itself as tallowin.exe.
      {"the installer listed first under the name", {{4242, "tallowin.exe"}, {7, "tallowin.exe"}}, {}, {app},
       {"7|0"}, {4242}},
      {"the installer alone under the name", {{4242, "TALLOWIN.EXE"}}, {}, {}, {}, {4242}},
      {"the installer named as the accelerator", {{8, "xunyou.exe"}, {4242, "xunyou.exe"}}, {}, {accelerator},
       {"8|0"}, {4242}},
      {"termination refused", {{7, "tallowin.exe"}}, {7}, {app}, {"7|0"}, {7}},
      {"the first of two refused", {{7, "tallowin.exe"}, {8, "tallowin.exe"}}, {7}, {app, app}, {"7|0", "8|0"}, {7}},
  };
  for (const Case& c : cases) {
    startFresh();
    sys().ownProcessId = 4242;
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

  // Two copies of one name: each its own status, end and wait, in the snapshot's order; the
  // installer's own process is never opened.
  startFresh();
  sys().ownProcessId = 4242;
  sys().processes = {{4242, "tallowin.exe"}, {8, "tallowin.exe"}, {7, "tallowin.exe"}};
  stopRunningCopies();
  order.clear();
  for (const auto& c : sys().calls) {
    if (c.op == "writeProperty" || c.op == "openProcessForTermination" || c.op == "setWaitableTimer") {
      order.push_back(c.op + (c.op == "openProcessForTermination" ? " " + c.detail : ""));
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"writeProperty", "openProcessForTermination 8", "setWaitableTimer",
                                             "writeProperty", "openProcessForTermination 7", "setWaitableTimer"}));
}

TEST_F(RunningCopiesTest, ACopyStartedAgainAfterTheSnapshotIsNotChased) {
  // Something starts a new copy whenever one is ended: each name's one snapshot bounds the work.
  std::uint32_t nextId = 100;
  sys().onCall = [&](const fake::Call& c) {
    if (c.op == "terminateProcess" && nextId < 1000) sys().processes.push_back({nextId++, "tallowin.exe"});
  };
  sys().processes = {{7, "tallowin.exe"}, {8, "tallowin.exe"}};
  stopRunningCopies();
  EXPECT_EQ(callsOf("terminateProcess"), (std::vector<std::string>{"7|0", "8|0"}));
  EXPECT_EQ(waits(), (std::vector<std::int64_t>{500, 500}));
  EXPECT_EQ(callsOf("createProcessSnapshot").size(), 2u);  // one for each name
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
