/*
 * Converts between epoch milliseconds and time points within a fixed range, and turns a local time
 * of day into seconds or a share of the day.
 */
#include "core/model/date_time_converter.h"

#include <stdexcept>
#include <string>

namespace meridale {

// Both limits are themselves accepted.
TimePoint DateTimeConverter::deserialize(std::int64_t millis) {
  if (millis > kMaxMillis || millis < -kMaxMillis)
    throw std::out_of_range("Milliseconds since the epoch out of range: " + std::to_string(millis));
  return TimePoint{std::chrono::milliseconds(millis)};
}

TimePoint DateTimeConverter::deserialize(std::optional<std::int64_t> millis, const Clock& clock) {
  return millis ? deserialize(*millis) : clock.now();
}

std::optional<TimePoint> DateTimeConverter::read(const JsonReader& reader, std::string_view key) {
  const auto millis = reader.optInteger(key);
  if (!millis) return std::nullopt;
  try {
    return deserialize(*millis);
  } catch (const std::out_of_range& e) {
    // Reports a number out of range under the key it was read from.
    reader.fail(key, e.what());
  }
}

std::chrono::seconds toDuration(const LocalDateTime& dateTime) {
  return std::chrono::seconds(dateTime.hour * 3600 + dateTime.minute * 60 + dateTime.second);
}

// Noon is 43200 seconds, so it gives 0.5, and midnight gives 0.
double toRange(const LocalDateTime& dateTime) {
  return static_cast<double>(toDuration(dateTime).count()) / 86400.0;
}

}  // namespace meridale
