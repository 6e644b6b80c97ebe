/*
 * Checks the spring maths first, then the motion that plays it. The simulation tests sample
 * position directly by time in seconds, while the motion tests drive a manual frame scheduler, so
 * time passes only through advanceFrames and results don't depend on the real clock.
 */
#include "tazel_effects/spring.h"

#include <gtest/gtest.h>

namespace meridale {
namespace {

using namespace std::chrono_literals;

TEST(SpringTest, DurationGivesACriticallyDampedSpring) {
  struct Case {
    double seconds, stiffness, damping;
  };
  // With mass 1, stiffness is (2π / seconds)² and critical damping is 2·√stiffness: for 0.35 s,
  // 2·√322.27 ≈ 35.90.
  for (const Case& c : {Case{0.35, 322.27, 35.90}, Case{1.0, 39.48, 12.57}}) {
    const auto spring = SpringDescription::withDuration(c.seconds);
    EXPECT_EQ(spring.mass, 1);
    EXPECT_NEAR(spring.stiffness, c.stiffness, 0.01) << c.seconds;
    EXPECT_NEAR(spring.damping, c.damping, 0.01) << c.seconds;
  }
}

TEST(SpringTest, PressFromRestDipsWithoutOvershootAndSettles) {
  const SpringSimulation press(SpringDescription::withDuration(0.35), 1.0, 0.96, 0);
  EXPECT_NEAR(press.x(0.1), 0.9786, 0.0001);
  // Negative means not settled yet, so only the first done time is kept; it comes later than the
  // spring's 0.35 s duration.
  double settled = -1;
  for (double t = 0; t <= 1.0; t += 0.001) {
    EXPECT_GE(press.x(t), 0.96) << t;
    if (settled < 0 && press.isDone(t)) settled = t;
  }
  EXPECT_NEAR(settled, 0.487, 0.005);
}

TEST(SpringTest, RedirectKeepsTheSpeedAndEndsTheEarlierWait) {
  FrameScheduler frames{FrameScheduler::Manual{}};
  int changes = 0;
  SpringMotion motion(frames, SpringDescription::withDuration(0.35), 1.0, [&] { ++changes; });
  int firstDone = 0, secondDone = 0;
  motion.animateTo(0.96, [&] { ++firstDone; });
  frames.advanceFrames(80ms);
  const double speed = motion.velocity();
  ASSERT_LT(speed, 0);
  const double at = motion.value();
  motion.animateTo(1.0, [&] { ++secondDone; });
  EXPECT_EQ(firstDone, 1);
  // Exact equality holds because no frame runs between the two readings.
  EXPECT_EQ(motion.velocity(), speed);
  // Still heading down for a moment: the speed carried over.
  frames.advanceFrames(34ms);
  EXPECT_LT(motion.value(), at);
  frames.advanceFrames(1s);
  EXPECT_EQ(motion.value(), 1.0);
  EXPECT_FALSE(motion.isAnimating());
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(secondDone, 1);
  EXPECT_GT(changes, 10);
}

TEST(SpringTest, JumpAndStopEndTheWait) {
  FrameScheduler frames{FrameScheduler::Manual{}};
  SpringMotion motion(frames, SpringDescription::withDuration(1), 1.0, {});
  int done = 0;
  motion.animateTo(1.035, [&] { ++done; });
  motion.jumpTo(1.0);
  EXPECT_EQ(done, 1);
  motion.animateTo(1.035, [&] { ++done; });
  motion.stop();
  EXPECT_EQ(done, 2);
  // Frames after the stop must not run either callback a second time.
  frames.advanceFrames(2s);
  EXPECT_EQ(done, 2);
}

}  // namespace
}  // namespace meridale
