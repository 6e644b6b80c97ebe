#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "core/time/time_zone_location.h"
#include "records/clock.h"

namespace meridale {

// The second location's UTC offset now minus the first one's: positive when the second lies
// east of the first.
std::chrono::microseconds timeDifference(const TimeZoneLocation& first,
                                         const TimeZoneLocation& second,
                                         const Clock& clock = Clock::system());

// The duration in hours to the whole minute: -5 h 45 min gives -5.75.
double calculateDurationDifference(std::chrono::microseconds duration);

// The name the system gives its zone at this instant (its abbreviation, such as "CET") and the
// zone's UTC offset now. `local` is the system's zone.
std::pair<std::string, std::chrono::seconds> getSystemTimezoneInfo(
    const Clock& clock = Clock::system());
std::pair<std::string, std::chrono::seconds> getSystemTimezoneInfo(const TimeZoneLocation& local,
                                                                   const Clock& clock);

// A location that keeps the system zone's offset of this moment for ever: the fallback of
// screens whose user has no location of their own.
std::shared_ptr<const TimeZoneLocation> getSystemTimezoneLocation(
    const Clock& clock = Clock::system());
std::shared_ptr<const TimeZoneLocation> getSystemTimezoneLocation(const TimeZoneLocation& local,
                                                                  const Clock& clock);

}  // namespace meridale
