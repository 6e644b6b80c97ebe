/*
 * Converts fractions of a day to times and replaces wall-clock fields of a date-time at a
 * location.
 */
#include "utils/extensions.h"

#include <cmath>

namespace meridale {

std::chrono::seconds toDuration(double fractionOfDay) {
  return std::chrono::seconds(static_cast<std::int64_t>(std::trunc(fractionOfDay * 86400.0)));
}

ZonedDateTime toDateTime(double fractionOfDay, const TimeZoneLocation& location,
                         const Clock& clock) {
  const ZonedDateTime midnight = copyWith(location.at(clock.now()), location,
                                          {.hour = 0, .minute = 0, .second = 0, .millisecond = 0});
  // Adds to the instant, not to the clock fields: on a day when clocks skip from 02:00 to 03:00,
  // 0.5 gives 13:00.
  return location.at(midnight.instant + toDuration(fractionOfDay));
}

ZonedDateTime copyWith(const ZonedDateTime& dateTime, const TimeZoneLocation& location,
                       const DateTimeFields& fields) {
  const LocalDateTime& own = dateTime.local;
  // Months past their range move the year; the other fields roll over through the calendar.
  int year = fields.year.value_or(own.year);
  int month = fields.month.value_or(own.month) - 1;
  // Floors the division, which C++ would truncate toward zero. Month 14 is 13 counted from zero,
  // so February of the next year; month 0 is -1, so December of the year before.
  year += month >= 0 ? month / 12 : -((11 - month) / 12);
  month = ((month % 12) + 12) % 12 + 1;
  const LocalDateTime wanted = LocalDateTime::fromLocalTime(
      LocalDateTime{year, month, fields.day.value_or(own.day), fields.hour.value_or(own.hour),
                    fields.minute.value_or(own.minute), fields.second.value_or(own.second),
                    fields.millisecond.value_or(own.millisecond)}
          .toLocalTime());
  return location.at(location.toInstant(wanted));
}

}  // namespace meridale
