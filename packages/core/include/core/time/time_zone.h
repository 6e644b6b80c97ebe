#pragma once

#include <chrono>
#include <string>

#include <records/clock.h>

#include "core/time/local_date_time.h"

namespace meridale {

// One zone record: what a location's clocks keep over a period.
struct TimeZone {
  std::chrono::seconds offset{0};  // east of UTC, daylight shift included
  bool isDst = false;              // the database's flag: Europe/Dublin's winter time carries it
  std::string abbreviation;

  friend bool operator==(const TimeZone&, const TimeZone&) = default;
};

// An instant seen at a location.
struct ZonedDateTime {
  TimePoint instant;
  LocalDateTime local;
  TimeZone zone;
};

}  // namespace meridale
