#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <records/clock.h>
#include <records/hash.h>
#include <records/json.h>
#include <spa/spa.h>

#include "core/time/time_zone_location.h"

namespace meridale {

class LocationModel;

// The sun's day at a place as its clock shows it: sunrise, solar noon and sunset as wall-clock
// times since the local midnight of the day they belong to. A sunset after midnight lies past
// 24 h and a sunrise before it below 0, so each stays that day's; on a day with a daylight-saving
// change each keeps the wall-clock time it happens at. When the sun never sets the sunrise lies
// 12 h before the noon and the sunset 12 h after it; when it never rises all three are the noon
// (its least low point), so the length of the day says which.
struct SunDay {
  std::chrono::seconds sunrise{};
  std::chrono::seconds noon{};
  std::chrono::seconds sunset{};

  bool polarDay() const { return sunset - sunrise >= std::chrono::hours(24); }
  bool polarNight() const { return sunset <= sunrise; }
  friend bool operator==(const SunDay&, const SunDay&) = default;
};

using LocationModelPtr = std::shared_ptr<const LocationModel>;

// Where a person or place is: one of five kinds (time zone, fixed offset, gazetteer place,
// country, daylight-time group), tied to a zone location and, when it has coordinates, carrying
// the sunrise, solar noon and sunset of the local day on which it was built. Immutable; a change
// is a new model. UI thread only (the zone location is resolved on first read).
class LocationModel {
 public:
  virtual ~LocationModel() = default;
  LocationModel(const LocationModel&) = delete;
  LocationModel& operator=(const LocationModel&) = delete;

  // Reads any kind by its "type" code. An unknown or missing code throws std::invalid_argument
  // "Invalid LocationModel type: <value>"; a bad key of the kind throws DecodingError.
  // `clock` gives "today" for the solar events and "now" for `offset`; the model and its copies
  // keep a reference to it, so it must outlive them (Clock::system() always does).
  static LocationModelPtr fromJson(JsonView json, const Clock& clock = Clock::system());

  const std::string& type() const { return type_; }
  std::optional<double> latitude() const { return latitude_; }
  std::optional<double> longitude() const { return longitude_; }

  virtual Json toJson() const = 0;
  virtual std::string name() const = 0;
  virtual std::optional<std::string> subtitle() const = 0;
  // Same kind and fields, the given coordinates (an absent one clears it).
  virtual LocationModelPtr copyWithCoords(std::optional<double> latitude,
                                          std::optional<double> longitude) const = 0;

  // The zone location, resolved on the first read and kept; a failed resolution is not kept
  // and fails again on the next read (TimeZoneNotFoundException for a zone the database lacks).
  std::shared_ptr<const TimeZoneLocation> location() const;
  // The zone location without throwing: nullptr when it cannot be resolved.
  std::shared_ptr<const TimeZoneLocation> tryLocation() const;
  // The zone location, or `fallback` when a stored zone is no longer in the database (the
  // device's location when none is given), so a screen can still show a clock.
  std::shared_ptr<const TimeZoneLocation> locationOr(
      std::shared_ptr<const TimeZoneLocation> fallback = nullptr) const;
  // Resolves without caching; `location` keeps its result.
  virtual std::shared_ptr<const TimeZoneLocation> getLocation() const = 0;
  // The UTC offset in effect now, daylight shift included. Throws like `location`.
  std::chrono::seconds offset() const;

  // The solar result and events of the day the model was built; absent without both
  // coordinates, on polar day or night, or when resolution or computation failed.
  // When the zone rules in use change (WorldMap::generation), they are worked out again at the
  // next reading, for the day current then: a new offset moves the sun on the wall clock.
  const std::optional<SPAOutput>& spa() const { return followRules().spa_; }
  std::optional<std::chrono::seconds> sunrise() const { return followRules().sunrise_; }
  std::optional<std::chrono::seconds> noon() const { return followRules().noon_; }
  std::optional<std::chrono::seconds> sunset() const { return followRules().sunset_; }
  bool hasSolarEvents() const {
    const LocationModel& m = followRules();
    return m.sunrise_ && m.noon_ && m.sunset_;
  }
  // The same day's sun on the zone's wall clock, polar days and nights included; absent without
  // coordinates or when resolution or computation failed.
  const std::optional<SunDay>& sunDay() const { return followRules().sunDay_; }
  std::optional<std::chrono::seconds> getSunrise() const;
  std::optional<std::chrono::seconds> getNoon() const;
  std::optional<std::chrono::seconds> getSunset() const;

  // A local hour in [0, 24) as whole seconds since midnight, each part floored; absent outside
  // that range or for a value that is not finite.
  static std::optional<std::chrono::seconds> solarHourToDuration(std::optional<double> hour);

  // Same kind and equal props; solar events and the resolved location take no part.
  friend bool operator==(const LocationModel& a, const LocationModel& b) { return a.equals(b); }
  virtual std::size_t hash() const = 0;

 protected:
  LocationModel(std::string type, std::optional<double> latitude, std::optional<double> longitude,
                const Clock& clock);

  // The last step of every kind's constructor; never lets a failure out.
  void populateSolarEvents() const;
  const Clock& clock() const { return *clock_; }
  virtual bool equals(const LocationModel& other) const = 0;

 private:
  void clearSolarEvents() const;
  const LocationModel& followRules() const;

  std::string type_;
  std::optional<double> latitude_;
  std::optional<double> longitude_;
  // Worked out from the zone rules of generation `rules_`.
  mutable std::optional<SPAOutput> spa_;
  mutable std::optional<std::chrono::seconds> sunrise_;
  mutable std::optional<std::chrono::seconds> noon_;
  mutable std::optional<std::chrono::seconds> sunset_;
  mutable std::optional<SunDay> sunDay_;
  mutable std::uint64_t rules_ = 0;
  mutable std::shared_ptr<const TimeZoneLocation> location_;
  const Clock* clock_;
};

// Equality and hash over a kind's `props()`.
template <typename Self>
class LocationModelKind : public LocationModel {
 public:
  std::size_t hash() const override { return hashValue(self().props()); }

 protected:
  using LocationModel::LocationModel;
  bool equals(const LocationModel& other) const override {
    const auto* same = dynamic_cast<const Self*>(&other);
    return same != nullptr && self().props() == same->props();
  }

 private:
  const Self& self() const { return static_cast<const Self&>(*this); }
};

}  // namespace meridale
