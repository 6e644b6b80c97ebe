#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include "themes/dynamic_scheme.h"
#include "themes/entity_flavors.h"
#include "themes/theme_data.h"

namespace {

using namespace meridale;

// Both themes from scratch, as the root view builds them on each rebuild.
void BM_BuildBothThemes(benchmark::State& state) {
  for (auto _ : state) {
    ThemeData light = buildLightTheme(-2);
    ThemeData dark = buildDarkTheme(-2);
    benchmark::DoNotOptimize(light);
    benchmark::DoNotOptimize(dark);
  }
}
BENCHMARK(BM_BuildBothThemes)->Unit(benchmark::kMicrosecond);

// The generator alone: one scheme with all its roles.
void BM_GenerateScheme(benchmark::State& state) {
  const bool dark = state.range(0) != 0;
  for (auto _ : state) {
    const material::NeutralScheme scheme(0xFFFF9544, dark, dark ? 1.0 : 0.0);
    benchmark::DoNotOptimize(scheme.colors());
  }
}
BENCHMARK(BM_GenerateScheme)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The icon of a keyless entity, drawn from its name on every paint.
void BM_DrawnIcon(benchmark::State& state) {
  const std::optional<std::string> name = "Ada Lovelace";
  for (auto _ : state) {
    SeededRandom random = SeededRandom::forName(*name);
    benchmark::DoNotOptimize(getIcon(std::nullopt, name, random));
  }
}
BENCHMARK(BM_DrawnIcon);

}  // namespace

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
