#include "utils/wall_clock/wall_clock_mode.h"

#include <algorithm>

namespace meridale {

using std::chrono::microseconds;

microseconds WallClockMode::period() const {
  switch (value_) {
    case millisecond:
      return std::chrono::milliseconds(1);
    case second:
      return std::chrono::seconds(1);
    case minute:
      return std::chrono::minutes(1);
    case hour:
      return std::chrono::hours(1);
  }
  return std::chrono::minutes(1);
}

std::string_view WallClockMode::name() const {
  switch (value_) {
    case millisecond:
      return "millisecond";
    case second:
      return "second";
    case minute:
      return "minute";
    case hour:
      return "hour";
  }
  return "minute";
}

namespace {

LocalDateTime truncatedFields(LocalDateTime fields, WallClockMode mode) {
  switch (mode) {
    case WallClockMode::hour:
      fields.minute = 0;
      [[fallthrough]];
    case WallClockMode::minute:
      fields.second = 0;
      [[fallthrough]];
    case WallClockMode::second:
      fields.millisecond = 0;
      [[fallthrough]];
    case WallClockMode::millisecond:
      break;
  }
  return fields;
}

}  // namespace

ZonedDateTime WallClockMode::truncate(const ZonedDateTime& dateTime,
                                      const TimeZoneLocation& location) const {
  const LocalDateTime fields = truncatedFields(dateTime.local, *this);
  const LocalTimeResolution resolution = location.resolve(fields);
  if (resolution.kind == LocalTimeKind::nonexistent) {
    // Skipped by a forward jump shorter than the period: the reading with the offset after the
    // jump keeps the next boundary where the clock shows it.
    return ZonedDateTime{resolution.earlier, fields, location.zoneAt(resolution.later)};
  }
  const TimePoint instant =
      resolution.later <= dateTime.instant ? resolution.later : resolution.earlier;
  return location.at(instant);
}

microseconds WallClockMode::untilNextBoundary(const ZonedDateTime& dateTime,
                                              const TimeZoneLocation& location) const {
  const ZonedDateTime truncated = truncate(dateTime, location);
  microseconds elapsed =
      std::chrono::duration_cast<microseconds>(dateTime.instant - truncated.instant);
  if (elapsed < microseconds::zero() || elapsed >= period()) {
    // The truncation crossed a change of offset (clocks turned back inside the period): count on
    // the wall clock instead, which never leaves the period.
    elapsed = std::chrono::duration_cast<microseconds>(
        dateTime.local.toLocalTime() - truncatedFields(dateTime.local, *this).toLocalTime());
  }
  return std::clamp(period() - elapsed, microseconds(1), period());
}

}  // namespace meridale
