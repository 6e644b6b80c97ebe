#include "core/time/world_map.h"

#include <stdexcept>

#include <tzdata/zone_database.h>

#include "local_timezone/local_timezone.h"

namespace meridale {

namespace {

struct Database {
  TimeZoneLocations locations;
  bool loaded = false;
  std::shared_ptr<const TimeZoneLocation> local;
};

Database& database() {
  static Database instance;
  return instance;
}

void ensureLoaded() {
  if (!database().loaded) WorldMap::load();
}

}  // namespace

TimeZoneNotFoundException::TimeZoneNotFoundException(std::string name)
    : std::runtime_error("Unknown time zone: " + name), name_(std::move(name)) {}

TimeZoneNotFoundException::TimeZoneNotFoundException(std::string name, const std::string& message)
    : std::runtime_error(message), name_(std::move(name)) {}

void WorldMap::load() {
  TimeZoneLocations locations;
  try {
    // The built-in database, never the system's: the same zones and rules on every machine.
    for (const std::string& name : ZoneDatabase::names()) {
      const auto file = ZoneDatabase::zoneFile(name);
      if (!file) throw std::runtime_error("no zone file for " + name);
      locations.emplace(name, TimeZoneLocation::fromZoneFile(name, *file));
    }
  } catch (const std::exception& e) {
    throw TimeZoneInitException(std::string("Time-zone database could not be loaded: ") + e.what());
  }
  if (locations.empty())
    throw TimeZoneInitException("Time-zone database could not be loaded: no zones found");
  // Locations handed out before stay valid: they are shared and own nothing of the map.
  database().locations = std::move(locations);
  database().loaded = true;
}

bool WorldMap::isLoaded() {
  return database().loaded;
}

const TimeZoneLocations& WorldMap::locations() {
  ensureLoaded();
  return database().locations;
}

bool WorldMap::contains(std::string_view name) {
  return locations().contains(name);
}

std::shared_ptr<const TimeZoneLocation> WorldMap::findLocation(std::string_view name) {
  const auto& map = locations();
  const auto found = map.find(name);
  return found == map.end() ? nullptr : found->second;
}

std::shared_ptr<const TimeZoneLocation> WorldMap::getLocation(std::string_view name) {
  if (auto location = findLocation(name)) return location;
  throw TimeZoneNotFoundException(std::string(name));
}

std::shared_ptr<const TimeZoneLocation> WorldMap::utc() {
  static const auto fallback = TimeZoneLocation::fixed("UTC", std::chrono::seconds{0}, "UTC");
  if (auto location = findLocation("UTC")) return location;
  return fallback;
}

// The zone watcher reads the device's zone the same way, so what "here" means and what a zone
// change reports never disagree.
std::optional<std::string> WorldMap::deviceZoneName() {
  try {
    std::string id = LocalTimezone::getTimeZone().id();
    if (contains(id)) return id;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::shared_ptr<const TimeZoneLocation> WorldMap::localLocation() {
  if (database().local) return database().local;
  if (auto name = deviceZoneName()) return getLocation(*name);
  return utc();
}

void WorldMap::setLocalLocation(std::shared_ptr<const TimeZoneLocation> location) {
  database().local = std::move(location);
}

}  // namespace meridale
