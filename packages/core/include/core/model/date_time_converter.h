#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <records/clock.h>
#include <records/json.h>

#include "core/time/local_date_time.h"

namespace meridale {

// The stored form of a date-time: whole milliseconds since the Unix epoch, UTC.
struct DateTimeConverter {
  // The largest distance from the epoch a date-time may have, either way.
  static constexpr std::int64_t kMaxMillis = 8'640'000'000'000'000;

  static std::int64_t serialize(TimePoint instant) { return instant.time_since_epoch().count(); }
  // The instant of a count; throws std::out_of_range beyond kMaxMillis.
  static TimePoint deserialize(std::int64_t millis);
  // None gives the clock's current time.
  static TimePoint deserialize(std::optional<std::int64_t> millis, const Clock& clock);
  // The date under `key` of a record being read: a number (truncated toward zero) or null;
  // missing or null give none. A count out of range fails the key.
  static std::optional<TimePoint> read(const JsonReader& reader, std::string_view key);
};

// The time of day of a wall-clock reading in whole seconds (milliseconds dropped), and the same
// as a fraction of a day, from 0.0 up to 86 399 / 86 400.
std::chrono::seconds toDuration(const LocalDateTime& dateTime);
double toRange(const LocalDateTime& dateTime);

}  // namespace meridale
