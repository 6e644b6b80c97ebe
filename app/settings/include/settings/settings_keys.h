#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "box_store/box.h"

namespace meridale::settings {

// A preference of a box with the default its readers use while the key is absent. A stored
// value of another type also reads as the default: the box may hold what an older build wrote.
template <typename T>
struct Key {
  std::string_view name;
  T defaultValue;

  T read(const Box& box) const;
  // Throws BoxStoreError when the database refuses; the box keeps its old value then.
  void write(Box& box, const T& value) const { box.put(name, value); }
};

// A preference that is absent until written and has no default.
template <typename T>
struct OptionalKey {
  std::string_view name;

  std::optional<T> read(const Box& box) const;
  void write(Box& box, const T& value) const { box.put(name, value); }
};

template <>
inline bool Key<bool>::read(const Box& box) const {
  return box.getBool(name, defaultValue);
}
template <>
inline double Key<double>::read(const Box& box) const {
  return box.getDouble(name, defaultValue);
}
template <>
inline int Key<int>::read(const Box& box) const {
  const Json value = box.get(name);
  return value.is_number_integer() ? value.get<int>() : defaultValue;
}
template <>
inline std::string Key<std::string>::read(const Box& box) const {
  return box.getString(name).value_or(defaultValue);
}
template <>
inline std::optional<bool> OptionalKey<bool>::read(const Box& box) const {
  const Json value = box.get(name);
  return value.is_boolean() ? std::optional<bool>(value.get<bool>()) : std::nullopt;
}
template <>
inline std::optional<int> OptionalKey<int>::read(const Box& box) const {
  const Json value = box.get(name);
  return value.is_number_integer() ? std::optional<int>(value.get<int>()) : std::nullopt;
}
template <>
inline std::optional<double> OptionalKey<double>::read(const Box& box) const {
  const Json value = box.get(name);
  return value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
}
template <>
inline std::optional<std::string> OptionalKey<std::string>::read(const Box& box) const {
  return box.getString(name);
}

// The boxes of the box store that hold preferences and first-run flags.
inline constexpr std::string_view kSettingsBox = "settings";
inline constexpr std::string_view kGeneralBox = "general";

// Box "settings".
inline constexpr Key<bool> showSeconds{"show_seconds", false};
inline constexpr Key<bool> use24HourFormat{"use_24_hour_format", false};
inline constexpr Key<bool> useNativeDigits{"use_native_digits", true};
inline constexpr Key<bool> showZeroForNoDiff{"show_zero_for_no_diff", false};
// "average" or "median".
inline const Key<std::string> tagClockMode{"tag_clock_mode", "average"};
inline constexpr Key<bool> alwaysOnTop{"always_on_top", false};
inline constexpr Key<bool> showInSystemTray{"show_in_system_tray", false};
inline constexpr Key<bool> shouldPreserveWindowPosition{"should_preserve_window_position", true};
inline constexpr Key<bool> useSystemTimezone{"use_system_timezone", false};
// -4 to 4.
inline constexpr Key<int> visualDensity{"visual_density", 0};
inline constexpr Key<bool> alwaysShowScrollbars{"always_show_scrollbars", true};
inline constexpr Key<bool> sliderHapticFeedback{"slider_haptic_feedback", true};
inline constexpr Key<bool> sliderSoundEffects{"slider_sound_effects", true};
// 0 to 1 in steps of 0.05.
inline constexpr Key<double> sliderSoundVolume{"slider_sound_volume", 0.5};
inline constexpr Key<bool> showSolarEvents{"show_solar_events", true};
// 24, 48, 96 or 288.
inline constexpr Key<int> sliderSteps{"slider_steps", 96};
inline constexpr Key<bool> cloudNotifications{"cloud_notifications", true};
inline constexpr Key<bool> resizableWindow{"resizable_window", false};
inline constexpr Key<bool> showUrlBar{"show_url_bar", false};
inline constexpr Key<bool> useFakePeople{"use_fake_people", false};
// A storage code of LocalePreference; absent: the system's language.
inline constexpr OptionalKey<std::string> localePreference{"locale_preference"};
// An IANA zone id.
inline const Key<std::string> detailsReferenceTimezone{"details_reference_timezone", "UTC"};
inline constexpr Key<double> windowWidth{"window_width", 360};
inline constexpr Key<double> windowHeight{"window_height", 700};
// A saved position needs both of its keys.
inline constexpr OptionalKey<double> windowX{"window_x"};
inline constexpr OptionalKey<double> windowY{"window_y"};
inline constexpr OptionalKey<double> trayPositionX{"tray_position_x"};
inline constexpr OptionalKey<double> trayPositionY{"tray_position_y"};
// The screen edge of the tray: up 0, right 1, down 2, left 3.
inline constexpr OptionalKey<int> systemTrayEdge{"system_tray_edge"};
inline constexpr OptionalKey<bool> alwaysShowLocalizedWidgetClock{
    "always_show_localized_widget_clock"};

// Box "general".
// Absent on a first run; start-up writes false.
inline constexpr OptionalKey<bool> isFirstRun{"is_first_run"};
inline constexpr Key<bool> onboardingDemoPending{"onboarding_demo_pending", false};

// What a stored value outside its key's values above counts as: an older build, another tool or
// a hand edit may have written it, and the pages and the slider only know those values.
// Density: -4 to 4. Volume: 0 to 1 (not a number: the default). Steps: the nearest of 24, 48, 96
// and 288.
int clampVisualDensity(int value);
double clampSoundVolume(double value);
int clampSliderSteps(double value);

// Every key of the box "settings", in the order of the table above.
std::span<const std::string_view> settingsBoxKeys();
// The keys of "settings" a sign-out with cleared preferences keeps: the window's size and place.
std::span<const std::string_view> keptOnSignOut();
bool isKeptOnSignOut(std::string_view key);

// A saved position, only when both keys hold numbers.
struct Position {
  double x = 0;
  double y = 0;
  bool operator==(const Position&) const = default;
};
std::optional<Position> readPosition(const Box& box, const OptionalKey<double>& x,
                                     const OptionalKey<double>& y);

}  // namespace meridale::settings
