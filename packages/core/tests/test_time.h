#pragma once

#include <chrono>

#include <date/date.h>

#include <core/time/local_date_time.h>
#include <records/clock.h>

namespace meridale {

// The instant of a UTC wall-clock reading.
inline TimePoint utc(int y, int mo, int d, int h = 0, int mi = 0) {
  return TimePoint{
      (date::sys_days{date::year{y} / mo / d} + std::chrono::hours{h} + std::chrono::minutes{mi})
          .time_since_epoch()};
}

// A wall-clock reading, whole minutes.
inline LocalDateTime local(int y, int mo, int d, int h = 0, int mi = 0) {
  return LocalDateTime{y, mo, d, h, mi, 0, 0};
}

}  // namespace meridale
