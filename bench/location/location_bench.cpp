/*
 * Times how stored location records are turned into models. A list of 1,000 JSON records is built
 * once, and each timed pass decodes all of them and asks every model for its offset. The clock is
 * pinned and WorldMap::load runs before the loop, so neither that call nor the building of the
 * records counts in the result.
 */
#include <string>
#include <vector>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <core/location/location_model.h>
#include <core/time/world_map.h>
#include <records_testing/fake_clock.h>

namespace meridale {
namespace {

// 1,000 stored locations of the five kinds; about half carry coordinates, so they compute
// their solar events while being read.
std::vector<Json> storedLocations() {
  const char* zones[] = {"America/New_York", "Europe/Berlin",     "Asia/Kolkata", "Asia/Kathmandu",
                         "Australia/Sydney", "America/Sao_Paulo", "Africa/Lagos", "Asia/Tokyo"};
  // Parsed once here and reused for the 200 records of the country kind.
  const Json country = Json::parse(
      R"({"id":3041565,"name":"Andorra","code":"AD","latitude":42.5,"longitude":1.5,)"
      R"("timezones":["Europe/Andorra"],"alternate_names":["Andorre","Andorra la Vella"],)"
      R"("continent":"EU"})");
  std::vector<Json> out;
  for (int i = 0; i < 1000; ++i) {
    // Kind, zone and placement all follow from the index, so every run builds the same list. Each
    // kind has 100 even and 100 odd indexes; the country kind writes no coordinates of its own,
    // which leaves 400 records with numbers.
    const std::string zone = zones[i % 8];
    const bool placed = i % 2 == 0;
    // Even indexes get latitudes from 10 to 58 and longitudes from -120 to 118, unrelated to the
    // zone: record 52 is a geoname at 12, -68 in Australia/Sydney. Odd ones carry an explicit
    // null, not a missing key.
    const Json lat = placed ? Json(10.0 + i % 50) : Json(nullptr);
    const Json lon = placed ? Json(-120.0 + i % 240) : Json(nullptr);
    switch (i % 5) {
      case 0:
        out.push_back(
            {{"type", "timezone"}, {"latitude", lat}, {"longitude", lon}, {"timezone", zone}});
        break;
      case 1:
        out.push_back({{"type", "timezone_offset"},
                       {"latitude", lat},
                       {"longitude", lon},
                       {"utcOffset",
                        {{"abbr", "IST"},
                         {"name", "India Standard Time"},
                         {"utcOffset", "UTC+05:30"},
                         {"offsetMinutes", 330}}},
                       {"offsetMinutes", 330}});
        break;
      case 2:
        out.push_back({{"type", "geoname"},
                       {"latitude", lat},
                       {"longitude", lon},
                       {"geoname_id", 1000 + i},
                       {"alternate_names", {"a", "b"}},
                       {"name", "Place"},
                       {"country_code", "XX"},
                       {"country", "Country"},
                       {"timezone", zone},
                       {"intermediate_names", {"Region"}}});
        break;
      case 3:
        out.push_back({{"type", "country"}, {"timezone", "Europe/Andorra"}, {"country", country}});
        break;
      default:
        out.push_back({{"type", "abbr_group"},
                       {"latitude", lat},
                       {"longitude", lon},
                       {"label", "ET"},
                       {"fullName", "Eastern Time"},
                       {"standardName", "Eastern Standard Time"},
                       {"standardAbbr", "EST"},
                       {"daylightName", "Eastern Daylight Time"},
                       {"daylightAbbr", "EDT"},
                       {"standardUtcOffset", "UTC-5"},
                       {"daylightUtcOffset", "UTC-4"},
                       {"regions", {"New York"}},
                       {"shortDescription", "s"},
                       {"detailedDescription", "d"},
                       {"notes", nullptr},
                       {"timezone", "America/New_York"}});
    }
  }
  return out;
}

void BM_DecodeAndResolve1000Locations(benchmark::State& state) {
  const std::vector<Json> stored = storedLocations();
  // A fixed instant, so results that depend on the time do not change with the day of the run.
  const FakeClock clock = FakeClock::atMillis(1'782'000'000'000);
  WorldMap::load();
  for (auto _ : state) {
    for (const Json& json : stored) {
      const LocationModelPtr model = LocationModel::fromJson(json, clock);
      // Asking for the offset brings its cost into the timing, and DoNotOptimize keeps the
      // compiler from dropping the unused result.
      benchmark::DoNotOptimize(model->offset());
    }
  }
  // Counts locations, not passes, so the report also gives locations per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(stored.size()));
}
BENCHMARK(BM_DecodeAndResolve1000Locations)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
