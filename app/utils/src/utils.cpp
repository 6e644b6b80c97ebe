/*
 * Compares the UTC offsets of two locations and describes the device's zone as it stands at the
 * given clock's present moment. The overloads without a location pass WorldMap's local one to
 * those that take it.
 */
#include "utils/utils.h"

#include "core/time/world_map.h"

namespace meridale {

using std::chrono::duration_cast;
using std::chrono::microseconds;

// Both offsets are taken at one instant. The result is positive when `second` is ahead: +1:00
// against +5:30 gives 4.5 hours.
microseconds timeDifference(const TimeZoneLocation& first, const TimeZoneLocation& second,
                            const Clock& clock) {
  const TimePoint now = clock.now();
  return duration_cast<microseconds>(second.offsetAt(now) - first.offsetAt(now));
}

double calculateDurationDifference(microseconds duration) {
  // Division truncates toward zero, so both parts share a sign: -4.5 hours gives -4 and -30
  // minutes, hence -4.5. Leftover seconds are dropped.
  const std::int64_t hours = duration.count() / 3'600'000'000LL;
  const std::int64_t minutes = duration.count() / 60'000'000LL - 60 * hours;
  return static_cast<double>(hours) + static_cast<double>(minutes) / 60.0;
}

std::pair<std::string, std::chrono::seconds> getSystemTimezoneInfo(const Clock& clock) {
  return getSystemTimezoneInfo(*WorldMap::localLocation(), clock);
}

std::pair<std::string, std::chrono::seconds> getSystemTimezoneInfo(const TimeZoneLocation& local,
                                                                   const Clock& clock) {
  const TimeZone zone = local.zoneAt(clock.now());
  return {zone.abbreviation, zone.offset};
}

std::shared_ptr<const TimeZoneLocation> getSystemTimezoneLocation(const Clock& clock) {
  return getSystemTimezoneLocation(*WorldMap::localLocation(), clock);
}

std::shared_ptr<const TimeZoneLocation> getSystemTimezoneLocation(const TimeZoneLocation& local,
                                                                  const Clock& clock) {
  auto [name, offset] = getSystemTimezoneInfo(local, clock);
  return TimeZoneLocation::fixed(name, offset, name, false);
}

}  // namespace meridale
