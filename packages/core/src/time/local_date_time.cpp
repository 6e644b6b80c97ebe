/*
 * Converts between separate calendar and clock fields and a count of milliseconds on the local
 * clock, with no time zone involved.
 */
#include "core/time/local_date_time.h"

namespace meridale {

using std::chrono::milliseconds;

LocalDateTime LocalDateTime::fromLocalTime(date::local_time<milliseconds> time) {
  // Rounds down before 1970 as well: -1 ms is day -1 at 23:59:59.999, where truncation would give
  // day 0 and a negative time.
  const auto days = date::floor<date::days>(time);
  const date::year_month_day ymd{days};
  const date::hh_mm_ss<milliseconds> tod{time - days};
  return LocalDateTime{static_cast<int>(ymd.year()),
                       static_cast<int>(static_cast<unsigned>(ymd.month())),
                       static_cast<int>(static_cast<unsigned>(ymd.day())),
                       static_cast<int>(tod.hours().count()),
                       static_cast<int>(tod.minutes().count()),
                       static_cast<int>(tod.seconds().count()),
                       static_cast<int>(tod.subseconds().count())};
}

// Day 0 likewise gives the last day of the month before. The month must be 1 to 12, as only days
// are carried over.
date::local_days LocalDateTime::localDays() const {
  // Days past the month's end roll over arithmetically (February 30 is March 1 or 2).
  return date::local_days{date::year{year} / date::month{static_cast<unsigned>(month)} /
                          date::day{1}} +
         date::days{day - 1};
}

date::local_time<milliseconds> LocalDateTime::toLocalTime() const {
  return localDays() + timeOfDay();
}

int LocalDateTime::weekday() const {
  return static_cast<int>(date::weekday{localDays()}.iso_encoding());
}

// A plain sum, so hour 24 makes toLocalTime() give the next midnight.
milliseconds LocalDateTime::timeOfDay() const {
  return std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second} +
         milliseconds{millisecond};
}

}  // namespace meridale
