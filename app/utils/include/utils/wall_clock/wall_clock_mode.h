#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/time/time_zone.h"
#include "core/time/time_zone_location.h"

namespace meridale {

// The resolution of a wall clock: how much of the time it keeps, and how often it changes.
class WallClockMode {
 public:
  enum Value : std::uint8_t { millisecond, second, minute, hour };

  constexpr WallClockMode() : value_(minute) {}
  constexpr WallClockMode(Value value) : value_(value) {}  // NOLINT: behaves as the enum
  constexpr operator Value() const { return value_; }      // NOLINT

  std::chrono::microseconds period() const;
  std::string_view name() const;

  // The reading at `location` with every field finer than the mode set to zero, resolved to the
  // latest instant not after `dateTime` that shows it, so that a time inside a repeated hour
  // truncates within its own occurrence. A reading that the day skips takes the first instant
  // after the skip.
  ZonedDateTime truncate(const ZonedDateTime& dateTime, const TimeZoneLocation& location) const;
  // The wait until the next boundary: the period less the time since the truncation, clamped
  // to [1 µs, period] so a truncation out of range never stalls or spins the clock.
  std::chrono::microseconds untilNextBoundary(const ZonedDateTime& dateTime,
                                              const TimeZoneLocation& location) const;

 private:
  Value value_;
};

}  // namespace meridale
