#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <records/clock.h>

#include "core/time/time_zone.h"

namespace meridale::detail {

// The contents of a compiled zone file (TZif, version 2 or later), in the form
// TimeZoneLocation::fromTransitions takes.
struct ZoneFile {
  std::vector<TimePoint> transitionAt;
  std::vector<std::size_t> transitionZone;
  std::vector<TimeZone> zones;
  // The POSIX TZ rule for instants after the last transition; empty when the file has none.
  std::string rule;

  // Throws std::invalid_argument when the data is not a well-formed zone file of version 2+.
  static ZoneFile read(std::string_view data);
};

}  // namespace meridale::detail
