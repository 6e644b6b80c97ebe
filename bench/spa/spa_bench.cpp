#include <vector>

#include <benchmark/benchmark.h>

#include <core/time/world_map.h>
#include <spa/spa.h>

namespace meridale {
namespace {

void BM_SpaCalculate(benchmark::State& state) {
  const SPAParams params({2026, 6, 21, 14, 30, 15}, 51.5074, -0.1278, 1);
  for (auto _ : state) benchmark::DoNotOptimize(spaCalculate(params));
}
BENCHMARK(BM_SpaCalculate)->Unit(benchmark::kMicrosecond);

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

BENCHMARK_MAIN();
