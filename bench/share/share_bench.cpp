/*
 * Times the share texts and the group summary behind them, for small and large groups. member()
 * makes an entity from an index, members() collects a group and resolves its locations, and
 * format() supplies the language settings. All of that happens before the loops, so only the
 * calculation or the text is timed.
 */
#include <string>
#include <vector>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <core/model/account.h>
#include <core/model/entity.h>

#include "share/passport_utils.h"
#include "share/share_texts.h"

namespace meridale {
namespace {

// Seven zones, picked by index modulo 7: member 3 is in Asia/Kolkata and member 1000 (remainder 6)
// in America/Sao_Paulo.
const char* kZones[] = {"Asia/Tokyo",    "Europe/Paris",     "America/New_York", "Asia/Kolkata",
                        "Europe/London", "Australia/Sydney", "America/Sao_Paulo"};

// Goes through fromJson(), so the entities take the same path as decoded records. Owner and role
// name the same user, "u".
Entity member(int index, const Clock& clock) {
  const char* zone = kZones[index % std::size(kZones)];
  return Entity::fromJson(Json{{"id", "e" + std::to_string(index)},
                               {"owner", "u"},
                               {"roles", {{"u", "owner"}}},
                               {"name", "Person " + std::to_string(index)},
                               {"userLocation",
                                {{"type", "geoname"},
                                 {"geoname_id", index},
                                 {"name", "Place"},
                                 {"country_code", "XX"},
                                 {"timezone", zone},
                                 {"latitude", 10.0 + index % 50},
                                 {"longitude", -120.0 + index}}}},
                          clock);
}

std::vector<Entity> members(int count, const Clock& clock) {
  std::vector<Entity> out;
  for (int i = 0; i < count; ++i) out.push_back(member(i, clock));
  // The result is dropped on purpose; without this call the first timed iteration would also pay
  // for resolving the zones.
  for (const Entity& e : out) e.location();  // zones resolved once, as on a shown board
  return out;
}

// The format keeps a pointer to the clock, so the clock must outlive it.
ShareTextFormat format(const Clock& clock) {
  return {AppDateFormat("en-US", false, NumberingSystem::latin),
          AppNumberFormat("en-US", NumberingSystem::latin), QStringLiteral("https://app.example"),
          &clock};
}

void BM_GroupInfo(benchmark::State& state) {
  // This is the real clock, so offsets and times in the result follow the moment of the run.
  const Clock& clock = Clock::system();
  const std::vector<Entity> group = members(static_cast<int>(state.range(0)), clock);
  // Index 1000 lies beyond both group sizes, so the viewer's id, e1000, does not occur among the
  // members.
  const Entity viewer = member(1000, clock);
  for (auto _ : state) {
    benchmark::DoNotOptimize(calculateGroupInfo(group, std::nullopt, viewer, clock));
  }
}
// Five members have five different zones; 200 members share the seven, so many fall together.
BENCHMARK(BM_GroupInfo)->Arg(5)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_EntityShareText(benchmark::State& state) {
  const Clock& clock = Clock::system();
  const Entity e = member(3, clock);
  // Built once and reused, which leaves the cost of setting up the formatters out of the time.
  const ShareTextFormat f = format(clock);
  for (auto _ : state) benchmark::DoNotOptimize(constructEntityShareMessage(e, f));
}
BENCHMARK(BM_EntityShareText)->Unit(benchmark::kMicrosecond);

void BM_GroupShareText(benchmark::State& state) {
  const Clock& clock = Clock::system();
  const std::vector<Entity> group = members(static_cast<int>(state.range(0)), clock);
  const Entity viewer = member(1000, clock);
  // An account with default fields, so the message is built without any account details filled in.
  const Account account(Account::Fields{});
  const ShareTextFormat f = format(clock);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        constructBulkTagEntityShareMessage(account, {"work"}, group, viewer, f));
  }
}
// The four members of the small group are all in different zones, while in the large one about 29
// share each zone.
BENCHMARK(BM_GroupShareText)->Arg(4)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
