#include "core/location/location_model.h"

#include <cmath>
#include <iostream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include <records/shared_reads.h>
#include <tazel_logger/log_error.h>

#include "core/location/abbr_group_model.h"
#include "core/location/country_model.h"
#include "core/location/geo_name_model.h"
#include "core/location/timezone_model.h"
#include "core/location/timezone_offset_model.h"
#include "core/time/world_map.h"

namespace meridale {

using std::chrono::seconds;

LocationModel::LocationModel(std::string type, std::optional<double> latitude,
                             std::optional<double> longitude, const Clock& clock)
    : type_(std::move(type)), latitude_(latitude), longitude_(longitude), clock_(&clock) {}

namespace {

LocationModelPtr readLocation(JsonView json, const Clock& clock) {
  const auto type = json.find("type");
  if (type && type->is_string()) {
    const std::string_view code = type->stringView();
    if (code == "city" || code == GeoNameModel::kType) return GeoNameModel::fromJson(json, clock);
    if (code == TimezoneModel::kType) return TimezoneModel::fromJson(json, clock);
    if (code == TimezoneOffsetModel::kType) return TimezoneOffsetModel::fromJson(json, clock);
    if (code == CountryModel::kType) return CountryModel::fromJson(json, clock);
    if (code == AbbrGroupModel::kType) return AbbrGroupModel::fromJson(json, clock);
    throw std::invalid_argument("Invalid LocationModel type: " + std::string(code));
  }
  throw std::invalid_argument("Invalid LocationModel type: " +
                              (type ? type->dump() : std::string("null")));
}

}  // namespace

LocationModelPtr LocationModel::fromJson(JsonView json, const Clock& clock) {
  // Within a bulk read, records stored with the same location share one, read once.
  thread_local std::string form;
  thread_local bool reading = false;  // the form is in use
  if (!SharedReads::open() || reading) return readLocation(json, clock);
  static const char kind = 0;
  const Clock* const by = &clock;
  form.assign(reinterpret_cast<const char*>(&by), sizeof by);
  json.appendForm(form);
  if (auto kept = SharedReads::find(&kind, form))
    return std::static_pointer_cast<const LocationModel>(std::move(kept));
  struct Reading {
    Reading() { reading = true; }
    ~Reading() { reading = false; }
  };
  LocationModelPtr made;
  {
    const Reading guard;
    made = readLocation(json, clock);
  }
  SharedReads::keep(&kind, form, made);
  if (form.capacity() > 4096) std::string().swap(form);  // kept small between reads
  return made;
}

std::shared_ptr<const TimeZoneLocation> LocationModel::location() const {
  if (!location_) location_ = getLocation();
  return location_;
}

std::shared_ptr<const TimeZoneLocation> LocationModel::tryLocation() const {
  try {
    return location();
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<const TimeZoneLocation> LocationModel::locationOr(
    std::shared_ptr<const TimeZoneLocation> fallback) const {
  if (auto resolved = tryLocation()) return resolved;
  return fallback ? std::move(fallback) : WorldMap::localLocation();
}

seconds LocationModel::offset() const {
  return location()->offsetAt(clock_->now());
}

std::optional<seconds> LocationModel::solarHourToDuration(std::optional<double> hour) {
  if (!hour || !std::isfinite(*hour) || *hour < 0 || *hour >= 24) return std::nullopt;
  const double h = *hour;
  const double hours = std::floor(h);
  const double r = (h - hours) * 60;
  const double minutes = std::floor(r);
  const double secs = std::floor((r - minutes) * 60);
  return std::chrono::hours{static_cast<int>(hours)} +
         std::chrono::minutes{static_cast<int>(minutes)} + seconds{static_cast<int>(secs)};
}

std::optional<seconds> LocationModel::getSunrise() const {
  return spa_ ? solarHourToDuration(spa_->sunrise) : std::nullopt;
}

std::optional<seconds> LocationModel::getNoon() const {
  return spa_ ? solarHourToDuration(spa_->transit) : std::nullopt;
}

std::optional<seconds> LocationModel::getSunset() const {
  return spa_ ? solarHourToDuration(spa_->sunset) : std::nullopt;
}

const LocationModel& LocationModel::followRules() const {
  if (rules_ != WorldMap::generation()) populateSolarEvents();
  return *this;
}

void LocationModel::clearSolarEvents() const {
  spa_.reset();
  sunrise_.reset();
  noon_.reset();
  sunset_.reset();
  sunDay_.reset();
}

namespace {

// The sun's events of one place and day, worked out once: a list reads the same entities again
// and again (each card made anew as it scrolls in, each record read after every change), and
// the full solar position is by far the dearest part of reading one.
SPAOutput solarEvents(const SPADateTime& day, double latitude, double longitude, double timezone) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(timezone)) {
    return spaCalculateLocalDay(SPAParams(day, latitude, longitude, timezone));
  }
  using Key = std::tuple<int, int, int, double, double, double>;
  static std::mutex mutex;
  static std::map<Key, SPAOutput> cache;
  const Key key{day.year, day.month, day.day, latitude, longitude, timezone};
  {
    std::lock_guard lock(mutex);
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
  }
  SPAOutput made = spaCalculateLocalDay(SPAParams(day, latitude, longitude, timezone));
  std::lock_guard lock(mutex);
  // A few hundred places a day at most; a new day starts afresh.
  if (cache.size() >= 1024) cache.clear();
  cache.emplace(key, made);
  return made;
}

bool isEvent(const std::optional<double>& hour) {
  return hour && std::isfinite(*hour) && *hour != kSpaNoEvent;
}

// An hour of the solar computation's clock (a fixed offset of `timezone` hours) on `day`, as the
// zone's own wall clock shows that instant, in whole seconds since the day's midnight.
seconds onWallClock(double hour, const SPADateTime& day, double timezone,
                    const TimeZoneLocation& zone) {
  using namespace std::chrono;
  const date::sys_days date = date::year{day.year} / day.month / day.day;
  const auto sinceMidnight = milliseconds(std::llround((hour - timezone) * 3'600'000.0));
  const TimePoint instant = time_point_cast<milliseconds>(date + sinceMidnight);
  const LocalDateTime wall = zone.at(instant).local;
  const auto days = wall.localDays() - date::local_days(date::year{day.year} / day.month / day.day);
  return duration_cast<seconds>(days) + floor<seconds>(wall.timeOfDay());
}

std::optional<SunDay> wallClockSunDay(const SPAOutput& spa, const SPADateTime& day,
                                      double longitude, double timezone,
                                      const TimeZoneLocation& zone) {
  if (isEvent(spa.sunrise) && isEvent(spa.transit) && isEvent(spa.sunset)) {
    double sunrise = *spa.sunrise;
    double sunset = *spa.sunset;
    // The computation gives each hour within 0..24: a sunset past midnight comes back as the
    // small hours, a sunrise before midnight as the late evening.
    if (sunset < *spa.transit) sunset += 24;
    if (sunrise > *spa.transit) sunrise -= 24;
    return SunDay{onWallClock(sunrise, day, timezone, zone),
                  onWallClock(*spa.transit, day, timezone, zone),
                  onWallClock(sunset, day, timezone, zone)};
  }
  // Neither rise nor set: the transit depends on the longitude alone, so it is the equator's.
  const SPAOutput equator = solarEvents(day, 0, longitude, timezone);
  if (!isEvent(equator.transit) || !spa.zenith) return std::nullopt;
  const seconds noon = onWallClock(*equator.transit, day, timezone, zone);
  // Above the horizon (refraction and the sun's radius included) at midnight: it never sets.
  const bool up = *spa.zenith < 90.8333;
  if (up) return SunDay{noon - std::chrono::hours(12), noon, noon + std::chrono::hours(12)};
  return SunDay{noon, noon, noon};
}

}  // namespace

void LocationModel::populateSolarEvents() const {
  rules_ = WorldMap::generation();
  if (!longitude_ || !latitude_) {
    clearSolarEvents();
    return;
  }
  try {
    const ZonedDateTime now = location()->at(clock_->now());
    const SPADateTime midnight{now.local.year, now.local.month, now.local.day};
    // Whole minutes of the offset, in hours with their fraction: 5.75 for UTC+05:45.
    const auto offsetMinutes = std::chrono::duration_cast<std::chrono::minutes>(now.zone.offset);
    const double timezone = static_cast<double>(offsetMinutes.count()) / 60.0;
    spa_ = solarEvents(midnight, *latitude_, *longitude_, timezone);
    sunrise_ = getSunrise();
    noon_ = getNoon();
    sunset_ = getSunset();
    sunDay_ = wallClockSunDay(*spa_, midnight, *longitude_, timezone, *location());
  } catch (const std::exception& e) {
    // A model must always be built; the console keeps a trace of why it has no events.
    std::cerr << e.what() << '\n' << StackTrace::current().toString() << std::flush;
    clearSolarEvents();
  } catch (...) {
    std::cerr << "Unknown failure while computing solar events\n"
              << StackTrace::current().toString() << std::flush;
    clearSolarEvents();
  }
}

}  // namespace meridale
