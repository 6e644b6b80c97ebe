#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QString>

#include "search/local_location_search.h"

namespace meridale {
namespace {

// Registered first: the first keystroke of a run: the zone list and the pruned country list are
// built.
void BM_FirstSearch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(computeImmediateResults(QStringLiteral("a/b")));
}
BENCHMARK(BM_FirstSearch)->Iterations(1)->Unit(benchmark::kMicrosecond);

// One keystroke's local results: every group, offset, zone (for "/" queries) and country is
// looked at. The lists built on first use are built before timing.
void BM_ComputeImmediateResults(benchmark::State& state, QString query) {
  computeImmediateResults(QStringLiteral("europe/x"));
  for (auto _ : state) benchmark::DoNotOptimize(computeImmediateResults(query));
}
BENCHMARK_CAPTURE(BM_ComputeImmediateResults, one_letter, QStringLiteral("s"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComputeImmediateResults, abbreviation, QStringLiteral("est"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComputeImmediateResults, offset, QStringLiteral("utc+5"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComputeImmediateResults, area_only, QStringLiteral("a/"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComputeImmediateResults, area_city, QStringLiteral("america/new y"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComputeImmediateResults, coordinates, QStringLiteral("40.7, -74.0"))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
