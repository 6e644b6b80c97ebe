#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <simdjson.h>

#include <string>

#include <core/model/entity.h>
#include <core/time/world_map.h>
#include <records/json.h>
#include <records_testing/fake_clock.h>
#include <tazel_storage/json_codec.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

#include "stored_board.h"

namespace meridale {
namespace {

constexpr int kEntries = 1000;
const FakeClock kClock = FakeClock::atMillis(1'773'144'000'000);

// About 1.5 KB of JSON, shaped like a stored person with a location and links.
Json entity(int i) {
  const std::string id = "0Lr8Zk" + std::to_string(100000 + i) + "abcdefgh";
  Json links = Json::array();
  for (int l = 0; l < 6; ++l) {
    links.push_back(Json{{"type", "slack"},
                         {"id", id + "-" + std::to_string(l)},
                         {"name", "Workspace member " + std::to_string(l)}});
  }
  return Json{{"id", id},
              {"type", "person"},
              {"name", "Person number " + std::to_string(i)},
              {"notes", std::string(600, 'n')},
              {"photoUrl", "https://example.invalid/profilePictures/" + id},
              {"location",
               {{"type", "geoname"},
                {"name", "Lisbon"},
                {"country", "PT"},
                {"timezone", "Europe/Lisbon"},
                {"latitude", 38.72 + i * 1e-4},
                {"longitude", -9.14}}},
              {"tags", {"work", "family", "friends"}},
              {"links", links},
              {"createdAt", 1700000000000 + i},
              {"updatedAt", 1700000000000 + i},
              {"sharedWith", Json::array()},
              {"owner", "uid-0123456789"}};
}

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<TazelStorage> store;
  std::shared_ptr<JsonStorageContainer<Json>> container;

  Fixture() {
    store = TazelStorage::open(std::make_shared<SharedPreferencesBackend>(
        PreferencesStore::open(dir.filePath("preferences.sqlite3").toStdString())));
    container = store->jsonContainer<Json>(
        "entities", [](Json j) { return j; },
        [](const Json& j) { return j["id"].get<std::string>(); }, [](const Json& j) { return j; });
  }
};

std::vector<Json> entities() {
  std::vector<Json> out;
  for (int i = 0; i < kEntries; ++i) out.push_back(entity(i));
  return out;
}

void BM_ContainerWriteAll(benchmark::State& state) {
  Fixture fixture;
  const auto records = entities();
  state.counters["entry_bytes"] = static_cast<double>(entity(0).dump().size());
  for (auto _ : state) fixture.container->addAll(records);
}
BENCHMARK(BM_ContainerWriteAll)->Unit(benchmark::kMillisecond);

void BM_ContainerGetAll(benchmark::State& state) {
  Fixture fixture;
  fixture.container->addAll(entities());
  for (auto _ : state) {
    auto all = fixture.container->getAll();
    benchmark::DoNotOptimize(all);
  }
}
BENCHMARK(BM_ContainerGetAll)->Unit(benchmark::kMillisecond);

// The same read with the previous result freed outside the timing, as when a caller keeps it
// (the allocator still tidies part of that memory up inside the timing).
void BM_ContainerGetAllReadOnly(benchmark::State& state) {
  Fixture fixture;
  fixture.container->addAll(entities());
  for (auto _ : state) {
    auto all = fixture.container->getAll();
    benchmark::DoNotOptimize(all);
    state.PauseTiming();
    all = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ContainerGetAllReadOnly)->Unit(benchmark::kMillisecond);

// The floor a full read is measured against: the rows of `container` read with SQLite's own
// calls and each value parsed by simdjson, nothing built from either.
// One full read of the floor: kept out of line so a profile can count it per read.
[[gnu::noinline]] std::size_t floorReadOnce(sqlite3_stmt* stmt, simdjson::dom::parser& parser,
                                            const std::string& from, const std::string& to) {
  sqlite3_bind_text(stmt, 1, from.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(stmt, 2, to.c_str(), -1, SQLITE_STATIC);
  std::size_t fields = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2));
    simdjson::dom::element root;
    if (parser.parse(text, size, true).get(root) == simdjson::SUCCESS) {
      fields += root.get_object().value_unsafe().size();
    }
  }
  sqlite3_reset(stmt);
  return fields;
}

void floorRead(benchmark::State& state, const std::string& path, const std::string& container) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v3(db,
                     "SELECT key, kind, value FROM preferences WHERE key >= ?1 AND key < ?2"
                     " ORDER BY key",
                     -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  // The prefix and its successor ("___" then "__`").
  const std::string from = container + "___";
  const std::string to = container + "__`";
  simdjson::dom::parser parser;
  for (auto _ : state) benchmark::DoNotOptimize(floorReadOnce(stmt, parser, from, to));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

void BM_FloorSqliteSimdjson(benchmark::State& state) {
  Fixture fixture;
  fixture.container->addAll(entities());
  floorRead(state, fixture.dir.filePath("preferences.sqlite3").toStdString(), "entities");
}
BENCHMARK(BM_FloorSqliteSimdjson)->Unit(benchmark::kMillisecond);

// The same read without decoding: what the database itself costs.
void BM_BackendBulkRead(benchmark::State& state) {
  Fixture fixture;
  fixture.container->addAll(entities());
  for (auto _ : state) {
    auto values = fixture.store->backend().getAllWithPrefix("entities___");
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_BackendBulkRead)->Unit(benchmark::kMillisecond);

void BM_SingleKeyWrite(benchmark::State& state) {
  Fixture fixture;
  const Json value = entity(1);
  for (auto _ : state) fixture.store->setJson("user", value);
}
BENCHMARK(BM_SingleKeyWrite)->Unit(benchmark::kMicrosecond);

void BM_ContainerSingleAdd(benchmark::State& state) {
  Fixture fixture;
  fixture.container->addAll(entities());
  const Json value = entity(7);
  for (auto _ : state) fixture.container->add(value);
}
BENCHMARK(BM_ContainerSingleAdd)->Unit(benchmark::kMicrosecond);

// 1,000 stored entities as the program keeps them (the read of a start from the cache), in two
// containers: one reading records straight from the parsed text, one through a Json tree.
// Argument of each benchmark: how many entities of every ten carry coordinates (reading those
// also computes the day's solar events).
struct EntityFixture {
  QTemporaryDir dir;
  std::shared_ptr<TazelStorage> store;
  std::shared_ptr<JsonStorageContainer<Entity>> direct;
  std::shared_ptr<JsonStorageContainer<Entity>> viaTree;

  explicit EntityFixture(int placed) {
    WorldMap::load();
    store = TazelStorage::open(std::make_shared<SharedPreferencesBackend>(
        PreferencesStore::open(dir.filePath("preferences.sqlite3").toStdString())));
    auto id = [](const Entity& e) { return e.id(); };
    auto toJson = [](const Entity& e) { return e.toJson(); };
    direct = store->jsonContainer<Entity>(
        "entities", [](JsonView j) { return Entity::fromJson(j, kClock); }, id, toJson);
    viaTree = store->jsonContainer<Entity>(
        "trees", [](const Json& j) { return Entity::fromJson(j, kClock); }, id, toJson);
    std::vector<Entity> records;
    for (const auto& json : bench::storedBoard(placed)) {
      records.push_back(Entity::fromJson(json, kClock));
    }
    direct->addAll(records);
    viaTree->addAll(records);
  }
  std::string path() const { return dir.filePath("preferences.sqlite3").toStdString(); }
};

// One full read, its result freed: kept out of line so a profile can count it per read.
[[gnu::noinline]] void entityReadOnce(JsonStorageContainer<Entity>& container) {
  auto all = container.getAll();
  benchmark::DoNotOptimize(all);
}

void BM_EntityContainerGetAll(benchmark::State& state, bool viaTree) {
  EntityFixture fixture(static_cast<int>(state.range(0)));
  auto& container = viaTree ? fixture.viaTree : fixture.direct;
  for (auto _ : state) entityReadOnce(*container);
}
BENCHMARK_CAPTURE(BM_EntityContainerGetAll, direct, false)
    ->Arg(0)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EntityContainerGetAll, viaTree, true)
    ->Arg(0)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

void BM_EntityFloorSqliteSimdjson(benchmark::State& state) {
  EntityFixture fixture(static_cast<int>(state.range(0)));
  floorRead(state, fixture.path(), "entities");
}
BENCHMARK(BM_EntityFloorSqliteSimdjson)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (int i = 0; i < kEntries; ++i) out.push_back(entity(i).dump());
  return out;
}

// Decoding the same 1,000 texts alone, one after the other: the reader's share of a full read.
void BM_ParseOnly(benchmark::State& state) {
  const auto all = texts();
  for (auto _ : state) {
    for (const auto& text : all) {
      auto j = jsonDecodeObject(text);
      benchmark::DoNotOptimize(j);
    }
  }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// The same texts decoded into one list, as a container's full read does; the list is freed
// outside the timing.
void BM_ParseBulk(benchmark::State& state) {
  const auto all = texts();
  for (auto _ : state) {
    std::vector<Json> decoded;
    decoded.reserve(all.size());
    for (const auto& text : all) decoded.push_back(jsonDecodeObject(text));
    benchmark::DoNotOptimize(decoded);
    state.PauseTiming();
    decoded.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ParseBulk)->Unit(benchmark::kMillisecond);

// The general-purpose JSON reader on the same texts, for comparison.
void BM_ParseOnlyStandardReader(benchmark::State& state) {
  const auto all = texts();
  for (auto _ : state) {
    for (const auto& text : all) {
      auto j = Json::parse(text);
      benchmark::DoNotOptimize(j);
    }
  }
}
BENCHMARK(BM_ParseOnlyStandardReader)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale
int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
