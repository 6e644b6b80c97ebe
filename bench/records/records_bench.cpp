/*
 * Times turning stored entities into Entity objects and back, both on ready Json values and on
 * text, where parsing or dumping is part of the cost. Each benchmark loads the world map and
 * prepares its input from storedBoard() before the loop, so that only the conversion is timed.
 */
#include <string>
#include <vector>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <core/model/entity.h>
#include <core/time/world_map.h>
#include <records_testing/fake_clock.h>

#include "stored_board.h"

namespace meridale {
namespace {

// A fixed moment keeps day-dependent work, such as the solar events of placed entities, the same
// from run to run.
const FakeClock kClock = FakeClock::atMillis(1'773'144'000'000);

using bench::storedBoard;

void decode(benchmark::State& state) {
  WorldMap::load();
  // The argument goes straight to storedBoard(): 0 gives no coordinates, 3 gives them to 300 of
  // the 1,000 entities.
  const auto board = storedBoard(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The vector lives for one iteration, so destroying the entities is timed along with making
    // them; reserve() keeps regrowth out.
    std::vector<Entity> entities;
    entities.reserve(board.size());
    for (const auto& json : board) entities.push_back(Entity::fromJson(json, kClock));
    benchmark::DoNotOptimize(entities.data());
  }
  // One iteration handles the whole board, so items are iterations × 1,000 and the reported rate
  // is per entity.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(board.size()));
}
// Argument: how many entities of every ten carry coordinates.
BENCHMARK(decode)->Name("Decode1000Entities")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void encode(benchmark::State& state) {
  WorldMap::load();
  std::vector<Entity> entities;
  // Decoded once up front, with three in ten placed; the loop then only reads these entities.
  for (const auto& json : storedBoard(3)) entities.push_back(Entity::fromJson(json, kClock));
  for (auto _ : state) {
    std::vector<Json> out;
    out.reserve(entities.size());
    for (const auto& entity : entities) out.push_back(entity.toJson());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entities.size()));
}
BENCHMARK(encode)->Name("Encode1000Entities")->Unit(benchmark::kMillisecond);

// The same with the text form, as the store and the cloud hand it over.
void decodeText(benchmark::State& state) {
  WorldMap::load();
  std::vector<std::string> texts;
  // The dumping is done here, so the loop pays for parsing and decoding but not for making the
  // text.
  for (const auto& json : storedBoard(3)) texts.push_back(json.dump());
  for (auto _ : state) {
    std::vector<Entity> entities;
    entities.reserve(texts.size());
    for (const auto& text : texts) entities.push_back(Entity::fromJson(Json::parse(text), kClock));
    benchmark::DoNotOptimize(entities.data());
  }
}
BENCHMARK(decodeText)->Name("Parse+Decode1000Entities")->Unit(benchmark::kMillisecond);

void encodeText(benchmark::State& state) {
  WorldMap::load();
  std::vector<Entity> entities;
  for (const auto& json : storedBoard(3)) entities.push_back(Entity::fromJson(json, kClock));
  for (auto _ : state) {
    std::vector<std::string> out;
    out.reserve(entities.size());
    // The intermediate Json is a temporary, so building and freeing it counts towards each
    // entity's cost.
    for (const auto& entity : entities) out.push_back(entity.toJson().dump());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(encodeText)->Name("Encode+Dump1000Entities")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
