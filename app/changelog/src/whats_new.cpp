#include "changelog/whats_new.h"

#include <random>

namespace meridale {

int whatsNewSkyHour(const std::optional<TimePoint>& date) {
  const long long micros =
      date ? std::chrono::duration_cast<std::chrono::microseconds>(date->time_since_epoch()).count()
           : 0;
  // mt19937_64 draws the same numbers on every platform; the rejection keeps the 24 hours
  // equally likely.
  std::mt19937_64 random(static_cast<std::uint64_t>(micros));
  constexpr std::uint64_t hours = 24;
  constexpr std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % hours;
  std::uint64_t draw = random();
  while (draw >= limit) draw = random();
  return static_cast<int>(draw % hours);
}

}  // namespace meridale
