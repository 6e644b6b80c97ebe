#include <vector>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <date/tz.h>

#include <core/time/world_map.h>
#include <spa/spa.h>

namespace meridale {
namespace {

void BM_SpaCalculate(benchmark::State& state) {
  const SPAParams params({2026, 6, 21, 14, 30, 15}, 51.5074, -0.1278, 1);
  for (auto _ : state) benchmark::DoNotOptimize(spaCalculate(params));
}
BENCHMARK(BM_SpaCalculate)->Unit(benchmark::kMicrosecond);

// 100 places at one instant, each on its own zone's clock, as a board of cards shows them.
std::vector<SPAParams> placesAtOneInstant() {
  const TimePoint instant{std::chrono::milliseconds{1'782'000'000'000}};
  std::vector<SPAParams> params;
  for (const auto& [name, location] : WorldMap::locations()) {
    if (params.size() == 100) break;
    const ZonedDateTime at = location->at(instant);
    const double timezone = static_cast<double>(at.zone.offset.count()) / 3600.0;
    const auto i = static_cast<double>(params.size());
    params.emplace_back(SPADateTime{at.local.year, at.local.month, at.local.day, at.local.hour,
                                    at.local.minute, at.local.second, at.local.millisecond},
                        -60.0 + 1.2 * i, -179.0 + 3.5 * i, timezone);
  }
  return params;
}

void BM_SpaSingleCallsFor100Places(benchmark::State& state) {
  const std::vector<SPAParams> params = placesAtOneInstant();
  for (auto _ : state) {
    for (const SPAParams& p : params) benchmark::DoNotOptimize(spaCalculate(p));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(params.size()));
}
BENCHMARK(BM_SpaSingleCallsFor100Places)->Unit(benchmark::kMicrosecond);

void BM_SpaBatchFor100Places(benchmark::State& state) {
  const std::vector<SPAParams> params = placesAtOneInstant();
  for (auto _ : state) benchmark::DoNotOptimize(spaCalculateAll(params));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(params.size()));
}
BENCHMARK(BM_SpaBatchFor100Places)->Unit(benchmark::kMicrosecond);

// The offsets of 500 zones at one instant, as a board of clocks refreshes them.
void BM_ResolveOffsetsOf500Zones(benchmark::State& state) {
  std::vector<std::shared_ptr<const TimeZoneLocation>> zones;
  for (const auto& [name, location] : WorldMap::locations()) {
    if (zones.size() == 500) break;
    zones.push_back(location);
  }
  const TimePoint instant{std::chrono::milliseconds{1'782'000'000'000}};
  for (const auto& zone : zones) zone->offsetAt(instant);  // first use reads each zone's file
  for (auto _ : state) {
    for (const auto& zone : zones) benchmark::DoNotOptimize(zone->offsetAt(instant));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(zones.size()));
}
BENCHMARK(BM_ResolveOffsetsOf500Zones)->Unit(benchmark::kMicrosecond);

// Side by side with the database's own look-up that offsetAt and toInstant wrap: the same 500
// zones, the same instant and the same wall-clock reading.
struct ZonePairs {
  std::vector<std::shared_ptr<const TimeZoneLocation>> ours;
  std::vector<const date::time_zone*> database;
};

ZonePairs zonePairs() {
  ZonePairs pairs;
  for (const auto& [name, location] : WorldMap::locations()) {
    if (pairs.ours.size() == 500) break;
    if (!location->isFromDatabase()) continue;
    pairs.ours.push_back(location);
    pairs.database.push_back(date::locate_zone(name));
  }
  return pairs;
}

const TimePoint kInstant{std::chrono::milliseconds{1'782'000'000'000}};
const LocalDateTime kReading{2026, 6, 21, 14, 30, 15, 0};

void BM_OffsetAt(benchmark::State& state) {
  const ZonePairs zones = zonePairs();
  for (auto _ : state) {
    for (const auto& zone : zones.ours) benchmark::DoNotOptimize(zone->offsetAt(kInstant));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(zones.ours.size()));
}
BENCHMARK(BM_OffsetAt)->Unit(benchmark::kMicrosecond);

void BM_OffsetAtPeerDateTz(benchmark::State& state) {
  const ZonePairs zones = zonePairs();
  const auto instant = date::floor<std::chrono::seconds>(
      date::sys_time<std::chrono::milliseconds>(kInstant.time_since_epoch()));
  for (auto _ : state) {
    for (const auto* zone : zones.database)
      benchmark::DoNotOptimize(zone->get_info(instant).offset);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(zones.database.size()));
}
BENCHMARK(BM_OffsetAtPeerDateTz)->Unit(benchmark::kMicrosecond);

void BM_ToInstant(benchmark::State& state) {
  const ZonePairs zones = zonePairs();
  for (auto _ : state) {
    for (const auto& zone : zones.ours) benchmark::DoNotOptimize(zone->toInstant(kReading));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(zones.ours.size()));
}
BENCHMARK(BM_ToInstant)->Unit(benchmark::kMicrosecond);

// The database's answer for a reading, chosen as toInstant's default choice does.
void BM_ToInstantPeerDateTz(benchmark::State& state) {
  const ZonePairs zones = zonePairs();
  const auto reading = kReading.toLocalTime();
  const auto whole = date::floor<std::chrono::seconds>(reading);
  for (auto _ : state) {
    for (const auto* zone : zones.database) {
      const date::local_info info = zone->get_info(whole);
      // The earlier of an overlap and the later of a gap: both read with the first period.
      benchmark::DoNotOptimize(reading.time_since_epoch() - info.first.offset);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(zones.database.size()));
}
BENCHMARK(BM_ToInstantPeerDateTz)->Unit(benchmark::kMicrosecond);

// The same by name, through the map, as a reader of stored zone names does.
void BM_LookUpAndResolve500Zones(benchmark::State& state) {
  std::vector<std::string> names;
  for (const auto& [name, location] : WorldMap::locations()) {
    if (names.size() == 500) break;
    names.push_back(name);
  }
  const TimePoint instant{std::chrono::milliseconds{1'782'000'000'000}};
  for (auto _ : state) {
    for (const auto& name : names)
      benchmark::DoNotOptimize(WorldMap::getLocation(name)->offsetAt(instant));
  }
}
BENCHMARK(BM_LookUpAndResolve500Zones)->Unit(benchmark::kMicrosecond);

// Loading the whole database, as start-up does.
void BM_LoadDatabase(benchmark::State& state) {
  for (auto _ : state) WorldMap::load();
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
