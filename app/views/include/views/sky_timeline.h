#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <core/time/time_zone.h>

namespace meridale {

class LocationModel;

// Hours since local midnight, wrapped into [0, 24); 0 for a value that is not finite.
double wrap24(double hours);
// The date-time's own wall-clock hour plus its minute / 60 (seconds ignored).
double sampleHour(const ZonedDateTime& dateTime);
double sampleHour(const LocalDateTime& dateTime);
// The shorter way around the day from one hour to another, in (-12, 12]; forward when positive.
double signedArc(double from, double to);

// Sunrise, solar noon and sunset of a place's day, in hours since its midnight: a sunset after
// midnight lies past 24 and a sunrise before it below 0. A day of 24 hours from sunrise to
// sunset is one on which the sun never sets; sunrise, noon and sunset all alike, one on which it
// never rises (as the location model gives them).
struct SkySolarEvents {
  double sunrise = 7;
  double noon = 12;
  double sunset = 18;

  static SkySolarEvents fallback() { return {}; }
  // The fallback unless the noon is an hour of the day and either sunrise < noon < sunset with
  // less than a day between sunrise and sunset (each within 12 hours of the day), or the three
  // make a polar day or night as above.
  static SkySolarEvents from(std::optional<double> noon, std::optional<double> sunrise,
                             std::optional<double> sunset);
  // Durations since local midnight, cut to whole minutes first.
  static SkySolarEvents fromDurations(std::optional<std::chrono::milliseconds> noon,
                                      std::optional<std::chrono::milliseconds> sunrise,
                                      std::optional<std::chrono::milliseconds> sunset);
  // Hours from sunset to the next sunrise.
  double nightLength() const;
  bool polarDay() const { return sunset - sunrise >= 24 - 1e-6; }
  bool polarNight() const { return sunset <= sunrise; }

  friend bool operator==(const SkySolarEvents&, const SkySolarEvents&) = default;
};

struct SkySolarEventsHash {
  std::size_t operator()(const SkySolarEvents& events) const;
};

enum class SkyPhase { night, dawn, sunrise, morning, afternoon, sunset, dusk };

// Components are reals in [0, 1].
struct SkyColor {
  double a = 1;
  double r = 0;
  double g = 0;
  double b = 0;

  static SkyColor fromRgb(std::uint32_t rgb);
  std::uint32_t toArgb() const;

  friend bool operator==(const SkyColor&, const SkyColor&) = default;
};

// Nine colours from the top of the sky to the horizon, at kSkyStopPositions down the height.
// Copies share their colours, so frames interpolated at an end compare cheaply.
class SkyGradient {
 public:
  static constexpr std::size_t kStops = 9;
  using Colors = std::array<SkyColor, kStops>;

  explicit SkyGradient(const Colors& colors);

  const Colors& colors() const { return *colors_; }
  const SkyColor& top() const { return colors_->front(); }
  const SkyColor& bottom() const { return colors_->back(); }
  std::string toString() const;
  // True when both share one colour list (cheaper than ==).
  bool sharesColorsWith(const SkyGradient& other) const { return colors_ == other.colors_; }

  static SkyGradient lerp(const SkyGradient& a, const SkyGradient& b, double t);

  friend bool operator==(const SkyGradient& a, const SkyGradient& b) {
    return a.colors_ == b.colors_ || *a.colors_ == *b.colors_;
  }

 private:
  std::shared_ptr<const Colors> colors_;
};

inline constexpr std::array<double, SkyGradient::kStops> kSkyStopPositions = {
    0.0, 0.490245, 0.507597, 0.514589, 0.588311, 0.594441, 0.731613, 0.840426, 1.0};

const SkyGradient& skyPhaseGradient(SkyPhase phase);
// The one rule for text, links and buttons drawn over a sky: light ink reads better than dark
// ink over a colour darker than the mid-grey at which both contrast equally (relative
// luminance 0.179). Every view over a sky asks it (through SkyInk in QML).
bool inkShouldBeLight(const SkyColor& behind);
// The rule over the upper half of the sky, where a card's texts sit: its brightest colour there
// (night, dawn, sunset and dusk are dark; sunrise and daylight are not).
bool skyIsDark(const SkyGradient& gradient);
// The sky's colour at `position` (0 top, 1 horizon) down its height.
SkyColor skyColorAt(const SkyGradient& gradient, double position);
double skyPhaseStarOpacity(SkyPhase phase);

struct SkyFrame {
  SkyGradient gradient;
  double starOpacity = 0;

  static SkyFrame forPhase(SkyPhase phase);
  static SkyFrame lerp(const SkyFrame& a, const SkyFrame& b, double t);
  // Largest difference of red, green or blue at one position, in 0..255 units.
  double deltaTo(const SkyFrame& other) const;

  friend bool operator==(const SkyFrame&, const SkyFrame&) = default;
};

// Eight stops around the day built from a place's solar events. Shared through a process-wide
// cache of the 64 most recently inserted event sets (UI thread only).
class SkyTimeline {
 public:
  static constexpr std::size_t kStops = 8;
  static constexpr std::size_t kCacheSize = 64;

  // Through the cache.
  static std::shared_ptr<const SkyTimeline> of(const SkySolarEvents& events);
  static std::shared_ptr<const SkyTimeline> fallback();
  // Built without the cache.
  explicit SkyTimeline(const SkySolarEvents& events);

  const SkySolarEvents& events() const { return events_; }
  const std::array<double, kStops>& hours() const { return hours_; }
  const std::array<SkyPhase, kStops>& phases() const { return phases_; }

  SkyGradient gradientAt(double hour) const;
  SkyFrame frameAt(double hour) const;
  static double starOpacityAt(double hour);

  friend bool operator==(const SkyTimeline& a, const SkyTimeline& b) {
    return a.events_ == b.events_;
  }

  // For tests: the cached event sets in insertion order, and emptying the cache.
  static std::size_t cacheSize();
  static std::optional<SkySolarEvents> cacheEntryAt(std::size_t index);
  static void clearCache();

 private:
  SkySolarEvents events_;
  std::array<double, kStops> hours_{};
  std::array<SkyPhase, kStops> phases_{};
};

// The sky of a location: its solar events (the fallback without them) and what follows.
namespace LocationSky {
SkySolarEvents skySolarEvents(const LocationModel& location);
std::shared_ptr<const SkyTimeline> skyTimeline(const LocationModel& location);
// `dateTime` is in the location's own zone.
SkyFrame skyFrameAt(const LocationModel& location, const ZonedDateTime& dateTime);
SkyGradient skyGradientAt(const LocationModel& location, const ZonedDateTime& dateTime);
}  // namespace LocationSky

}  // namespace meridale
