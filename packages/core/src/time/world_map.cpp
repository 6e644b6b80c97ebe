#include "core/time/world_map.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include <tzdata/zone_database.h>

#include "local_timezone/local_timezone.h"

namespace meridale {

namespace {

// Zones are read from their files on first use: a start touches the few zones it shows, not all
// of them. Once every zone has been asked for (locations()), the map no longer changes.
struct Database {
  std::mutex mutex;
  TimeZoneLocations locations;
  bool complete = false;
  bool loaded = false;
  std::shared_ptr<const TimeZoneLocation> local;
  std::atomic<std::uint64_t> generation{0};
  // The device's zone as last read, while a watcher follows it: kept as long as the watcher's
  // stamp, the rules and TZ stay as they were.
  struct Device {
    std::mutex mutex;
    std::uint64_t stamp = 0;
    std::uint64_t generation = 0;
    std::optional<std::string> tz;
    std::shared_ptr<const TimeZoneLocation> location;
  } device;
};

Database& database() {
  static Database instance;
  return instance;
}

void ensureLoaded() {
  if (!database().loaded) WorldMap::load();
}

std::shared_ptr<const TimeZoneLocation> readLocation(const std::string& name) {
  try {
    const auto file = ZoneDatabase::zoneFile(name);
    if (!file) throw std::runtime_error("no zone file for " + name);
    return TimeZoneLocation::fromZoneFile(name, *file);
  } catch (const std::exception& e) {
    throw TimeZoneInitException(std::string("Time-zone database could not be loaded: ") + e.what());
  }
}

// Caller holds the mutex.
const std::shared_ptr<const TimeZoneLocation>* cachedOrRead(Database& db, std::string_view name) {
  if (const auto found = db.locations.find(name); found != db.locations.end())
    return &found->second;
  if (db.complete || !ZoneDatabase::contains(name)) return nullptr;
  std::string key(name);
  auto location = readLocation(key);
  return &db.locations.emplace(std::move(key), std::move(location)).first->second;
}

}  // namespace

TimeZoneNotFoundException::TimeZoneNotFoundException(std::string name)
    : std::runtime_error("Unknown time zone: " + name), name_(std::move(name)) {}

TimeZoneNotFoundException::TimeZoneNotFoundException(std::string name, const std::string& message)
    : std::runtime_error(message), name_(std::move(name)) {}

void WorldMap::load() {
  // The index of names and one zone read now, so that unreadable data fails the start here.
  std::shared_ptr<const TimeZoneLocation> utc;
  try {
    if (ZoneDatabase::names().empty()) throw std::runtime_error("no zones found");
  } catch (const std::exception& e) {
    throw TimeZoneInitException(std::string("Time-zone database could not be loaded: ") + e.what());
  }
  if (ZoneDatabase::contains("UTC")) utc = readLocation("UTC");
  Database& db = database();
  const std::lock_guard lock(db.mutex);
  // Locations handed out before stay valid: they are shared and own nothing of the map.
  if (db.loaded) ++db.generation;
  db.locations.clear();
  if (utc) db.locations.emplace("UTC", std::move(utc));
  db.complete = false;
  db.loaded = true;
}

bool WorldMap::isLoaded() {
  return database().loaded;
}

const TimeZoneLocations& WorldMap::locations() {
  ensureLoaded();
  Database& db = database();
  const std::lock_guard lock(db.mutex);
  if (!db.complete) {
    for (const std::string& name : ZoneDatabase::names()) cachedOrRead(db, name);
    db.complete = true;
  }
  return db.locations;
}

bool WorldMap::followRules(const std::function<void()>& beforeChange) {
  if (!ZoneDatabase::refresh()) return false;
  if (beforeChange) beforeChange();
  Database& db = database();
  {
    const std::lock_guard lock(db.mutex);
    for (auto& [name, location] : db.locations) {
      // A zone the new release no longer has keeps the rules it had.
      if (!ZoneDatabase::contains(name)) continue;
      try {
        location->adopt(*readLocation(name));
      } catch (const TimeZoneInitException&) {
      }
    }
    // Names the new release adds are read when asked for.
    db.complete = false;
  }
  ++db.generation;
  return true;
}

std::uint64_t WorldMap::generation() {
  return database().generation.load(std::memory_order_relaxed);
}

bool WorldMap::contains(std::string_view name) {
  ensureLoaded();
  return ZoneDatabase::contains(name);
}

std::shared_ptr<const TimeZoneLocation> WorldMap::findLocation(std::string_view name) {
  ensureLoaded();
  Database& db = database();
  const std::lock_guard lock(db.mutex);
  const auto* found = cachedOrRead(db, name);
  return found ? *found : nullptr;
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
  Database& db = database();
  if (db.local) return db.local;
  // Read before the zone, so that a change meanwhile leaves a stale stamp behind.
  const std::uint64_t stamp = LocalTimezone::readStamp();
  const std::uint64_t generation = WorldMap::generation();
  const char* tz = std::getenv("TZ");
  if (stamp != 0) {
    const std::lock_guard lock(db.device.mutex);
    const bool sameTz = tz == nullptr ? !db.device.tz : db.device.tz && *db.device.tz == tz;
    if (db.device.location && db.device.stamp == stamp && db.device.generation == generation &&
        sameTz)
      return db.device.location;
  }
  std::shared_ptr<const TimeZoneLocation> location;
  if (auto name = deviceZoneName())
    location = getLocation(*name);
  else
    location = utc();
  if (stamp != 0) {
    const std::lock_guard lock(db.device.mutex);
    db.device.stamp = stamp;
    db.device.generation = generation;
    db.device.tz = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
    db.device.location = location;
  }
  return location;
}

void WorldMap::setLocalLocation(std::shared_ptr<const TimeZoneLocation> location) {
  database().local = std::move(location);
}

}  // namespace meridale
