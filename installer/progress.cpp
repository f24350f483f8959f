#include "installer/progress.h"

#include <algorithm>
#include <limits>

#include "installer/controls.h"
#include "platform/system.h"

namespace installer {

using namespace platform;

void advanceProgress(std::int32_t count, ControlName bar, ControlName label) {
  for (std::int32_t k = 1; k <= count; ++k) {
    // A full bar costs no time. The position is read before the maximum: two reads in one
    // comparison would leave their order to the compiler.
    const std::int32_t position = readProperty(bar, prop::kProgressPosition).toInt();
    const std::int32_t maximum = readProperty(bar, prop::kProgressMaximum).toInt();
    if (position == maximum) return;
    delayPumping(40);
    writeProperty(bar, prop::kProgressPosition, readProperty(bar, prop::kProgressPosition).toInt() + 1);
    const std::int32_t now = readProperty(bar, prop::kProgressPosition).toInt();
    writeProperty(label, prop::kLabelText, Text("安装进度: ") + std::to_string(now) + " %");
  }
}

void setStatus(const Text& text) { writeProperty(提示, prop::kLabelText, text); }

namespace {

double millisecondsPerUnit(std::optional<std::int32_t> unit) {
  switch (unit.value_or(kMilliseconds)) {
    case kMilliseconds: return 1.0;
    case kSeconds: return 1000.0;
    case kMinutes: return 60000.0;
    case kHours: return 3600000.0;
    default: return static_cast<double>(*unit);
  }
}

}  // namespace

std::int64_t waitDueTime(std::int32_t amount, std::optional<std::int32_t> unit) {
  const double due = static_cast<double>(amount) * millisecondsPerUnit(unit) * -10000.0;
  // Beyond what the timer can hold, the longest wait it can: never an undefined conversion.
  constexpr double limit = 9.2e18;
  if (due <= -limit) return -static_cast<std::int64_t>(limit);
  if (due >= limit) return static_cast<std::int64_t>(limit);
  return static_cast<std::int64_t>(due);  // truncated toward zero
}

void pumpingWait(std::int32_t amount, std::optional<std::int32_t> unit) {
  const std::int64_t due = waitDueTime(amount, unit);
  ScopedHandle timer(createWaitableTimer());
  if (timer && setWaitableTimer(timer.get(), due)) {
    for (;;) {
      const std::uint32_t woke = waitForObjectOrInput(timer.get(), kWakeOnAllInput);
      if (woke == 0) return;  // the timer fired
      // A wait that failed would fail again at once: waiting on would spin the processor for
      // ever. The pause is slept out below instead.
      if (woke != 1) break;
      processEvents();
    }
  }
  // Without a working timer or wait, the pause must still last and keep the window alive, and
  // still cost no processor time: a sleeping pause on the tick count does all three.
  if (due < 0) {
    const double milliseconds = std::min(-static_cast<double>(due) / 10000.0,
                                         static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    sleepPumping(static_cast<std::int32_t>(milliseconds));
  }
}

}  // namespace installer
