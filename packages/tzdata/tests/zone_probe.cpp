// Prints what the program knows of every zone at a few instants, for comparing runs on machines
// (or in namespaces) with different system zone data.
#include <chrono>
#include <iostream>

#include <date/date.h>

#include <core/time/world_map.h>
#include <tzdata/zone_database.h>

int main() {
  using namespace meridale;
  using std::chrono::hours;
  const TimePoint instants[] = {
      TimePoint{date::sys_days{date::year{1900} / 1 / 1}},
      TimePoint{date::sys_days{date::year{1975} / 6 / 1}},
      TimePoint{date::sys_days{date::year{2026} / 1 / 15} + hours{12}},
      TimePoint{date::sys_days{date::year{2026} / 7 / 15} + hours{12}},
      TimePoint{date::sys_days{date::year{2045} / 7 / 15}},
  };
  std::cout << "release " << ZoneDatabase::release() << "\n";
  for (const auto& [name, location] : WorldMap::locations()) {
    std::cout << name;
    for (TimePoint at : instants) {
      const TimeZone zone = location->zoneAt(at);
      std::cout << ' ' << zone.offset.count() << ' ' << zone.abbreviation << ' ' << zone.isDst;
    }
    if (const auto next = location->nextTransition(instants[2]))
      std::cout << " next " << next->time_since_epoch().count();
    std::cout << "\n";
  }
  return 0;
}
