/*
 * Tests how effect drivers run on a manual frame clock, where time passes only in run(). A driver
 * gets its config and, where needed, its links to what lies above through setTree; after mount it
 * may run, and update gives it a new config. hasScheduledFrame tells whether anything still waits
 * for a frame. The times passed to run() come from adding up run and delay times, mostly with some
 * slack.
 */
#include "tazel_effects/animated_effect_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace meridale {
namespace {

using namespace std::chrono_literals;

class DriverTest : public ::testing::Test {
 protected:
  FrameScheduler frames{FrameScheduler::Manual{}};

  static AnimatedEffectConfig oneShot(std::chrono::milliseconds duration, std::int64_t repeat = 0,
                                      bool reverse = false) {
    return {.type = AnimationTriggerType::oneShot,
            .duration = duration,
            .curve = Curve::linear(),
            .repeat = repeat,
            .reverse = reverse};
  }
  static AnimatedEffectConfig animate(QVariant trigger,
                                      AnimationStartState startState = AnimationStartState::idle) {
    return {.trigger = std::move(trigger),
            .type = AnimationTriggerType::trigger,
            .startState = startState,
            .duration = 100ms,
            .curve = Curve::linear()};
  }
  // The follower in the chains: it starts 150 ms after the driver inside it ends and runs for 300
  // ms.
  static AnimatedEffectConfig animateAfter() {
    return {.type = AnimationTriggerType::afterLast,
            .duration = 300ms,
            .curve = Curve::easeOutBack(),
            .resetValues = true,
            .delay = 150ms};
  }
  // `inner` sits directly inside `outer`.
  static void nest(AnimatedEffectState& inner, AnimatedEffectState& outer) {
    // outer is held by reference, so it must outlive inner; the tests declare it first.
    inner.setTree({.driverAbove = [&outer] { return &outer; }, .resetAllAbove = {}});
  }
  void run(std::chrono::milliseconds time) { frames.advanceFrames(time); }
};

// The values a driver passes through, reduced to the ends it reached, in order.
std::vector<double> endsReached(const std::vector<double>& values) {
  std::vector<double> ends;
  for (double v : values) {
    // 0.4, 1, 1, 0.6, 0 gives 1, 0: values between the ends drop out and a repeated end counts
    // once.
    if ((v == 0.0 || v == 1.0) && (ends.empty() || ends.back() != v)) ends.push_back(v);
  }
  return ends;
}

TEST_F(DriverTest, OneShotRunsWhenShownAndReachesItsEnd) {
  AnimatedEffectState driver(frames, oneShot(1s));
  EXPECT_EQ(driver.query().value, 0.0);
  driver.mount();
  run(500ms);
  // Half of a linear run; 0.04 stands for 40 ms of slack.
  EXPECT_NEAR(driver.controllerValue(), 0.5, 0.04);
  run(600ms);
  EXPECT_EQ(driver.controllerValue(), 1.0);
  EXPECT_FALSE(frames.hasScheduledFrame());
}

TEST_F(DriverTest, RepeatingReversingOneShotGoesBackAndForthForEver) {
  AnimatedEffectState driver(frames, oneShot(1s, -1, true));
  std::vector<double> values;
  driver.setOnChanged([&] { values.push_back(driver.controllerValue()); });
  driver.mount();
  run(1500ms);
  EXPECT_NEAR(driver.controllerValue(), 0.5, 0.05);  // on its way back
  run(3s);
  // After 4.5 s the ends came at about 1, 2, 3 and 4 s, and a fifth run is under way.
  EXPECT_EQ(endsReached(values), (std::vector<double>{1, 0, 1, 0}));
  EXPECT_TRUE(frames.hasScheduledFrame());
}

TEST_F(DriverTest, RepeatsThenHandsOverToTheDriverAbove) {
  AnimatedEffectState outer(frames, animateAfter());
  // repeat counts the runs after the first, so 2 makes three.
  AnimatedEffectState inner(frames, oneShot(100ms, 2));
  nest(inner, outer);
  int innerRuns = 0;
  inner.setOnChanged([&] {
    if (inner.controllerValue() == 1.0) ++innerRuns;
  });
  outer.mount();
  inner.mount();
  run(450ms);  // three runs of 100 ms, then the outer driver's 150 ms delay
  EXPECT_EQ(innerRuns, 3);
  // The delay has only just been used up, so the outer driver has not moved.
  EXPECT_EQ(outer.controllerValue(), 0.0);
  run(600ms);
  EXPECT_EQ(innerRuns, 3);
  EXPECT_EQ(outer.controllerValue(), 1.0);
  EXPECT_EQ(outer.query().value, 1.0);
}

TEST_F(DriverTest, RepeatBelowMinusOneRunsOnceAndNeverChains) {
  AnimatedEffectState outer(frames, animateAfter());
  auto config = oneShot(100ms, -2);
  AnimatedEffectState inner(frames, config);
  nest(inner, outer);
  outer.mount();
  inner.mount();
  // A chained outer driver would be done after 100 + 150 + 300 = 550 ms, so 1 s would show it.
  run(1s);
  EXPECT_EQ(inner.controllerValue(), 1.0);
  EXPECT_EQ(outer.controllerValue(), 0.0);
}

TEST_F(DriverTest, TriggerDriversRunOnChangesOnly) {
  struct Case {
    const char* name;
    AnimationStartState startState;
    double firstValue;
  };
  for (const auto& c :
       std::vector<Case>{{"idle", AnimationStartState::idle, 0.0},
                         {"useCurrentValues", AnimationStartState::useCurrentValues, 1.0},
                         {"playImmediately", AnimationStartState::playImmediately, 1.0}}) {
    AnimatedEffectState driver(frames, animate(1, c.startState));
    driver.mount();
    // Longer than the 100 ms run, so playImmediately is at 1 by now; useCurrentValues stands there
    // without a trigger change.
    run(200ms);
    EXPECT_EQ(driver.controllerValue(), c.firstValue) << c.name;
    driver.update(animate(1, c.startState));  // same trigger: nothing runs
    run(20ms);
    EXPECT_EQ(driver.controllerValue(), c.firstValue) << c.name;
    driver.update(animate(2, c.startState));
    EXPECT_EQ(driver.controllerValue(), 0.0) << c.name;  // a run starts from 0 at once
    run(200ms);
    EXPECT_EQ(driver.controllerValue(), 1.0) << c.name;
  }
}

TEST_F(DriverTest, ATriggerChangeHalfWayRestartsFromZero) {
  AnimatedEffectState driver(frames, animate(1));
  driver.mount();
  driver.update(animate(2));
  run(50ms);
  // Half way would be 0.5; the loose bound only shows that the run was under way.
  EXPECT_GT(driver.controllerValue(), 0.3);
  driver.update(animate(3));
  EXPECT_EQ(driver.controllerValue(), 0.0);
  run(150ms);
  EXPECT_EQ(driver.controllerValue(), 1.0);
}

TEST_F(DriverTest, SkipIfJumpsToTheEndWithoutRepeatsOrChaining) {
  AnimatedEffectState outer(frames, animateAfter());
  auto config = oneShot(1s, 3);
  config.skipIf = [] { return std::optional<bool>(true); };
  AnimatedEffectState inner(frames, config);
  nest(inner, outer);
  // The skip already shows in the query before mount.
  EXPECT_EQ(inner.query().value, 1.0);
  outer.mount();
  inner.mount();
  EXPECT_EQ(inner.controllerValue(), 1.0);
  // Past the 150 ms delay and 300 ms run of the outer driver, had it been started.
  run(2s);
  EXPECT_EQ(outer.controllerValue(), 0.0);
  EXPECT_FALSE(frames.hasScheduledFrame());
}

TEST_F(DriverTest, DelayedRunsWaitAndDoNothingOnceTheDriverIsGone) {
  auto config = oneShot(100ms);
  config.delay = 200ms;
  {
    AnimatedEffectState driver(frames, config);
    driver.mount();
    run(150ms);
    EXPECT_EQ(driver.controllerValue(), 0.0);
    // 350 ms in total, past the 200 ms delay and the 100 ms run.
    run(200ms);
    EXPECT_EQ(driver.controllerValue(), 1.0);
  }
  {
    AnimatedEffectState driver(frames, config);
    driver.mount();
    // Unmounted while the delay is still pending; the 400 ms below would otherwise reach the end
    // of the run.
    driver.unmount();
    run(400ms);
    EXPECT_EQ(driver.controllerValue(), 0.0);
  }
}

TEST_F(DriverTest, ADriverWithNothingAboveSimplyStops) {
  AnimatedEffectState driver(frames, animate(1));
  driver.mount();
  driver.update(animate(2));
  run(300ms);
  EXPECT_EQ(driver.controllerValue(), 1.0);
  EXPECT_FALSE(frames.hasScheduledFrame());
}

// A leaf driver for the reset test; loops says whether the reset sets it running again.
struct ResetAllCase {
  const char* name;
  AnimatedEffectConfig innerConfig;
  bool loops;
};

TEST_F(DriverTest, ResetAllSetsTheChainBackAndRestartsAOneShotLeaf) {
  const std::vector<ResetAllCase> cases = {
      {"one-shot leaf loops", oneShot(100ms), true},
      {"trigger leaf stops at zero", animate(1, AnimationStartState::playImmediately), false},
  };
  for (const auto& c : cases) {
    AnimatedEffectState outer(frames, animateAfter());
    AnimatedEffectState inner(frames, c.innerConfig);
    // Lists the chain from the outside in; the innermost driver is the one expected as the leaf
    // below.
    ResetAllAnimationsEffectState resetAll([&] {
      return std::vector<AnimatedEffectState*>{&outer, &inner};
    });
    // Set before mount, so the links are there when the one-shot leaf starts.
    outer.setTree({.driverAbove = {}, .resetAllAbove = [&] { return &resetAll; }});
    nest(inner, outer);
    std::vector<double> outerValues;
    outer.setOnChanged([&] { outerValues.push_back(outer.controllerValue()); });
    outer.mount();
    inner.mount();

    run(700ms);  // inner 100 ms, delay 150 ms, outer 300 ms, then the reset
    EXPECT_EQ(endsReached(outerValues), (std::vector<double>{1, 0})) << c.name;
    if (c.loops) {
      EXPECT_GT(inner.controllerValue(), 0.0) << c.name;
      // A lap takes 550 ms, so at 1400 ms two are over and the third is short of the outer end at
      // 1650 ms.
      run(700ms);
      EXPECT_EQ(endsReached(outerValues), (std::vector<double>{1, 0, 1, 0})) << c.name;
    } else {
      // After the reset a trigger leaf waits for a new trigger, even one that played at once on
      // mount.
      EXPECT_EQ(inner.controllerValue(), 0.0) << c.name;
      EXPECT_FALSE(frames.hasScheduledFrame()) << c.name;
    }
    EXPECT_EQ(resetAll.findLeafAnimatedEffectState(), &inner) << c.name;
    outer.unmount();
    inner.unmount();
  }
}

// Both enums print as type name, dot, value name.
TEST(AnimationEnumTest, TextForms) {
  EXPECT_EQ(toString(AnimationTriggerType::afterLast), "AnimationTriggerType.afterLast");
  EXPECT_EQ(toString(AnimationStartState::useCurrentValues),
            "AnimationStartState.useCurrentValues");
}

}  // namespace
}  // namespace meridale
