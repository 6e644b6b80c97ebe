/*
 * Tests the wall clocks from the arithmetic of one boundary up to the widgets that show the time.
 * A manual FrameScheduler drives timers and frames, and a clock built on it supplies the wall
 * time, so a test moves time forward by advancing the scheduler and makes the two disagree by
 * skewing the clock. A WallClocks set hands out one clock per mode; a clock runs only while it has
 * listeners and the application is in sight. Steps of the clock and changes of zone reach the set
 * through hooks in its environment, which the tests call by hand.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "core/time/world_map.h"
#include "utils/wall_clock/wall_clock.h"
#include "utils/wall_clock/wall_clock_builder.h"
#include "utils/wall_clock/wall_clock_state_mixin.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// Milliseconds matter here, since the boundary cases start inside a second.
TimePoint utcAt(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
  return TimePoint(date::sys_days(date::year{y} / mo / d) + std::chrono::hours(h) +
                   std::chrono::minutes(mi) + std::chrono::seconds(s) +
                   std::chrono::milliseconds(ms));
}

// The instant is in UTC, but the boundary is one of the local time in the named zone; the wait is
// real time from the instant to that boundary.
struct BoundaryCase {
  const char* name;
  WallClockMode mode;
  const char* zone;
  TimePoint instant;
  microseconds wait;
};

class UntilNextBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(UntilNextBoundary, AimsAtTheNextBoundaryOfTheLocalTime) {
  const BoundaryCase& c = GetParam();
  const auto location = WorldMap::getLocation(c.zone);
  EXPECT_EQ(c.mode.untilNextBoundary(location->at(c.instant), *location), c.wait);
}

// An instant exactly on a boundary waits a full period, never zero, so a timer cannot fire again
// at once. The last case takes the fallback in untilNextBoundary: at 01:45 the second time, 01:00
// lies 75 real minutes back, more than the period, so the 45 minutes shown on the wall clock are
// used and 15 remain. In the skipped case 02:00 is read with the offset after the jump, 40 minutes
// back, which leaves 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, UntilNextBoundary,
    ::testing::Values(
        BoundaryCase{"MinuteInside", WallClockMode::minute, "Europe/Berlin",
                     utcAt(2025, 1, 7, 12, 5, 20, 250), 39'750ms},
        BoundaryCase{"ExactMinuteIsAFullPeriod", WallClockMode::minute, "Europe/Berlin",
                     utcAt(2025, 1, 7, 12, 5), 60s},
        BoundaryCase{"Second", WallClockMode::second, "Europe/Berlin",
                     utcAt(2025, 1, 7, 12, 5, 7, 999), 1ms},
        BoundaryCase{"Millisecond", WallClockMode::millisecond, "UTC",
                     utcAt(2025, 1, 7, 12, 5, 7, 999), 1ms},
        // Local hours of a half-hour zone fall at half past the UTC hour.
        BoundaryCase{"HalfHourZone", WallClockMode::hour, "Asia/Kolkata", utcAt(2025, 1, 7, 12, 10),
                     20min},
        // The repeated hour when Berlin turns back: both occurrences of 02:30:20.
        BoundaryCase{"RepeatedHourFirst", WallClockMode::minute, "Europe/Berlin",
                     utcAt(2025, 10, 26, 0, 30, 20), 40s},
        BoundaryCase{"RepeatedHourSecond", WallClockMode::minute, "Europe/Berlin",
                     utcAt(2025, 10, 26, 1, 30, 20), 40s},
        BoundaryCase{"RepeatedHourSecondHourMode", WallClockMode::hour, "Europe/Berlin",
                     utcAt(2025, 10, 26, 1, 30), 30min},
        // Lord Howe moves by half an hour: 02:00 is skipped in October (now 02:40, next 03:00)...
        BoundaryCase{"SkippedTruncation", WallClockMode::hour, "Australia/Lord_Howe",
                     utcAt(2025, 10, 4, 15, 40), 20min},
        // ...and 01:30-02:00 repeated in April: 01:45 the second time waits for 02:00.
        BoundaryCase{"TruncationAcrossTurnBack", WallClockMode::hour, "Australia/Lord_Howe",
                     utcAt(2025, 4, 5, 15, 15), 15min}),
    [](const auto& info) { return std::string(info.param.name); });

// With the fields two hours behind, the truncation lies 2 h 20 s before the instant; with them two
// hours ahead it lies after it. Both are outside one minute, so the wait is worked out from the
// local seconds instead.
TEST(WallClockMode, ClampsAWaitWhoseTruncationIsOutOfRange) {
  const auto utc = WorldMap::utc();
  for (const auto shift : {-2h, 2h}) {
    // Fields that do not belong to the instant put the truncation after it or hours before it.
    ZonedDateTime odd = utc->at(utcAt(2025, 1, 7, 12, 5, 20));
    // Only the fields move; the instant and the zone stay, which is what makes the value
    // contradict itself.
    odd.local = utc->localAt(odd.instant + shift);
    const microseconds wait = WallClockMode(WallClockMode::minute).untilNextBoundary(odd, *utc);
    EXPECT_GE(wait, 1us);
    EXPECT_LE(wait, 60s);
  }
}

TEST(WallClockMode, TruncateKeepsTheZoneItWasGiven) {
  const auto utc = WorldMap::utc();
  const ZonedDateTime truncated =
      WallClockMode(WallClockMode::hour).truncate(utc->at(utcAt(2025, 1, 7, 12, 5, 7)), *utc);
  // The instant moves back together with the fields, so the result is a real time and not just a
  // shortened text.
  EXPECT_EQ(truncated.instant, utcAt(2025, 1, 7, 12, 0));
  EXPECT_EQ(truncated.zone.offset, 0s);
  const auto kolkata = WorldMap::getLocation("Asia/Kolkata");
  const ZonedDateTime local =
      WallClockMode(WallClockMode::second)
          .truncate(kolkata->at(utcAt(2025, 1, 7, 12, 5, 7, 450)), *kolkata);
  EXPECT_EQ(local.local, (LocalDateTime{2025, 1, 7, 17, 35, 7, 0}));
  EXPECT_EQ(local.zone.offset, 5h + 30min);
}

// Wall time that moves with the manual frame scheduler, so timers fire exactly when due.
class SchedulerClock final : public Clock {
 public:
  SchedulerClock(const FrameScheduler& scheduler, TimePoint start)
      : scheduler_(scheduler), start_(start) {}
  // Cutting to whole milliseconds lets two frames close together read the same time, which the
  // millisecond clock must not announce twice.
  TimePoint now() const override {
    return start_ + skew_ + std::chrono::floor<std::chrono::milliseconds>(scheduler_.now());
  }
  // Shifts the wall time and leaves the scheduler alone, as a step of the system clock does:
  // timers already set still fire after their old delay.
  void skew(std::chrono::milliseconds by) { skew_ += by; }

 private:
  // Held by reference, so the scheduler has to be declared before this clock and outlive it.
  const FrameScheduler& scheduler_;
  TimePoint start_;
  std::chrono::milliseconds skew_{0};
};

// The set comes last because its environment points at the members above it: they are built before
// it and destroyed after it. The start is 13:05:20 in Berlin, 40 seconds before a minute boundary,
// and many of the numbers below rest on that.
class WallClockTest : public ::testing::Test {
 protected:
  FrameScheduler scheduler{FrameScheduler::Manual{}};
  SchedulerClock clock{scheduler, utcAt(2025, 1, 7, 12, 5, 20)};
  AppLifecycle lifecycle;
  // The set asks for the zone through a function and does not keep one of its own.
  std::shared_ptr<const TimeZoneLocation> zone = WorldMap::getLocation("Europe/Berlin");
  WallClocks clocks{WallClockEnvironment{&clock, [this] { return zone; }, &scheduler, &lifecycle}};
};

TEST_F(WallClockTest, IdleUntilListenedToThenTicksOnlyAtBoundaries) {
  WallClock& minute = clocks.of(WallClockMode::minute);
  // Asking again for a mode gives the same clock, so listeners of one mode share one timer.
  EXPECT_EQ(&clocks.of(WallClockMode::minute), &minute);
  EXPECT_FALSE(minute.isScheduled());
  scheduler.advance(5min);  // idle for a while
  EXPECT_EQ(scheduler.frameCount(), 0u);

  int notified = 0;
  // Five idle minutes have passed, so the wall time is 13:10:20. Adding the first listener has to
  // bring the value up to 13:10:00 by itself, as no tick has happened since the clock was made.
  const auto id = minute.addListener([&] { ++notified; });
  // Fresh at once, without a notification.
  EXPECT_EQ(minute.value().local, (LocalDateTime{2025, 1, 7, 13, 10, 0, 0}));
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(minute.isScheduled());
  EXPECT_TRUE(minute.isObservingLifecycle());

  scheduler.advance(39s);
  EXPECT_EQ(notified, 0);
  scheduler.advance(1s);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(minute.value().local, (LocalDateTime{2025, 1, 7, 13, 11, 0, 0}));

  const auto framesBefore = scheduler.frameCount();
  // An hour in one-second steps crosses 60 minute boundaries. With the tick before it that makes
  // 61 notifications and 61 timer expiries, and one frame per tick shows that nothing runs in
  // between.
  for (int i = 0; i < 3600; ++i) scheduler.advance(1s);
  EXPECT_EQ(notified, 61);
  EXPECT_EQ(minute.timerExpiries(), 61u);
  EXPECT_EQ(scheduler.frameCount() - framesBefore, 60u);

  minute.removeListener(id);
  EXPECT_FALSE(minute.isScheduled());
  EXPECT_FALSE(minute.isObservingLifecycle());
  scheduler.advance(10min);
  EXPECT_EQ(notified, 61);
  EXPECT_EQ(minute.timerExpiries(), 61u);
}

TEST_F(WallClockTest, AnEarlyTimerPublishesNothingAndAimsAgainFromItsFiringTime) {
  WallClock& minute = clocks.of(WallClockMode::minute);
  int notified = 0;
  minute.addListener([&] { ++notified; });
  // When the 40-second timer fires, the wall clock reads 13:05:59.995, still the old minute.
  // Nothing may be told, and the next timer has to be set for the missing 5 ms.
  clock.skew(-5ms);  // the wall clock now lags the timers
  scheduler.advance(40s);
  EXPECT_EQ(minute.timerExpiries(), 1u);
  EXPECT_EQ(notified, 0);
  scheduler.advance(5ms);
  EXPECT_EQ(minute.timerExpiries(), 2u);
  EXPECT_EQ(notified, 1);
}

TEST_F(WallClockTest, FollowsTheApplicationLifecycle) {
  WallClock& second = clocks.of(WallClockMode::second);
  // An unarmed clock ignores the lifecycle.
  lifecycle.setState(AppLifecycleState::hidden);
  lifecycle.setState(AppLifecycleState::resumed);
  EXPECT_FALSE(second.isScheduled());

  int notified = 0;
  second.addListener([&] { ++notified; });
  // Inactive still counts as in sight, so the clock keeps its timer; hidden takes it away.
  lifecycle.setState(AppLifecycleState::inactive);
  EXPECT_TRUE(second.isScheduled());
  scheduler.advance(1s);
  EXPECT_EQ(notified, 1);

  lifecycle.setState(AppLifecycleState::hidden);
  EXPECT_FALSE(second.isScheduled());
  scheduler.advance(10s);
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(scheduler.hasScheduledFrame());

  lifecycle.setState(AppLifecycleState::resumed);
  EXPECT_TRUE(second.isScheduled());
  // Ten seconds went by unseen but only one notification follows, as missed ticks are not
  // replayed. The second frame finds the same time and stays silent.
  scheduler.runFrame();  // the frame after resuming publishes the new time
  EXPECT_EQ(notified, 2);
  scheduler.runFrame();
  EXPECT_EQ(notified, 2);
}

TEST_F(WallClockTest, ArmedWhileHiddenWaitsForTheApplicationToReturn) {
  lifecycle.setState(AppLifecycleState::paused);
  WallClock& minute = clocks.of(WallClockMode::minute);
  minute.addListener([] {});
  // Armed means that somebody listens; scheduled means that a tick is on its way. Out of sight, a
  // clock can be the first without the second.
  EXPECT_TRUE(minute.isArmed());
  EXPECT_FALSE(minute.isScheduled());
  lifecycle.setState(AppLifecycleState::resumed);
  EXPECT_TRUE(minute.isScheduled());
}

TEST_F(WallClockTest, MillisecondClockRunsOnTheFrameTicker) {
  WallClock& millis = clocks.of(WallClockMode::millisecond);
  int notified = 0;
  const auto id = millis.addListener([&] { ++notified; });
  EXPECT_TRUE(millis.isScheduled());
  // This mode has no timer to a boundary: each frame that finds a new millisecond tells the
  // listeners.
  scheduler.advance(16ms);
  scheduler.advance(16ms);
  EXPECT_EQ(notified, 2);
  scheduler.runFrame();  // a frame within the same millisecond tells nobody
  EXPECT_EQ(notified, 2);
  lifecycle.setState(AppLifecycleState::hidden);
  EXPECT_FALSE(millis.isScheduled());
  lifecycle.setState(AppLifecycleState::resumed);
  EXPECT_TRUE(millis.isScheduled());
  millis.removeListener(id);
  EXPECT_FALSE(millis.isScheduled());
  // Taking the last listener away must also withdraw the frame already asked for.
  EXPECT_FALSE(scheduler.hasScheduledFrame());
}

TEST(WallClockZoneChangeTest, AnArmedHourClockAimsAtTheNewZonesBoundary) {
  FrameScheduler scheduler{FrameScheduler::Manual{}};
  SchedulerClock clock{scheduler, utcAt(2025, 1, 7, 12, 5, 20)};
  AppLifecycle lifecycle;
  std::shared_ptr<const TimeZoneLocation> zone = WorldMap::utc();
  // Holds the callback while the set watches the zone and is empty otherwise, so the test can both
  // send a change and see whether a watch is on.
  std::function<void()> zoneChanged;
  int watches = 0;
  WallClockEnvironment environment{&clock, [&] { return zone; }, &scheduler, &lifecycle};
  // The hook is given what to call on a change and returns the function that ends the watch.
  // Counting the calls shows whether two clocks share one watch.
  environment.watchZone = [&](std::function<void()> onChange) {
    ++watches;
    zoneChanged = std::move(onChange);
    return std::function<void()>([&] { zoneChanged = nullptr; });
  };
  WallClocks clocks{std::move(environment)};
  WallClock& hour = clocks.of(WallClockMode::hour);
  EXPECT_FALSE(zoneChanged) << "watched while nothing listens";

  std::vector<LocalDateTime> seen;
  const auto id = hour.addListener([&] { seen.push_back(hour.value().local); });
  const auto minuteId = clocks.of(WallClockMode::minute).addListener([] {});
  ASSERT_TRUE(zoneChanged);
  EXPECT_EQ(watches, 1) << "one watch for the whole set";

  // 12:05 UTC is 17:35 in Kolkata: the next local hour is 25 minutes away, not 55.
  zone = WorldMap::getLocation("Asia/Kolkata");
  zoneChanged();
  // The zone change moves the aim at once, but the new value is told with the next frame.
  scheduler.runFrame();
  EXPECT_EQ(seen, (std::vector<LocalDateTime>{{2025, 1, 7, 17, 0, 0, 0}}));
  // At 17:35:20 the hour ends in 24 min 40 s. A timer left over from UTC would have fired 30
  // minutes later.
  scheduler.advance(24min + 39s);
  EXPECT_EQ(seen.size(), 1u);
  scheduler.advance(1s);
  EXPECT_EQ(seen.back(), (LocalDateTime{2025, 1, 7, 18, 0, 0, 0}));

  // Out of sight nothing is aimed; coming back aims from the zone then in force.
  lifecycle.setState(AppLifecycleState::hidden);
  zone = WorldMap::utc();
  zoneChanged();
  EXPECT_FALSE(hour.isScheduled());
  lifecycle.setState(AppLifecycleState::resumed);
  EXPECT_TRUE(hour.isScheduled());

  hour.removeListener(id);
  // The watch belongs to the set, so it ends with the last listener of any of its clocks and not
  // with the first clock to fall idle.
  EXPECT_TRUE(zoneChanged) << "the minute clock still listens";
  clocks.of(WallClockMode::minute).removeListener(minuteId);
  EXPECT_FALSE(zoneChanged);
}

TEST_F(WallClockTest, ListenersMayLeaveWhileBeingTold) {
  WallClock& second = clocks.of(WallClockMode::second);
  int first = 0;
  int other = 0;
  // Captured by reference and filled in after the first listener is added, so that the first can
  // remove the second while the round is going on.
  WallClock::ListenerId otherId = 0;
  second.addListener([&] {
    ++first;
    second.removeListener(otherId);
  });
  otherId = second.addListener([&] { ++other; });
  scheduler.advance(1s);
  EXPECT_EQ(first, 1);
  // A listener removed during a round is not called later in the same round; its owner may be gone
  // by then.
  EXPECT_EQ(other, 0);
  EXPECT_NE(second.toString().find("WallClock(second, value: 2025-01-07 13:05:21.000 +01:00, "
                                   "scheduled: true)"),
            std::string::npos)
      << second.toString();
}

TEST(WallClockAcrossAChange, TicksEveryMinuteThroughTheRepeatedHour) {
  FrameScheduler scheduler{FrameScheduler::Manual{}};
  SchedulerClock clock{scheduler, utcAt(2025, 10, 26, 0, 58, 30)};  // 02:58:30 summer time
  AppLifecycle lifecycle;
  const auto berlin = WorldMap::getLocation("Europe/Berlin");
  WallClocks clocks{WallClockEnvironment{&clock, [&] { return berlin; }, &scheduler, &lifecycle}};
  WallClock& minute = clocks.of(WallClockMode::minute);
  std::vector<std::pair<int, int>> shown;  // hour and minute of each value told
  minute.addListener(
      [&] { shown.emplace_back(minute.value().local.hour, minute.value().local.minute); });
  // Three minutes from 02:58:30 cross three boundaries, after 30, 90 and 150 seconds. The second
  // one is where the clock goes from 02:59 back to 02:00, and the offset drops from 2 hours to 1.
  for (int i = 0; i < 180; ++i) scheduler.advance(1s);
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{2, 59}, {2, 0}, {2, 1}}));
  EXPECT_EQ(minute.value().zone.offset, 1h);
  EXPECT_EQ(minute.timerExpiries(), 3u);
}

// QWidget is named first so that it is built before the mixin, whose constructor asks the host
// whether it is visible and installs an event filter on it. The other order would use a widget
// that does not exist yet.
class ClockHost : public QWidget, public WallClockStateMixin {
 public:
  explicit ClockHost(WallClocks& clocks) : WallClockStateMixin(this, clocks) {}
  // Changing this or the flag below has no effect by itself; the mixin reads them when the host is
  // shown or hidden, or when refreshWallClock is called.
  bool showSeconds = false;
  bool enabled = true;
  int rebuilds = 0;

 protected:
  WallClockMode wallClockMode() const override {
    return showSeconds ? WallClockMode::second : WallClockMode::minute;
  }
  bool wallClockEnabled() const override { return enabled; }
  // Counts instead of asking for a repaint, so a test sees exactly how often the mixin reported a
  // change.
  void wallClockTimeChanged() override { ++rebuilds; }
};

// The clocks of one set told of wall-clock steps through the environment, as the kernel's
// cancelled timer tells the process's clocks.
class WallClockStepTest : public ::testing::Test {
 protected:
  WallClockEnvironment environment() {
    WallClockEnvironment e{&clock, [this] { return zone; }, &scheduler, &lifecycle};
    // The function handed back clears the callback, so an empty `stepped` means that nobody
    // watches.
    e.watchClockSteps = [this](std::function<void()> onStep) {
      ++watches;
      stepped = std::move(onStep);
      return std::function<void()>([this] { stepped = nullptr; });
    };
    return e;
  }

  FrameScheduler scheduler{FrameScheduler::Manual{}};
  SchedulerClock clock{scheduler, utcAt(2025, 1, 7, 12, 5, 20)};  // 13:05:20 in Berlin
  AppLifecycle lifecycle;
  std::shared_ptr<const TimeZoneLocation> zone = WorldMap::getLocation("Europe/Berlin");
  std::function<void()> stepped;
  int watches = 0;
  // Built last, because environment() takes the addresses of the members above and the hook writes
  // to `stepped` and `watches`. Declared earlier, the set would point at members not yet built.
  WallClocks clocks{environment()};
};

struct StepCase {
  const char* name;
  WallClockMode mode;
  std::chrono::milliseconds jump;
  LocalDateTime shown;                     // at once after the step
  // The millisecond rows leave this at zero, as the test returns before using it.
  std::chrono::milliseconds nextBoundary;  // from the step
};

class WallClockFollowsAStep : public WallClockStepTest,
                              public ::testing::WithParamInterface<StepCase> {};

TEST_P(WallClockFollowsAStep, ShowsTheNewTimeAtTheNextFrameAndAimsFromIt) {
  const StepCase& c = GetParam();
  WallClock& wall = clocks.of(c.mode);
  std::vector<LocalDateTime> told;
  wall.addListener([&] { told.push_back(wall.value().local); });
  ASSERT_TRUE(stepped);

  clock.skew(c.jump);
  // The millisecond clock reads the wall time on each frame and would notice the jump unaided. The
  // other modes wait on a timer, so a frame alone must show nothing until the step is reported.
  if (c.mode != WallClockMode::millisecond) {
    scheduler.runFrame();
    EXPECT_TRUE(told.empty()) << "a timer on the old time knows nothing of the step";
  }
  stepped();
  scheduler.runFrame();
  EXPECT_EQ(wall.value().local, c.shown);
  // A step within the same hour leaves the shown value as it was, so that row does not ask for a
  // notification.
  if (c.mode != WallClockMode::hour || c.shown.hour != 13) {
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), c.shown);
  }
  if (c.mode == WallClockMode::millisecond) return;
  // Counting from here keeps the check independent of how many times the step itself was told.
  const std::size_t before = told.size();
  scheduler.advance(c.nextBoundary - 1ms);
  EXPECT_EQ(told.size(), before) << "early";
  scheduler.advance(1ms);
  EXPECT_EQ(told.size(), before + 1) << "the boundary after the step";
}

// The waits follow from the start at 13:05:20. Back 37 minutes is 12:28:20, so the hour ends in 31
// min 40 s; a jump by whole minutes leaves the seconds alone, so minute rows still wait 40 s.
INSTANTIATE_TEST_SUITE_P(
    Jumps, WallClockFollowsAStep,
    ::testing::Values(
        StepCase{
            "MinuteForward37Min", WallClockMode::minute, 37min, {2025, 1, 7, 13, 42, 0, 0}, 40s},
        StepCase{"MinuteBack37Min", WallClockMode::minute, -37min, {2025, 1, 7, 12, 28, 0, 0}, 40s},
        StepCase{"MinuteForward3H", WallClockMode::minute, 3h, {2025, 1, 7, 16, 5, 0, 0}, 40s},
        StepCase{"MinuteBack3H", WallClockMode::minute, -3h, {2025, 1, 7, 10, 5, 0, 0}, 40s},
        StepCase{
            "SecondForward37Min", WallClockMode::second, 37min, {2025, 1, 7, 13, 42, 20, 0}, 1s},
        StepCase{"SecondBack3H", WallClockMode::second, -3h, {2025, 1, 7, 10, 5, 20, 0}, 1s},
        // The same hour still shows, but its end is 17 min 40 s away now, not 54 min 40 s.
        StepCase{
            "HourForward37Min", WallClockMode::hour, 37min, {2025, 1, 7, 13, 0, 0, 0}, 17min + 40s},
        StepCase{
            "HourBack37Min", WallClockMode::hour, -37min, {2025, 1, 7, 12, 0, 0, 0}, 31min + 40s},
        StepCase{"HourForward3H", WallClockMode::hour, 3h, {2025, 1, 7, 16, 0, 0, 0}, 54min + 40s},
        StepCase{"HourBack3H", WallClockMode::hour, -3h, {2025, 1, 7, 10, 0, 0, 0}, 54min + 40s},
        StepCase{"MillisecondBack37Min",
                 WallClockMode::millisecond,
                 -37min,
                 {2025, 1, 7, 12, 28, 20, 0},
                 0ms},
        StepCase{"MillisecondForward3H",
                 WallClockMode::millisecond,
                 3h,
                 {2025, 1, 7, 16, 5, 20, 0},
                 0ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallClockStepTest, StepsAreWatchedOnlyWhileAClockIsListenedTo) {
  WallClock& minute = clocks.of(WallClockMode::minute);
  EXPECT_FALSE(stepped) << "watched while nothing listens";
  const auto id = minute.addListener([] {});
  const auto hourId = clocks.of(WallClockMode::hour).addListener([] {});
  ASSERT_TRUE(stepped);
  EXPECT_EQ(watches, 1) << "one watch for the whole set";
  minute.removeListener(id);
  EXPECT_TRUE(stepped);
  clocks.of(WallClockMode::hour).removeListener(hourId);
  EXPECT_FALSE(stepped);
  minute.addListener([] {});
  // The earlier watch ended with the last listener, so listening again has to start a second one.
  EXPECT_EQ(watches, 2);
}

TEST_F(WallClockStepTest, AStepOutOfSightWaitsForTheApplicationToReturn) {
  WallClock& minute = clocks.of(WallClockMode::minute);
  int told = 0;
  minute.addListener([&] { ++told; });
  lifecycle.setState(AppLifecycleState::hidden);
  clock.skew(3h);
  // The report must neither set a timer nor ask for a frame while hidden. Coming back reads the
  // wall time afresh, and the listener is told once, of 16:05.
  stepped();
  EXPECT_FALSE(minute.isScheduled());
  EXPECT_FALSE(scheduler.hasScheduledFrame());
  lifecycle.setState(AppLifecycleState::resumed);
  scheduler.runFrame();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(minute.value().local, (LocalDateTime{2025, 1, 7, 16, 5, 0, 0}));
}

TEST_F(WallClockStepTest, RefreshAllTellsEveryListenerOfAnUnchangedTime) {
  WallClock& minute = clocks.of(WallClockMode::minute);
  WallClock& hour = clocks.of(WallClockMode::hour);
  int minuteTold = 0;
  minute.addListener([&] { ++minuteTold; });
  auto host = std::make_unique<ClockHost>(clocks);
  host->show();
  const int rebuilds = host->rebuilds;
  clocks.of(WallClockMode::second);  // made, never listened to: told nothing

  // The time has not changed, so the mixin would normally drop the notice as a repeat; it lets
  // this one through because the clock's refresh count differs from the one it last saw. Listeners
  // are told at once, without waiting for a frame.
  clocks.refreshAll();
  EXPECT_EQ(minuteTold, 1);
  EXPECT_EQ(host->rebuilds, rebuilds + 1);
  EXPECT_FALSE(hour.isArmed());
  EXPECT_EQ(minute.value().local, (LocalDateTime{2025, 1, 7, 13, 5, 0, 0}));
  // Still aimed at the next boundary.
  scheduler.advance(40s);
  // A refresh must not disturb the aim: 40 seconds on, the ordinary tick arrives once, not twice.
  EXPECT_EQ(minuteTold, 2);
  EXPECT_EQ(host->rebuilds, rebuilds + 2);

  // Out of sight too, so nothing shown keeps times worked out under the old rules.
  lifecycle.setState(AppLifecycleState::hidden);
  clocks.refreshAll();
  EXPECT_EQ(host->rebuilds, rebuilds + 3);
  EXPECT_FALSE(minute.isScheduled());
}

TEST_F(WallClockTest, MixinListensWhileShownAndFollowsItsMode) {
  auto host = std::make_unique<ClockHost>(clocks);
  WallClock& minute = clocks.of(WallClockMode::minute);
  WallClock& second = clocks.of(WallClockMode::second);
  EXPECT_EQ(host->attachedWallClock(), nullptr);  // not shown yet

  // Showing the widget reaches the mixin through its event filter, which attaches it to the clock
  // of the current mode.
  host->show();
  EXPECT_EQ(host->attachedWallClock(), &minute);
  scheduler.advance(40s);
  EXPECT_EQ(host->rebuilds, 1);
  EXPECT_EQ(host->wallClockTime().local.minute, 6);

  host->hide();
  EXPECT_FALSE(minute.hasListeners());
  scheduler.advance(2min);
  EXPECT_EQ(host->rebuilds, 1);
  host->show();  // back on: listening again, showing the clock's current value
  // The wall time is now 13:08:00. Attaching copies the clock's value without reporting a change,
  // so the rebuild count stays at 1.
  EXPECT_EQ(host->wallClockTime().local.minute, 8);

  host->showSeconds = true;
  // Moves the host from one clock to the other. refreshWallClock compares the time before and
  // after, and reports a change only if the instant or the offset differs.
  host->refreshWallClock();
  EXPECT_EQ(host->attachedWallClock(), &second);
  EXPECT_FALSE(minute.hasListeners());
  EXPECT_EQ(host->rebuilds, 1);  // the same instant at 13:08:00 in both modes
  scheduler.advance(1s);
  EXPECT_EQ(host->rebuilds, 2);

  host->enabled = false;
  host->refreshWallClock();
  EXPECT_EQ(host->attachedWallClock(), nullptr);
  host->enabled = true;
  host->refreshWallClock();
  // Destroying the host while attached must take its listener off the clock, which would otherwise
  // call into a dead widget and keep its timer running.
  host.reset();
  EXPECT_FALSE(second.hasListeners());
  EXPECT_FALSE(second.isScheduled());
}

TEST_F(WallClockTest, BuilderMakesItsChildAgainOnEveryChange) {
  int builds = 0;
  WallClockBuilder builder(
      [&](const ZonedDateTime& time) {
        ++builds;
        // The label carries the second it was built for, so the text at the end proves that the
        // child was made from the new time.
        return std::make_unique<QLabel>(QString::number(time.local.second));
      },
      WallClockMode::second, nullptr, clocks);
  builder.show();
  // The builds up to this point are taken as a baseline, so the test does not depend on how many
  // it takes to show the widget.
  const int atShow = builds;
  scheduler.advance(1s);
  EXPECT_EQ(builds, atShow + 1);
  EXPECT_EQ(static_cast<QLabel*>(builder.child())->text(), QStringLiteral("21"));
}

}  // namespace
}  // namespace meridale
