#pragma once

#include <chrono>
#include <string>

namespace meridale {

// "2024-03-05T14:07:09.120" with three more digits when the microseconds are not zero; no zone.
// Years outside 0 to 9999 get a sign and six digits. `wallTime` is read as a wall-clock time.
std::string iso8601Text(std::chrono::system_clock::time_point wallTime);

// The same for the instant in the process's local zone: the console shows local time.
std::string localIso8601Text(std::chrono::system_clock::time_point time);

// The same appended to `out`, without allocating once `out` has room.
void appendLocalIso8601Text(std::string& out, std::chrono::system_clock::time_point time);
// The instant in UTC with a closing "Z", as log collectors read it.
std::string utcIso8601Text(std::chrono::system_clock::time_point time);

}  // namespace meridale
