/*
 * Drives SkyAnimator with hand-picked millisecond times, so the kind, length and frames of a run
 * can be checked without waiting. A call to apply sets a target at a given time and picks a sweep
 * through the hours, a fade between frames, or no run; tick then moves the run on and frame gives
 * what is shown. Expected frames come from the SkyTimeline of the same solar events. Times within
 * a test must grow, because run length depends on the gap between apply calls.
 */
#include "views/sky_animator.h"

#include <gtest/gtest.h>

namespace meridale {
namespace {

using std::chrono::milliseconds;
using SkyRun = SkyAnimator::Run;

const SkySolarEvents kHere = SkySolarEvents::fallback();
SkyHourTarget at(double hour, SkySolarEvents events = kHere) {
  return {hour, events};
}

TEST(SkyAnimatorTest, ChoosesSweepFadeOrCommit) {
  struct Case {
    const char* name;
    double from;
    SkyTarget to;
    SkyRun run;
    // Last and defaulted, so a row leaves it out unless its start uses other solar events.
    SkySolarEvents fromEvents = kHere;
  };
  const SkySolarEvents shortNight{2, 12, 23};
  const SkySolarEvents elsewhere{5, 13, 21.5};
  // The shorter way round the clock counts: 10 to 16 is 6 hours and fades, 5 to 8 is 3 hours and
  // sweeps. 1 to 22 is 3 hours back, but both ends lie in the fallback night, so no run starts.
  const std::vector<Case> cases = {
      {"six hours at one place fades", 10, at(16), SkyRun::fade},
      {"two hours at one place sweeps", 10, at(12), SkyRun::sweep},
      {"through dawn sweeps", 5, at(8), SkyRun::sweep},
      {"across midnight sweeps", 23.5, at(1, shortNight), SkyRun::sweep, shortNight},
      {"night to night is committed", 1, at(22), SkyRun::idle},
      {"12 hours crossfades", 10, at(22), SkyRun::fade},
      {"another place fades", 12, at(7, elsewhere), SkyRun::fade},
      {"a fixed phase fades", 12, SkyPhaseTarget{SkyPhase::night}, SkyRun::fade},
      {"a minute at noon is committed", 12, at(12 + 1 / 60.0), SkyRun::idle},
  };
  for (const auto& c : cases) {
    SkyAnimator sky(at(c.from, c.fromEvents), SkyTransition::interpolated());
    sky.apply(c.to, milliseconds(1000));
    EXPECT_EQ(sky.run(), c.run) << c.name;
    // The new target is taken even when no run starts.
    EXPECT_EQ(sky.target(), c.to) << c.name;
  }
}

TEST(SkyAnimatorTest, RunLengthFollowsTheRateOfChange) {
  SkyAnimator sky(at(5), SkyTransition::interpolated());
  sky.apply(at(6), milliseconds(1000));
  EXPECT_EQ(sky.runDuration(), milliseconds(300));  // the first run
  // The gap since the last apply sets the length, held between 50 and 300 ms: 16 gives 50, 1000
  // gives 300, 200 stays 200.
  sky.apply(at(6.5), milliseconds(1016));
  EXPECT_EQ(sky.runDuration(), milliseconds(50));
  sky.apply(at(7.5), milliseconds(2016));
  EXPECT_EQ(sky.runDuration(), milliseconds(300));
  sky.apply(at(6), milliseconds(2216));
  EXPECT_EQ(sky.runDuration(), milliseconds(200));

  SkyAnimator animated(at(10),
                       SkyTransition::animated(milliseconds(1200), Curve::easeOutQuart(), 2.0));
  animated.apply(at(11), milliseconds(5));
  animated.apply(at(22), milliseconds(21));
  EXPECT_EQ(animated.run(), SkyRun::fade);  // an animated transition never sweeps
  // The 16 ms gap does not shorten this run; the transition's own duration holds.
  EXPECT_EQ(animated.runDuration(), milliseconds(1200));
}

TEST(SkyAnimatorTest, RunsContinueFromWhatIsOnScreen) {
  auto linear = SkyTransition::interpolated();
  // With a straight curve, the share of time equals the share of hours: 150 of 300 ms from 5 to 8
  // is 6.5.
  linear.curve = Curve::linear();
  SkyAnimator sky(at(5), linear);
  const auto timeline = SkyTimeline::of(kHere);
  sky.apply(at(8), milliseconds(0));
  ASSERT_EQ(sky.run(), SkyRun::sweep);
  sky.tick(milliseconds(150));
  EXPECT_EQ(sky.frame(), timeline->frameAt(6.5));  // half-way along the hours, not a blend
  // Interrupted at its middle: the next sweep starts at 6.5, back by 1.5 hours.
  sky.apply(at(5), milliseconds(150));
  EXPECT_EQ(sky.run(), SkyRun::sweep);
  sky.tick(milliseconds(150 + 75));  // 150 ms run: half-way
  EXPECT_EQ(sky.frame(), timeline->frameAt(5.75));
  sky.tick(milliseconds(1000));
  EXPECT_EQ(sky.run(), SkyRun::idle);
  EXPECT_EQ(sky.frame(), timeline->frameAt(5));

  // A fade interrupted by a change of transition to none ends on the target frame.
  sky.apply(at(17), milliseconds(2000));
  ASSERT_EQ(sky.run(), SkyRun::fade);
  // A 300 ms run started at 2000, so this is a third of the way in.
  sky.tick(milliseconds(2100));
  EXPECT_NE(sky.frame(), timeline->frameAt(17));
  sky.setTransition(SkyTransition::none());
  EXPECT_EQ(sky.run(), SkyRun::idle);
  EXPECT_EQ(sky.frame(), timeline->frameAt(17));
  sky.apply(at(3), milliseconds(2200));  // none: applied at once
  EXPECT_EQ(sky.run(), SkyRun::idle);
  EXPECT_EQ(sky.frame(), timeline->frameAt(3));
}

TEST(SkyAnimatorTest, OverflowDecidesLongSweeps) {
  struct Case {
    SkySweepOverflow overflow;
    SkyRun run;
  };
  for (auto [overflow, run] : {Case{SkySweepOverflow::crossfade, SkyRun::fade},
                               {SkySweepOverflow::commit, SkyRun::idle},
                               {SkySweepOverflow::sweep, SkyRun::sweep}}) {
    auto transition = SkyTransition::interpolated();
    transition.overflow = overflow;
    SkyAnimator sky(at(10), transition);
    // An arc of 12 hours is too long for the default sweep, so the overflow setting alone decides
    // the result.
    sky.apply(at(22), milliseconds(0));
    EXPECT_EQ(sky.run(), run);
    if (run == SkyRun::idle) {
      EXPECT_EQ(sky.frame(), SkyTimeline::of(kHere)->frameAt(22));
    }
  }
}

}  // namespace
}  // namespace meridale
