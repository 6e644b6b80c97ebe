#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/time_zone_location.h"

namespace meridale::detail {

// The rule a zone file states for all instants after its last listed transition, in the POSIX
// TZ form ("EST5EDT,M3.2.0,M11.1.0"). The built-in zone files list transitions only up to 2037.
class PosixZoneRule {
 public:
  static std::optional<PosixZoneRule> parse(std::string_view text);

  bool hasDaylightTime() const { return daylight_.has_value(); }
  // The zone in effect at the instant by the rule alone, with the rule's transitions around it.
  TimeZoneLocation::Period periodAt(date::sys_seconds instant) const;

 private:
  struct DateRule {
    enum class Kind { monthWeekDay, julianNoLeap, dayOfYear } kind = Kind::monthWeekDay;
    int month = 0;
    int week = 0;     // 1..5, 5 = last
    int weekday = 0;  // 0 = Sunday
    int day = 0;
    std::chrono::seconds time{7200};  // local time of day; may be negative or past 24 h
    date::local_seconds in(int year) const;
  };
  static std::optional<DateRule> parseDateRule(std::string_view& text);

  TimeZone standard_;
  std::optional<TimeZone> daylight_;
  DateRule start_;
  DateRule end_;
};

}  // namespace meridale::detail
