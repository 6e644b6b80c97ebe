/*
 * Checks typed settings keys against in-memory boxes, then the settings object that sits on top of
 * a box. A typed key carries a name and reads its value from a box, falling back on a default. The
 * tests also put raw values under the same names to see what a typed read makes of them. One table
 * of names and defaults serves twice: for an empty box, and for a box that sign-out has cleared.
 * The last test attaches a box to the shared AppSettings object and has to detach it again.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <variant>

#include "box_store/box_store.h"
#include "settings/app_settings.h"
#include "settings/settings_keys.h"
#include "shell/sign_out.h"

namespace meridale {
namespace {

using Value = std::variant<bool, int, double, std::string>;

struct DefaultCase {
  std::string_view key;
  Value expected;
};

// Finds the typed key by name and returns what it reads as a variant, so one loop can compare keys
// of four value types. An unknown name records a failure and then returns false only because some
// value is needed; a row expecting false would compare equal, but the test has failed by then.
Value readDefault(const Box& box, std::string_view key) {
  namespace s = settings;
  // The keys are grouped by type because a braced list of pointers needs a single element type. A
  // new row in kDefaults also needs its key in the matching group, or the lookup falls through to
  // the failure.
  for (const auto* k :
       {&s::showSeconds, &s::use24HourFormat, &s::useNativeDigits, &s::showZeroForNoDiff,
        &s::alwaysOnTop, &s::showInSystemTray, &s::shouldPreserveWindowPosition,
        &s::useSystemTimezone, &s::alwaysShowScrollbars, &s::sliderHapticFeedback,
        &s::sliderSoundEffects, &s::showSolarEvents, &s::cloudNotifications, &s::resizableWindow,
        &s::showUrlBar, &s::useFakePeople}) {
    if (k->name == key) return k->read(box);
  }
  for (const auto* k : {&s::visualDensity, &s::sliderSteps}) {
    if (k->name == key) return k->read(box);
  }
  for (const auto* k : {&s::sliderSoundVolume, &s::windowWidth, &s::windowHeight}) {
    if (k->name == key) return k->read(box);
  }
  for (const auto* k : {&s::tagClockMode, &s::detailsReferenceTimezone}) {
    if (k->name == key) return k->read(box);
  }
  ADD_FAILURE() << "no typed key " << key;
  return false;
}

// Variant equality compares the held type as well as the value, so the form of each literal
// matters: 0 is an int and 360.0 a double, and an int 360 would not equal the double read for
// window_width.
const DefaultCase kDefaults[] = {
    {"show_seconds", false},
    {"use_24_hour_format", false},
    {"use_native_digits", true},
    {"show_zero_for_no_diff", false},
    {"tag_clock_mode", std::string("average")},
    {"always_on_top", false},
    {"show_in_system_tray", false},
    {"should_preserve_window_position", true},
    {"use_system_timezone", false},
    {"visual_density", 0},
    {"always_show_scrollbars", true},
    {"slider_haptic_feedback", true},
    {"slider_sound_effects", true},
    {"slider_sound_volume", 0.5},
    {"show_solar_events", true},
    {"slider_steps", 96},
    {"cloud_notifications", true},
    {"resizable_window", false},
    {"show_url_bar", false},
    {"use_fake_people", false},
    {"details_reference_timezone", std::string("UTC")},
    {"window_width", 360.0},
    {"window_height", 700.0},
};

TEST(SettingsKeys, AbsentKeysReadAsTheirReadersDefaults) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
  for (const auto& c : kDefaults) {
    EXPECT_EQ(readDefault(box, c.key), c.expected) << c.key;
  }
  // These keys are not in the table; the last two are read from the box "general", not from
  // "settings".
  EXPECT_FALSE(settings::localePreference.read(box));
  EXPECT_FALSE(settings::systemTrayEdge.read(box));
  EXPECT_FALSE(settings::isFirstRun.read(store->openBox("general")));
  EXPECT_FALSE(settings::onboardingDemoPending.read(store->openBox("general")));
}

// A stored value of the wrong type is not converted. Two rows show it well: 0 under
// use_native_digits still reads true, so it is not taken for false, and 1.5 under visual_density
// reads 0, where truncating would give 1.
TEST(SettingsKeys, AValueOfAnotherTypeReadsAsTheDefault) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
  box.put("slider_steps", "96");
  box.put("use_native_digits", 0);
  box.put("slider_sound_volume", "loud");
  box.put("tag_clock_mode", 1);
  box.put("visual_density", 1.5);
  EXPECT_EQ(settings::sliderSteps.read(box), 96);
  EXPECT_TRUE(settings::useNativeDigits.read(box));
  EXPECT_EQ(settings::sliderSoundVolume.read(box), 0.5);
  EXPECT_EQ(settings::tagClockMode.read(box), "average");
  EXPECT_EQ(settings::visualDensity.read(box), 0);
  // An integer is a volume too.
  box.put("slider_sound_volume", 1);
  EXPECT_EQ(settings::sliderSoundVolume.read(box), 1.0);
}

// Each written value differs from its key's default (96, 0.5, "average" and true), so a lost write
// would show.
TEST(SettingsKeys, WrittenValuesReadBackInTheirOwnType) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
  settings::sliderSteps.write(box, 288);
  settings::sliderSoundVolume.write(box, 0.05);
  settings::tagClockMode.write(box, "median");
  settings::useNativeDigits.write(box, false);
  // Looks at the raw stored value, since a typed read alone would not tell how the number was
  // stored.
  EXPECT_TRUE(box.get("slider_steps").is_number_integer());
  EXPECT_EQ(settings::sliderSteps.read(box), 288);
  EXPECT_EQ(settings::sliderSoundVolume.read(box), 0.05);
  EXPECT_EQ(settings::tagClockMode.read(box), "median");
  EXPECT_FALSE(settings::useNativeDigits.read(box));
}

// A position exists only when both coordinates are present and numeric. The lambda reads the box
// afresh at each step: x alone gives none, a y stored as the text "20" gives none, the integer 20
// beside the double 10.0 gives {10, 20}, and removing x gives none again.
TEST(SettingsKeys, APositionNeedsBothOfItsKeys) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
  const auto position = [&] {
    return settings::readPosition(box, settings::windowX, settings::windowY);
  };
  EXPECT_FALSE(position());
  box.put("window_x", 10.0);
  EXPECT_FALSE(position());
  box.put("window_y", "20");
  EXPECT_FALSE(position());
  box.put("window_y", 20);
  EXPECT_EQ(position(), (settings::Position{10, 20}));
  box.remove("window_x");
  EXPECT_FALSE(position());
}

TEST(SettingsKeys, SignOutKeepsOnlyTheWindowGeometry) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
  // Every key of the table holds a value other than its default.
  for (const auto key : settings::settingsBoxKeys()) box.put(key, "written");
  // The text "written" would read as the default under a key that is not text, so these keys get
  // values of their own type. After the clearing, true and 24 must read as false and 96 again.
  settings::showSeconds.write(box, true);
  settings::sliderSteps.write(box, 24);
  settings::windowWidth.write(box, 800);
  settings::windowHeight.write(box, 600);
  settings::windowX.write(box, 5);
  settings::windowY.write(box, 6);
  box.put("something_else", true);

  clearPreferencesKeepingWindowGeometry(box);

  std::vector<std::string> left = box.keys();
  // The two iterators come from two calls, so keptOnSignOut() has to refer to one lasting
  // sequence; a container returned by value would give iterators of two different temporaries.
  std::vector<std::string> kept(settings::keptOnSignOut().begin(), settings::keptOnSignOut().end());
  std::sort(left.begin(), left.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
  EXPECT_EQ(settings::windowWidth.read(box), 800);
  EXPECT_EQ(settings::windowHeight.read(box), 600);
  EXPECT_EQ(settings::readPosition(box, settings::windowX, settings::windowY),
            (settings::Position{5, 6}));
  for (const auto& c : kDefaults) {
    // Kept keys still hold what was written: a width of 800 would fail against the table's 360.
    if (settings::isKeptOnSignOut(c.key)) continue;
    EXPECT_EQ(readDefault(box, c.key), c.expected) << c.key;
  }
  EXPECT_FALSE(settings::localePreference.read(box));
}

TEST(AppSettings, EachKeySignalsOnlyItsOwnProperty) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
  AppSettings* settings = AppSettings::instance();
  settings->setBox(&box);
  // The spies are made after the box is attached, so a signal sent by attaching would not be
  // counted.
  QSignalSpy seconds(settings, &AppSettings::showSecondsChanged);
  QSignalSpy steps(settings, &AppSettings::sliderStepsChanged);
  QSignalSpy locale(settings, &AppSettings::localePreferenceChanged);

  EXPECT_EQ(settings->sliderSteps(), 96);
  settings->setSliderSteps(48);
  EXPECT_EQ(steps.count(), 1);
  EXPECT_EQ(seconds.count(), 0);
  EXPECT_EQ(box.get("slider_steps"), 48);
  // Writers that go to the box directly are heard too.
  box.put("show_seconds", true);
  EXPECT_EQ(seconds.count(), 1);
  EXPECT_TRUE(settings->showSeconds());
  box.put("locale_preference", "ar");
  EXPECT_EQ(locale.count(), 1);
  EXPECT_EQ(settings->localePreference(), "ar");
  EXPECT_EQ(steps.count(), 1);

  // Without a box: the defaults, and writes go nowhere.
  settings->setBox(nullptr);
  EXPECT_EQ(settings->sliderSteps(), 96);
  EXPECT_FALSE(settings->showSeconds());
  settings->setShowSeconds(false);
  // Asks the box itself, where the true put there earlier must have survived the detached write.
  // The settings object outlives the local store, so it must be left without a box when the test
  // ends.
  EXPECT_TRUE(box.get("show_seconds").get<bool>());
}

}  // namespace
}  // namespace meridale
