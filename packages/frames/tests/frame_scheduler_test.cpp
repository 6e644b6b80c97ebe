/*
 * Checks the scheduler and the Ticker built on it, mostly on a manual clock where each expected
 * time can be worked out exactly. The remaining tests use the event loop and real windows, so they
 * wait for a condition and then check what must hold whatever the timing. Callbacks record into
 * locals captured by reference, so those locals are declared before the scheduler or ticker that
 * may call them.
 */
#include "frames/frame_scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QQuickWindow>

#include "frames/ticker.h"
#include "test_support/event_loop.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using Duration = FrameScheduler::Duration;

TEST(FrameSchedulerTest, FrameCallbacksRunOnceAtTheNextFrameThenTheSchedulerIsIdle) {
  FrameScheduler frames{FrameScheduler::Manual{}};
  std::vector<Duration> seen;
  frames.scheduleFrameCallback([&](Duration t) { seen.push_back(t); });
  EXPECT_TRUE(frames.hasScheduledFrame());

  frames.advance(16ms);
  frames.advance(16ms);

  // The frame runs after the clock has moved, so it carries 16 ms, not zero. The second step finds
  // nothing queued and does not count as a frame.
  EXPECT_EQ(seen, (std::vector<Duration>{16ms}));
  EXPECT_FALSE(frames.hasScheduledFrame());
  EXPECT_EQ(frames.frameCount(), 1u);
}

TEST(FrameSchedulerTest, OrderWithinAFrameAndCallbacksAddedOrCancelledDuringIt) {
  FrameScheduler frames{FrameScheduler::Manual{}};
  std::vector<std::string> log;
  FrameScheduler::CallbackId second = 0;
  // Added before the frame callbacks, to show that it still runs after them.
  frames.addPostFrameCallback([&] { log.push_back("post"); });
  frames.scheduleFrameCallback([&](Duration) {
    log.push_back("first");
    // `second` is captured by reference and gets its id below, before any frame runs. The lower id
    // runs first, so the cancelled callback is still waiting at this point.
    frames.cancelFrameCallback(second);
    frames.scheduleFrameCallback([&](Duration) { log.push_back("next frame"); });
  });
  second = frames.scheduleFrameCallback([&](Duration) { log.push_back("cancelled"); });
  frames.scheduleFrameCallback([&](Duration) { log.push_back("third"); });

  frames.runFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "post"}));
  frames.runFrame();
  EXPECT_EQ(log.back(), "next frame");
}

TEST(FrameSchedulerTest, DelayedCallsFireInTimeOrderOnTheSchedulersClock) {
  FrameScheduler frames{FrameScheduler::Manual{}};
  std::vector<std::pair<std::string, Duration>> log;
  frames.callAfter(300ms, [&] { log.emplace_back("late", frames.now()); });
  frames.callAfter(100ms, [&] {
    log.emplace_back("early", frames.now());
    // A call made from a delayed call and due within the same step still fires in it.
    frames.callAfter(50ms, [&] { log.emplace_back("chained", frames.now()); });
  });
  const auto cancelled = frames.callAfter(200ms, [&] { log.emplace_back("cancelled", 0ms); });
  frames.cancelCall(cancelled);

  // One millisecond short of the earliest call.
  frames.advance(99ms);
  EXPECT_TRUE(log.empty());
  // Moves the clock from 99 to 1099 ms, halting at 100, 150 and 300 on the way; the chained call
  // is due at 100 + 50.
  frames.advance(1s);

  EXPECT_EQ(log, (std::vector<std::pair<std::string, Duration>>{
                     {"early", 100ms}, {"chained", 150ms}, {"late", 300ms}}));
  EXPECT_EQ(frames.now(), 1099ms);
  EXPECT_FALSE(frames.hasScheduledFrame());
}

TEST(FrameSchedulerTest, TickerCountsFromItsFirstFrameAndStopsCleanly) {
  FrameScheduler frames{FrameScheduler::Manual{}};
  std::vector<Duration> ticks;
  {
    Ticker ticker(frames, [&](Duration elapsed) { ticks.push_back(elapsed); });
    frames.advance(5ms);  // nothing runs before start
    ticker.start();
    // The clock reaches 15 ms here, which becomes the ticker's start time. The frames at 15, 31
    // and 47 ms therefore tick with 0, 16 and 32.
    frames.advance(10ms);
    frames.advance(16ms);
    frames.advance(16ms);
    EXPECT_TRUE(ticker.isActive());
    ticker.stop();
    frames.advance(16ms);
    EXPECT_EQ(ticks, (std::vector<Duration>{0ms, 16ms, 32ms}));

    ticker.start();  // a restart counts from its own first frame
    // The clock stood at 63 ms, so the new start time is 79 and the frame at 95 gives 16.
    frames.advance(16ms);
    frames.advance(16ms);
    EXPECT_EQ(ticks.back(), 16ms);
  }
  // A destroyed ticker leaves no frame behind it.
  EXPECT_FALSE(frames.hasScheduledFrame());
}

TEST(FrameSchedulerTest, TickerStoppedFromItsOwnTickAsksForNoFurtherFrame) {
  FrameScheduler frames{FrameScheduler::Manual{}};
  int ticks = 0;
  Ticker* self = nullptr;
  Ticker ticker(frames, [&](Duration) {
    // The tick has already queued its next frame by now, so stop() must cancel that one too.
    if (++ticks == 2) self->stop();
  });
  self = &ticker;
  ticker.start();
  // Twelve steps, so a ticker that kept running would go well past two ticks.
  frames.advanceFrames(200ms);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(frames.hasScheduledFrame());
}

TEST(FrameSchedulerTest, AFailingCallbackDoesNotStopTheOthers) {
  FrameScheduler frames{FrameScheduler::Manual{}};
  bool ran = false;
  frames.scheduleFrameCallback([](Duration) { throw std::runtime_error("broken"); });
  // Has the higher id, so it runs after the throw.
  frames.scheduleFrameCallback([&](Duration) { ran = true; });
  frames.runFrame();
  EXPECT_TRUE(ran);
}

// The timer-driven scheduler really produces frames from the event loop and falls idle after.
TEST(FrameSchedulerTest, TimerDrivenSchedulerDeliversFramesAndGoesIdle) {
  FrameScheduler frames;
  int ticks = 0;
  // Declared after `frames` so that it is destroyed first: its destructor calls into the
  // scheduler.
  Ticker ticker(frames, [&](Duration) { ++ticks; });
  ticker.start();
  ASSERT_TRUE(testing::waitUntil([&] { return ticks >= 3; }));
  ticker.stop();
  bool delayed = false;
  frames.callAfter(1ms, [&] { delayed = true; });
  ASSERT_TRUE(testing::waitUntil([&] { return delayed; }));
  EXPECT_FALSE(frames.hasScheduledFrame());
}

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

TEST(FrameSchedulerWindowTest, FramesAreTheFollowedWindowsFramesWhileItIsOnScreen) {
  QQuickWindow window;
  window.resize(40, 40);
  window.show();
  // Until the window is exposed the scheduler uses its timer, and those ticks would count as
  // outside a window frame.
  ASSERT_TRUE(testing::waitUntil([&] { return window.isExposed(); }));
  // Set first in each window frame, cleared once the frame goes on to the scene graph.
  bool inWindowFrame = false;
  // Connected before followWindow() because Qt calls slots in connection order: the flag has to be
  // set before the scheduler's own slot runs the ticks.
  QObject::connect(&window, &QQuickWindow::afterAnimating, [&] { inWindowFrame = true; });
  // With a threaded render loop this signal comes from the render thread while the GUI thread is
  // blocked. A direct connection clears the flag at that moment; a queued one would clear it
  // later, perhaps during another frame.
  QObject::connect(
      &window, &QQuickWindow::beforeSynchronizing, &window, [&] { inWindowFrame = false; },
      Qt::DirectConnection);
  FrameScheduler frames;
  frames.followWindow(&window);
  EXPECT_EQ(frames.followedWindow(), &window);

  int ticks = 0, outsideWindowFrames = 0;
  Ticker ticker(frames, [&](Duration) {
    ++ticks;
    if (!inWindowFrame) ++outsideWindowFrames;
  });
  ticker.start();
  // Each tick asks for the next frame, so the window keeps drawing while the ticker runs.
  ASSERT_TRUE(testing::waitUntil([&] { return ticks >= 3; }));
  ticker.stop();
  EXPECT_EQ(outsideWindowFrames, 0);
}

TEST(FrameSchedulerWindowTest, ATimerStandsInWhileTheWindowIsNotOnScreen) {
  QQuickWindow window;  // never shown
  FrameScheduler frames;
  frames.followWindow(&window);
  bool ran = false;
  // The followed window is not exposed, so the request starts the timer instead of updating the
  // window.
  frames.scheduleFrameCallback([&](Duration) { ran = true; });
  EXPECT_TRUE(testing::waitUntil([&] { return ran; }));
}

}  // namespace
}  // namespace meridale
