#pragma once

#include <optional>

#include <records/clock.h>

namespace meridale {

// The hour of the what's-new sheet's sky: the first draw in 0..23 of a generator seeded with the
// note's date in microseconds since the epoch, so one note always shows the same sky.
int whatsNewSkyHour(const std::optional<TimePoint>& date);

}  // namespace meridale
