#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "core/resources/abbr_offset_search.h"
#include "core/resources/abbr_utc_offsets.h"
#include "core/resources/countries.h"

namespace meridale {
namespace {

// Runs first so that it times the real first read of the country table.
void BM_CountryTableFirstRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(countries().size());
}
BENCHMARK(BM_CountryTableFirstRead)->Iterations(1)->Unit(benchmark::kMicrosecond);

// Runs second: the rows' zones and names are read in place on their first use, here all at once.
void BM_CountryTextsFirstRead(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t texts = 0;
    for (const auto& country : countries())
      texts += country.timezones().size() + country.alternateNames().size();
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_CountryTextsFirstRead)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_FindRelatedAbbrUTCOffsets(benchmark::State& state, std::string query) {
  abbrUtcOffsets();  // the table's own first build is not part of a keystroke
  for (auto _ : state) benchmark::DoNotOptimize(findRelatedAbbrUTCOffsets(query));
}
BENCHMARK_CAPTURE(BM_FindRelatedAbbrUTCOffsets, ist, std::string("ist"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindRelatedAbbrUTCOffsets, est_plus_2, std::string("est+2"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindRelatedAbbrUTCOffsets, pst_minus_3_30, std::string("PST -3:30"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindRelatedAbbrUTCOffsets, ist_plus_0_15, std::string("ist+0:15"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindRelatedAbbrUTCOffsets, unknown, std::string("Berlin"))
    ->Unit(benchmark::kMicrosecond);

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(text[i])) != lower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// A keystroke of the location search: every country's name and alternate names against a prefix.
void BM_CountryPrefixScan(benchmark::State& state, std::string prefix) {
  const auto& table = countries();
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const auto& country : table) {
      bool hit = startsWithIgnoringAsciiCase(country.name(), prefix);
      for (const auto& name : country.alternateNames()) {
        if (hit) break;
        hit = startsWithIgnoringAsciiCase(name, prefix);
      }
      hits += hit ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["matches"] = static_cast<double>(hits);
}
BENCHMARK_CAPTURE(BM_CountryPrefixScan, ge, std::string("ge"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountryPrefixScan, deutsch, std::string("deutsch"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountryPrefixScan, none, std::string("qqq"))->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
