#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/time/time_zone_location.h"

namespace meridale {

using TimeZoneLocations =
    std::map<std::string, std::shared_ptr<const TimeZoneLocation>, std::less<>>;

// A zone name that the loaded database does not know.
class TimeZoneNotFoundException : public std::runtime_error {
 public:
  explicit TimeZoneNotFoundException(std::string name);
  TimeZoneNotFoundException(std::string name, const std::string& message);
  const std::string& zoneName() const { return name_; }

 private:
  std::string name_;
};

// The time-zone data could not be read.
class TimeZoneInitException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The loaded IANA database: every zone name it knows, old alias names included, each mapped to
// its location. The data is the newest release found (see ZoneDatabase). Its index loads on first
// use and each zone is read when it is first asked for; Core::initialize loads the index up front
// so start-up fails early when the data is unreadable. UI thread only.
class WorldMap {
 public:
  WorldMap() = delete;

  // The map itself, not a copy, with every zone read. Locations stay valid after a reload.
  static const TimeZoneLocations& locations();
  static bool contains(std::string_view name);
  // nullptr when unknown.
  static std::shared_ptr<const TimeZoneLocation> findLocation(std::string_view name);
  // Throws TimeZoneNotFoundException when unknown.
  static std::shared_ptr<const TimeZoneLocation> getLocation(std::string_view name);
  static std::shared_ptr<const TimeZoneLocation> utc();

  // (Re)loads the index, dropping the zones read so far. Throws TimeZoneInitException, as do the
  // look-ups when a zone's data cannot be read.
  static void load();
  static bool isLoaded();

  // Looks for newer zone rules (ZoneDatabase::refresh). When the release in use changed, every
  // location read so far takes the new release's rules in place, so models, stores and views
  // holding one follow at their next reading, and generation() moves on. True then.
  // `beforeChange` runs first, while the locations still have their old rules.
  static bool followRules(const std::function<void()>& beforeChange = {});
  // Counts the changes of the rules in use; what is worked out from a location's rules (a
  // model's sun times) is worked out again when it moves.
  static std::uint64_t generation();

  // The zone this computer is set to, as LocalTimezone reads it (TZ, a zone name or a zoneinfo
  // path, then the system setting), in its current form; nullopt when no known zone is found.
  static std::optional<std::string> deviceZoneName();

  // The location that stands for "here" when nothing better is known (an unknown stored zone
  // falls back to it). Set once the device zone is detected; until then the device zone's
  // location, or UTC when the device zone is unknown.
  static std::shared_ptr<const TimeZoneLocation> localLocation();
  // nullptr goes back to the device zone.
  static void setLocalLocation(std::shared_ptr<const TimeZoneLocation> location);
};

}  // namespace meridale
