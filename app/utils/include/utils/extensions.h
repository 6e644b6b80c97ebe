#pragma once

#include <chrono>
#include <optional>

#include "core/time/time_zone.h"
#include "core/time/time_zone_location.h"
#include "records/clock.h"

namespace meridale {

// A fraction of a day as whole seconds, truncated toward zero: 0.5 is 12 h.
std::chrono::seconds toDuration(double fractionOfDay);

// Today's midnight in `location` (today as the location sees it) plus the fraction of a day as
// elapsed time: across a daylight-saving change the wall-clock result moves with the change.
ZonedDateTime toDateTime(double fractionOfDay, const TimeZoneLocation& location,
                         const Clock& clock = Clock::system());

// The wall-clock fields to replace; the others stay as the date-time shows them. Times here
// carry milliseconds, so there is no finer field.
struct DateTimeFields {
  std::optional<int> year;
  std::optional<int> month;
  std::optional<int> day;
  std::optional<int> hour;
  std::optional<int> minute;
  std::optional<int> second;
  std::optional<int> millisecond;
};

// `dateTime` (seen at `location`) with some wall-clock fields replaced, resolved again to an
// instant at the same location. Fields past their range roll over (February 30 is in March).
ZonedDateTime copyWith(const ZonedDateTime& dateTime, const TimeZoneLocation& location,
                       const DateTimeFields& fields);

}  // namespace meridale
