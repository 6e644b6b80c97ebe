/*
 * Lists the keys of the settings box and the few kept at sign-out, and turns raw stored numbers
 * into values the app can use. Both lists are compile-time arrays handed out as spans, so callers
 * get a view and no copy. The clamp functions return a corrected value and leave the box as it
 * was.
 */
#include "settings/settings_keys.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace meridale::settings {

namespace {

constexpr std::array<std::string_view, 30> kSettingsKeys = {
    showSeconds.name,
    use24HourFormat.name,
    useNativeDigits.name,
    showZeroForNoDiff.name,
    "tag_clock_mode",
    alwaysOnTop.name,
    showInSystemTray.name,
    shouldPreserveWindowPosition.name,
    useSystemTimezone.name,
    visualDensity.name,
    alwaysShowScrollbars.name,
    sliderHapticFeedback.name,
    sliderSoundEffects.name,
    sliderSoundVolume.name,
    showSolarEvents.name,
    sliderSteps.name,
    cloudNotifications.name,
    resizableWindow.name,
    showUrlBar.name,
    useFakePeople.name,
    localePreference.name,
    "details_reference_timezone",
    windowWidth.name,
    windowHeight.name,
    windowX.name,
    windowY.name,
    trayPositionX.name,
    trayPositionY.name,
    systemTrayEdge.name,
    alwaysShowLocalizedWidgetClock.name,
};

constexpr std::array<std::string_view, 4> kKept = {windowX.name, windowY.name, windowWidth.name,
                                                   windowHeight.name};

}  // namespace

std::span<const std::string_view> settingsBoxKeys() {
  return kSettingsKeys;
}

std::span<const std::string_view> keptOnSignOut() {
  return kKept;
}

bool isKeptOnSignOut(std::string_view key) {
  return std::find(kKept.begin(), kKept.end(), key) != kKept.end();
}

// A position is whole or absent: if just one of the two coordinates is stored, the result is
// nullopt.
std::optional<Position> readPosition(const Box& box, const OptionalKey<double>& x,
                                     const OptionalKey<double>& y) {
  const auto px = x.read(box);
  const auto py = y.read(box);
  if (!px || !py) return std::nullopt;
  return Position{*px, *py};
}

int clampVisualDensity(int value) {
  return std::clamp(value, -4, 4);
}

double clampSoundVolume(double value) {
  // NaN would pass through std::clamp unchanged, so it is caught first. Infinity also gives the
  // default here, not 1.0.
  if (!std::isfinite(value)) return sliderSoundVolume.defaultValue;
  return std::clamp(value, 0.0, 1.0);
}

int clampSliderSteps(double value) {
  constexpr std::array<int, 4> kChoices = {24, 48, 96, 288};
  if (!std::isfinite(value) || value <= 0) return sliderSteps.defaultValue;
  int nearest = kChoices.front();
  for (const int choice : kChoices) {
    // A strict comparison keeps the smaller choice on a tie: 36 lies 12 from both 24 and 48 and
    // gives 24.
    if (std::abs(choice - value) < std::abs(nearest - value)) nearest = choice;
  }
  return nearest;
}

}  // namespace meridale::settings
