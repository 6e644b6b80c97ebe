/*
 * Drives the slider's control without a window: touches, keys and owner values go in, and the
 * reports and feedback kept by a recorder are compared in order. A value is a fraction of a day
 * and may pass 1, which means the next day. Touches and keys start from the current value, or from
 * the shown time when there is none, and the results land on steps of the day. Callbacks must be
 * set first, since a control without them ignores input.
 */
#include "views/sunlight_slider_control.h"

#include <box_store/box.h>
#include <box_store/box_store.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace meridale {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

// Records what the slider reports and the feedback it gives, in order.
struct Recorder {
  std::vector<std::string> calls;
  int haptics = 0;
  int clicks = 0;
  std::vector<double> ticks;

  // The functions hold a pointer to this recorder, so it must outlive the control and stay where
  // it is; declaring it before the control ensures the first.
  SliderFeedback feedback() {
    return {[this] { ++haptics; }, [this] { ++clicks; }, [this](double v) { ticks.push_back(v); }};
  }
  SunlightSliderControl::Callbacks callbacks() {
    return {[this](double v) { calls.push_back("changed " + text(v)); },
            [this](double v) { calls.push_back("start " + text(v)); },
            [this](std::optional<double> v) {
              calls.push_back("end " + (v ? text(*v) : std::string("none")));
            }};
  }
  // Cuts after seven characters and does not round: 25/96 is 0.260417 and gives 0.26041, which the
  // expected strings rely on.
  static std::string text(double v) { return std::to_string(v).substr(0, 7); }
};

const SliderSolarEvents kEvents{hours(6) + minutes(10), hours(12) + minutes(5), hours(18)};

TEST(SunlightSliderControlTest, DiscretizeStepsAndSnaps) {
  // Worked example: 0.26 of 96 steps is 24.96, which rounds to step 25 at 0.2604. Sunrise at 370
  // of 1440 minutes is 0.2569, within 0.01, so it wins over the step when events are shown.
  struct Case {
    const char* name;
    double x;
    std::optional<bool> showSolarEvents;
    bool settingShow;
    bool withEvents;
    double steps;
    double want;
  } cases[] = {
      {"96 steps round 0.123 up", 0.123, std::nullopt, true, false, 96, 12.0 / 96},
      {"snaps to sunrise within 0.01", 0.26, std::nullopt, true, true, 96, 370.0 / 1440},
      {"parameter off: no snapping", 0.26, false, true, true, 96, 25.0 / 96},
      {"setting off: no snapping", 0.26, std::nullopt, false, true, 96, 25.0 / 96},
      {"parameter on beats the setting", 0.26, true, false, true, 96, 370.0 / 1440},
      {"no location: no snapping", 0.26, std::nullopt, true, false, 96, 25.0 / 96},
      {"snaps to noon", 0.5, std::nullopt, true, true, 96, 725.0 / 1440},
      {"24 steps", 0.3, std::nullopt, true, false, 24, 7.0 / 24},
      {"half a step rounds away from zero", -0.5 / 96, std::nullopt, true, false, 96, -1.0 / 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    SunlightSliderControl control(recorder.feedback());
    SunlightSliderSettings settings;
    settings.steps = c.steps;
    settings.showSolarEvents = c.settingShow;
    control.setSettings(settings);
    control.setShowSolarEvents(c.showSolarEvents);
    if (c.withEvents) control.setSolarEvents(kEvents);
    EXPECT_NEAR(control.discretize(c.x), c.want, 1e-12);
  }
}

TEST(SunlightSliderControlTest, TiesGoToSunset) {
  // Sunrise and sunset exactly 1/128 of a day from noon's step, both within 0.01.
  SunlightSliderControl control({});
  // These are 0.4921875 and 0.5078125 of a day, both exact in binary, so their distances from 0.5
  // are truly equal. Noon at 12:30 is 0.0208 away and out of reach.
  control.setSolarEvents(SliderSolarEvents{milliseconds(42'525'000), hours(12) + minutes(30),
                                           milliseconds(43'875'000)});
  EXPECT_DOUBLE_EQ(control.discretize(0.5), 0.5078125);
}

TEST(SunlightSliderControlTest, DragIsRelativeAndGivesOneFeedbackPerStep) {
  Recorder recorder;
  SunlightSliderControl control(recorder.feedback());
  control.setCallbacks(recorder.callbacks());
  control.setShownFraction(0.25);
  control.setValue(std::nullopt);
  // Touching at x 300 does not jump there: the drag starts at the shown time.
  control.startInteraction(300);
  // Without a value the touch first pins the shown time and reports it as a change, and only then
  // reports the start.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"changed 0.25000", "start 0.25000"}));
  EXPECT_EQ(recorder.haptics, 0);
  // 960 px wide: 10 px is 1/96 of a day.
  control.updateInteraction(303, 960);  // same step
  control.updateInteraction(310, 960);  // next step
  control.updateInteraction(312, 960);  // same step
  // 30 px from the touch is 3/96, so the value goes from step 25 to 27, or 0.28125, and the
  // skipped step gives no feedback of its own.
  control.updateInteraction(330, 960);  // two steps further: one feedback
  EXPECT_EQ(recorder.haptics, 2);
  EXPECT_EQ(recorder.ticks, (std::vector<double>{0.5, 0.5}));
  control.endInteraction();
  EXPECT_EQ(recorder.calls.back(), "end 0.28125");
  EXPECT_FALSE(control.dragging());
  EXPECT_FALSE(control.lastFeedbackValue());
  // The whole width to the right is the next day at the same time.
  recorder.calls.clear();
  control.startInteraction(0);
  control.updateInteraction(960, 960);
  EXPECT_EQ(recorder.calls.back(), "changed 1.28125");
}

TEST(SunlightSliderControlTest, FeedbackFollowsTheSettings) {
  Recorder recorder;
  SunlightSliderControl control(recorder.feedback());
  control.setCallbacks(recorder.callbacks());
  SunlightSliderSettings settings;
  settings.hapticFeedback = false;
  settings.soundVolume = 0.8;
  control.setSettings(settings);
  control.setValue(0.5);
  control.startInteraction(0);
  control.updateInteraction(20, 960);
  EXPECT_EQ(recorder.haptics, 0);
  EXPECT_EQ(recorder.ticks, (std::vector<double>{0.8}));
  settings.soundEffects = false;
  control.setSettings(settings);
  // 40 px is 4/96 from the touch, a new step that would tick again; the setting changed in
  // mid-drag already holds for it.
  control.updateInteraction(40, 960);
  EXPECT_EQ(recorder.ticks.size(), 1u);
}

TEST(SunlightSliderControlTest, DoubleTapResetsToNone) {
  Recorder recorder;
  SunlightSliderControl control(recorder.feedback());
  control.setCallbacks(recorder.callbacks());
  control.setValue(0.4);
  control.reset();
  // A reset is reported as an end alone, without a start or a change before it.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"end none"}));
  EXPECT_EQ(recorder.clicks, 1);
  EXPECT_FALSE(control.value());
}

TEST(SunlightSliderControlTest, KeysPinTheShownTimeAndStepWithoutSnapping) {
  Recorder recorder;
  SunlightSliderControl control(recorder.feedback());
  control.setCallbacks(recorder.callbacks());
  control.setSolarEvents(kEvents);
  // At now (09:05, shown): a key pins the nearest step (09:00) and moves one step on.
  control.setValue(std::nullopt);
  control.setShownFraction(9.0 / 24 + 5.0 / 1440);
  // 09:05 is 36.33 steps, pinned to 36 (0.375) and reported as the start; one step less is 35/96,
  // reported as change and end.
  control.decrease();
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"start 0.37500", "changed 0.36458", "end 0.36458"}));
  recorder.calls.clear();
  // Next to sunrise (06:10): 06:00 + one step is 06:15, not snapped.
  control.setValue(0.25);
  control.increase();
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"start 0.25000", "changed 0.26041", "end 0.26041"}));
  control.decrease();
  control.decrease();
  // Two steps back from step 25 give 23, counted from the unsnapped value.
  EXPECT_DOUBLE_EQ(*control.value(), 0.25 - 1.0 / 96);
  EXPECT_EQ(recorder.haptics, 0);
}

TEST(SunlightSliderControlTest, DisabledIgnoresEverything) {
  Recorder recorder;
  // No callbacks are set, which leaves the control disabled. The recorder's feedback is attached,
  // so a click from the reset would be seen.
  SunlightSliderControl control(recorder.feedback());
  control.setValue(0.5);
  control.startInteraction(0);
  control.updateInteraction(100, 200);
  control.endInteraction();
  control.reset();
  control.increase();
  EXPECT_FALSE(control.enabled());
  EXPECT_FALSE(control.dragging());
  EXPECT_EQ(*control.value(), 0.5);
  EXPECT_EQ(recorder.clicks, 0);
}

TEST(SunlightSliderControlTest, OwnerValuesAfterADrag) {
  struct Case {
    double owner;
    double want;
  } cases[] = {{0.125, 1.125}, {0.375, 0.375}, {1.12, 1.12}};
  // 0.125 is the same time of day as the dragged 1.125, so the control keeps the day it reached.
  // 0.375 is another time, and 1.12 is not a whole day away, so both replace the value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    Recorder recorder;
    SunlightSliderControl control(recorder.feedback());
    control.setCallbacks(recorder.callbacks());
    control.setValue(0.125);
    control.startInteraction(0);
    control.updateInteraction(100, 100);  // to 1.125
    // While dragging the owner's values are not taken.
    control.setValue(1.125);
    control.endInteraction();
    ASSERT_DOUBLE_EQ(*control.value(), 1.125);
    control.setValue(c.owner);
    EXPECT_DOUBLE_EQ(*control.value(), c.want);
  }
  // The same parameter again changes nothing; none replaces.
  SunlightSliderControl control({});
  control.setValue(0.2);
  control.setValue(0.2);
  EXPECT_EQ(control.value(), 0.2);
  control.setValue(std::nullopt);
  EXPECT_FALSE(control.value());
}

TEST(SunlightSliderControlTest, SettingsFromTheBox) {
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  EXPECT_EQ(SunlightSliderSettings::read(&settings).steps, 96);
  settings.put("slider_steps", 288);
  settings.put("show_solar_events", false);
  settings.put("slider_sound_volume", 0.2);
  settings.put("slider_haptic_feedback", "yes");  // another type: the default
  const auto read = SunlightSliderSettings::read(&settings);
  EXPECT_EQ(read.steps, 288);
  EXPECT_FALSE(read.showSolarEvents);
  EXPECT_EQ(read.soundVolume, 0.2);
  EXPECT_TRUE(read.hapticFeedback);
  // Zero steps cannot divide a day, so reading falls back to 96, as it does for an empty box.
  settings.put("slider_steps", 0);
  EXPECT_EQ(SunlightSliderSettings::read(&settings).steps, 96);
}

}  // namespace
}  // namespace meridale
