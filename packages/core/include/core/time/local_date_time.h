#pragma once

#include <chrono>
#include <compare>

#include <date/date.h>

namespace meridale {

// A wall-clock reading: calendar date and time of day as a clock in some zone shows it, with no
// zone attached.
struct LocalDateTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  int millisecond = 0;

  static LocalDateTime fromLocalTime(date::local_time<std::chrono::milliseconds> time);
  date::local_time<std::chrono::milliseconds> toLocalTime() const;
  date::local_days localDays() const;

  // 1 = Monday … 7 = Sunday.
  int weekday() const;
  // Duration since local midnight.
  std::chrono::milliseconds timeOfDay() const;

  friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

}  // namespace meridale
