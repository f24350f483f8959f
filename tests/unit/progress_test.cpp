// The progress bar, the status line and the pumping wait, on the double's virtual clock.
#include "installer/progress.h"

#include <gtest/gtest.h>

#include <climits>

#include "installer/controls.h"
#include "installer/startup.h"
#include "platform/form.h"
#include "tests/double/platform_double.h"

namespace {

using namespace installer;
using platform::Text;
namespace prop = platform::prop;

// Loads the main window from its template for each test, so controls start with the template's
// texts and a position of 0.
class ProgressTest : public ::testing::Test {
 protected:
  // Resets the double before loading, so cases that call SetUp again start on a fresh clock and a
  // fresh call log.
  void SetUp() override {
    fake::reset();
    platform::loadWindow(主窗口, eventHandlers());
  }
  fake::Platform& sys() { return fake::platform(); }
  int position() { return sys().property(进度条EX1, prop::kProgressPosition).toInt(); }
  Text label() { return sys().property(进度, prop::kLabelText).toText(); }
  int pauses() {
    int n = 0;
    // Counts only the 40 ms pauses, which are the per-point pauses of advanceProgress, apart from
    // other delays.
    for (const auto& c : sys().calls) n += c.op == "delayPumping" && c.detail == "40";
    return n;
  }
  // Writes the position directly, with no pause and no label update.
  void startAt(int p) { platform::writeProperty(进度条EX1, prop::kProgressPosition, p); }
};

// Each point costs one 40 ms pause, and no pause is taken once the bar is full. For 95 plus 10,
// only 5 points fit, so there are 5 pauses and the clock moves 200 ms.
TEST_F(ProgressTest, AdvancesOnePointPerPauseUpToTheMaximum) {
  struct Case {
    int start, count, end, pauses;
  };
  const Case cases[] = {
      {0, 5, 5, 5},
      {95, 10, 100, 5},   // stops at the maximum
      {100, 3, 100, 0},   // a full bar costs no time
      {40, 0, 40, 0},
      {40, -2, 40, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    startAt(c.start);
    const std::int64_t before = sys().now;
    advanceProgress(c.count, 进度条EX1, 进度);
    SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.count));
    EXPECT_EQ(position(), c.end);
    EXPECT_EQ(pauses(), c.pauses);
    EXPECT_EQ(sys().now - before, 40 * c.pauses);
    if (c.pauses == 0) {
      // With no pause taken, the label is not written either and keeps the template text.
      EXPECT_EQ(label(), "安装进度: 0 %");  // untouched
    }
  }
}

TEST_F(ProgressTest, TheLabelShowsThePositionWithoutPaddingOrZeros) {
  startAt(6);
  advanceProgress(1, 进度条EX1, 进度);
  EXPECT_EQ(label(), "安装进度: 7 %");
  startAt(95);
  advanceProgress(10, 进度条EX1, 进度);
  EXPECT_EQ(label(), "安装进度: 100 %");
  // The exact bytes: the prefix in code page 936, an ASCII colon and blank, the number, " %".
  EXPECT_EQ(label(), "\xB0\xB2\xD7\xB0\xBD\xF8\xB6\xC8: 100 %");
}

// The detail is the control and a property number. Per the test's name, the position is read
// before the maximum for each point.
TEST_F(ProgressTest, EachPointReadsThePositionBeforeTheMaximum) {
  startAt(10);
  sys().calls.clear();
  advanceProgress(1, 进度条EX1, 进度);
  std::vector<std::string> reads;
  for (const auto& c : sys().calls) {
    if (c.op == "readProperty") reads.push_back(c.detail);
  }
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[0], "进度条EX1.8");
  EXPECT_EQ(reads[1], "进度条EX1.10");
}

// The ten counts add up to 100 (5+5+10+5+15+15+10+15+10+10), so the bar fills exactly with 100
// pauses and none are lost at the maximum.
TEST_F(ProgressTest, TheInstallSequencesTenAdvancesFillTheBarExactly) {
  for (int count : {5, 5, 10, 5, 15, 15, 10, 15, 10, 10}) advanceProgress(count, 进度条EX1, 进度);
  EXPECT_EQ(position(), 100);
  EXPECT_EQ(pauses(), 100);
  EXPECT_EQ(label(), "安装进度: 100 %");
}

TEST_F(ProgressTest, StatusReplacesTheWholeLine) {
  EXPECT_EQ(sys().property(提示, prop::kLabelText).toText(), "准备中。。。");
  setStatus("释放安装文件成功！");
  EXPECT_EQ(sys().property(提示, prop::kLabelText).toText(), "释放安装文件成功！");
  setStatus("");
  EXPECT_EQ(sys().property(提示, prop::kLabelText).toText(), "");
}

// Relative waits are negative counts of 100 ns ticks. For example, 500 ms is -5,000,000, unit 1
// turns 2 into -20,000,000 (2 s) and unit 7 turns 3 into 3 × 7 ms, or -210,000. A result of zero
// or more is an absolute time already past. INT_MAX of unit 3 is limited to the value shown
// instead of overflowing.
TEST_F(ProgressTest, DueTimesFollowTheUnit) {
  struct Case {
    std::int32_t amount;
    std::optional<std::int32_t> unit;
    std::int64_t due;
  };
  const Case cases[] = {
      {1000, std::nullopt, -10000000},
      {500, std::nullopt, -5000000},
      {500, 0, -5000000},
      {2, 1, -20000000},
      {1, 2, -600000000},
      {1, 3, -36000000000},
      {3, 7, -210000},             // units of 7 ms
      {0, std::nullopt, 0},        // absolute: long past
      {-5, 1, 50000000},           // absolute: long past
      {INT_MAX, 3, -9200000000000000000},  // as long as the timer can hold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(waitDueTime(c.amount, c.unit), c.due) << c.amount << " unit " << c.unit.value_or(-1);
  }
}

// Input at 100 ms and 150 ms wakes the wait twice; each wake processes events and waits again. The
// third wait ends on the timer at 500 ms, and then the handle is closed.
TEST_F(ProgressTest, PumpingWaitSleepsOnATimerAndHandlesMessagesWhenInputArrives) {
  sys().inputArrivals = {100, 150};
  sys().calls.clear();
  const std::int64_t before = sys().now;
  pumpingWait(500);
  EXPECT_EQ(sys().now - before, 500);
  EXPECT_EQ(sys().timerDueTimes, (std::vector<std::int64_t>{-5000000}));
  std::vector<std::string> ops;
  for (const auto& c : sys().calls) {
    ops.push_back(c.op);
  }
  EXPECT_EQ(ops, (std::vector<std::string>{"createWaitableTimer", "setWaitableTimer", "waitForObjectOrInput",
                                           "processEvents", "waitForObjectOrInput", "processEvents",
                                           "waitForObjectOrInput", "closeHandle"}));
  for (const auto& c : sys().calls) {
    if (c.op == "waitForObjectOrInput") {
      EXPECT_EQ(c.detail, "255");  // every input but raw input
    }
  }
}

// 0 and -3 seconds give due times of zero or more, so the double's clock must not move.
TEST_F(ProgressTest, AWaitAlreadyDueReturnsAtOnce) {
  const std::int64_t before = sys().now;
  pumpingWait(0);
  pumpingWait(-3, 1);
  EXPECT_EQ(sys().now, before);
}

// Without a timer, or with a wait that fails (and would fail again at once if asked again), the
// pause still lasts its time with the window answering, asleep rather than spinning.
TEST_F(ProgressTest, WithoutAWorkingTimerTheWaitIsSleptOutNeverSpun) {
  // Without a timer, 2 seconds become one 2000 ms pumping sleep with no wait. After one failed
  // wait, the full 500 ms is slept rather than retried.
  struct Case {
    const char* why;
    bool timerCreationFails, waitFails;
    std::int32_t amount;
    std::optional<std::int32_t> unit;
    std::int64_t spent;
    std::size_t waits;
  };
  const Case cases[] = {
      {"no timer", true, false, 2, kSeconds, 2000, 0},
      {"a failing wait", false, true, 500, std::nullopt, 500, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    sys().timerCreationFails = c.timerCreationFails;
    sys().waitFails = c.waitFails;
    sys().calls.clear();
    const std::int64_t before = sys().now;
    pumpingWait(c.amount, c.unit);
    SCOPED_TRACE(c.why);
    EXPECT_EQ(sys().now - before, c.spent);
    std::size_t waits = 0;
    std::vector<std::string> pauses;
    for (const auto& call : sys().calls) {
      waits += call.op == "waitForObjectOrInput";
      if (call.op == "sleepPumping" || call.op == "delayPumping") pauses.push_back(call.op + " " + call.detail);
    }
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(pauses, std::vector<std::string>{"sleepPumping " + std::to_string(c.spent)});
  }
}

// Twenty points take 800 ms of pauses, which is well past the 300 ms period, so ticks can arrive.
// The handler sets the period to 0 on its first tick, and no later tick follows.
TEST_F(ProgressTest, TheTimerTicksDuringPausesAndItsFirstTickStopsIt) {
  // The installer's own tick handler, as the template binds it.
  platform::writeProperty(时钟1, prop::kTimerPeriod, 300);
  for (int i = 0; i < 20; ++i) advanceProgress(1, 进度条EX1, 进度);
  int ticks = 0;
  for (const auto& c : sys().calls) ticks += c.op == "timerTick";
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(sys().property(时钟1, prop::kTimerPeriod).toInt(), 0);
}

}  // namespace
