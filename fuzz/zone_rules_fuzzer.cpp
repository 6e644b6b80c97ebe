// The zone layer's readers: compiled zone files (TZif) and the POSIX TZ rule that follows their
// last transition. The first byte picks the reader ('p' for a rule, anything else for a file).
// A refused file fails with std::invalid_argument only; for an accepted one, the zone period
// found for an instant holds that instant and meets its neighbours without a gap or an overlap,
// and a local time read there resolves back to it.
#include <core/time/time_zone_location.h>

#include <date/date.h>

#include <array>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "time/posix_zone_rule.h"

using namespace meridale;
using namespace std::chrono;

namespace {

// The zone layer's own ends of time.
const date::sys_seconds kEarliest{date::sys_days{date::year{-30000} / 1 / 1}};
const date::sys_seconds kLatest{date::sys_days{date::year{30000} / 1 / 1}};

// Instants spread from 1800 to 2400, plus a few taken from the input's last bytes.
std::vector<date::sys_seconds> instants(const std::uint8_t* data, std::size_t size) {
  std::vector<date::sys_seconds> out;
  for (int year : {1800, 1901, 1970, 2000, 2026, 2037, 2038, 2100, 2400})
    for (unsigned month : {1u, 3u, 7u, 10u, 12u})
      out.push_back(date::sys_days{date::year{year} / date::month{month} / 15});
  for (std::size_t at = 0; at + 4 <= size && out.size() < 60; at += 4) {
    std::uint32_t raw;
    std::memcpy(&raw, data + size - 4 - at, 4);
    // Within about 68 years either side of 2000.
    out.push_back(date::sys_seconds{seconds{946'684'800LL + static_cast<std::int32_t>(raw)}});
  }
  return out;
}

void checkRule(std::string_view text, const std::vector<date::sys_seconds>& at) {
  const auto rule = detail::PosixZoneRule::parse(text);
  if (!rule) return;
  for (const auto instant : at) {
    const auto period = rule->periodAt(instant);
    fuzz::check(period.begin <= instant && instant < period.end, "rule period misses its instant",
                std::string(text));
    // Periods meet: the one after begins where this one ends, the one before ends where it begins.
    if (period.end != date::sys_seconds::max())
      fuzz::check(rule->periodAt(period.end).begin == period.end, "a gap or overlap after a period",
                  std::string(text));
    if (period.begin != date::sys_seconds::min())
      fuzz::check(rule->periodAt(period.begin - seconds{1}).end == period.begin,
                  "a gap or overlap before a period", std::string(text));
  }
}

void checkFile(std::string_view data, const std::vector<date::sys_seconds>& at) {
  std::shared_ptr<const TimeZoneLocation> location;
  try {
    location = TimeZoneLocation::fromZoneFile("Fuzz/Zone", data);
  } catch (const std::invalid_argument&) {
    return;
  }
  for (const auto instant : at) {
    const auto period = location->periodAt(instant);
    fuzz::check(period.begin <= instant && instant < period.end, "zone period misses its instant");
    const TimePoint point = time_point_cast<milliseconds>(instant);
    fuzz::check(location->zoneAt(point) == period.zone, "zone differs from its period's");
    if (period.end < kLatest)
      fuzz::check(location->periodAt(period.end).begin == period.end,
                  "a gap or overlap after a period");
    if (period.begin > kEarliest)
      fuzz::check(location->periodAt(period.begin - seconds{1}).end == period.begin,
                  "a gap or overlap before a period");
    if (const auto next = location->nextTransition(point))
      fuzz::check(*next > point, "next transition not after the instant");
    const auto resolution = location->resolve(location->localAt(point));
    fuzz::check(resolution.earlier == point || resolution.later == point,
                "local time does not resolve back to its instant");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto at = instants(data + 1, size - 1);
  const auto input = fuzz::text(data + 1, size - 1);
  try {
    if (data[0] == 'p')
      checkRule(input, at);
    else
      checkFile(input, at);
  } catch (const std::exception& error) {
    fuzz::fail("zone reader threw", error.what());
  }
  return 0;
}
