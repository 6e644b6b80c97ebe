/*
 * Times AppManager over 2,000 entities in three situations: starting from the local cache, taking
 * in one changed document and reordering the list. World supplies in-memory storage, a fake cloud
 * and a fixed signed-in user, and Running adds a store that has finished its start. Work is
 * started as a coroutine or a cloud change, and runUntil then turns the Qt event loop until the
 * result is visible. Setup, preparation of changes and clean-up are kept out of the measured time
 * where the loops pause the timer.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <services/app_manager.h>
#include <services_testing/fake_cloud_documents.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

namespace meridale {
namespace {

constexpr int kEntities = 2000;

class BenchAuth final : public AuthSession {
 public:
  std::optional<SessionUser> currentUser() const override { return SessionUser{"u1", false}; }
  cloud::CloudSubscription authStateChanges(StateListener listener) override {
    // The queued call and the subscription share this flag, so cancelling before the event loop
    // delivers the call keeps the listener from running. The queued connection also means that the
    // listener is not called from inside authStateChanges.
    auto active = std::make_shared<bool>(true);
    QMetaObject::invokeMethod(
        &context_,
        [active, listener] {
          if (*active) listener(SessionUser{"u1", false});
        },
        Qt::QueuedConnection);
    return cloud::CloudSubscription([active] { *active = false; });
  }
  QCoro::Task<std::optional<SessionUser>> signInAnonymously() override { co_return std::nullopt; }

 private:
  // Receiver of the queued calls: Qt drops those still pending when it is destroyed.
  QObject context_;
};

Entity entity(int i, const std::string& name) {
  Privacy privacy;
  privacy.owner = "u1";
  privacy.users.insert("u1");
  privacy.users.insert("friend" + std::to_string(i));
  Entity::Fields fields;
  // Starting at 100000 keeps the ids equally long, so their text order matches their number order:
  // 7 gives "e100007" and 1999 gives "e101999".
  fields.id = "e" + std::to_string(100000 + i);
  fields.name = name + " " + std::to_string(i);
  fields.colorKey = "blue";
  fields.iconKey = "person";
  fields.photoUrl = "https://example.invalid/profilePictures/" + fields.id;
  fields.photoSource = PhotoSource::custom;
  fields.userLocation = std::make_shared<const TimezoneModel>("Europe/Lisbon");
  return Entity(std::move(privacy), std::move(fields));
}

Account account(const std::vector<Entity>& entities) {
  Account::Fields fields;
  fields.id = "u1";
  fields.email = "u1@example.invalid";
  for (const auto& e : entities) {
    // The order of the ids is the order of the given entities; BM_SnapshotWithOneChange relies on
    // it to find an entity by index.
    fields.entityIds.push_back(e.id());
    fields.tags.set(e.id(), {"work", "friends"});
  }
  return Account(std::move(fields));
}

struct World {
  std::shared_ptr<cloud::FakeCloudDocuments> cloud = std::make_shared<cloud::FakeCloudDocuments>();
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  std::shared_ptr<AppManager> store;

  World() {
    // TazelStorage is shared by the whole process, so what an earlier World left open is closed
    // before a new in-memory backend goes in.
    TazelStorage::close();
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
  }
  ~World() {
    TazelStorage::close();
    // Runs while the cloud and the boxes still exist, since members are destroyed after the
    // destructor's body.
    QCoreApplication::processEvents();
  }
  std::shared_ptr<AppManager> makeStore() {
    AppManager::Dependencies deps;
    deps.db = cloud;
    deps.auth = std::make_shared<BenchAuth>();
    deps.timers = std::make_shared<ManualTimerSource>();
    // A plain pointer into a box owned by boxes, so the World has to outlive the stores it makes.
    deps.settings = &boxes->openBox("settings");
    return std::make_shared<AppManager>(std::move(deps));
  }
};

// Spins without sleeping, so idle waits don't blur the timings. The condition has to become true
// through events handled on this thread, as there is no time limit.
void runUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// From a new store over a cache of 2,000 entities to its first complete state: initialised, with
// the ordered entity list computed.
void BM_StartFromCache(benchmark::State& state) {
  World world;
  std::vector<Entity> entities;
  for (int i = 0; i < kEntities; ++i) entities.push_back(entity(i, "Person"));
  auto& storage = TazelStorage::instance();
  // The same id that BenchAuth reports, so the cached account belongs to the signed-in user.
  storage.setString("last_uid", "u1");
  storage.setJson("account", account(entities).toJson());
  storage.setJson("user", entity(0, "Me").toJson());
  storage
      .jsonContainer<Entity>(
          "entities", [](JsonView j) { return Entity::fromJson(j); },
          [](const Entity& e) { return e.id(); }, [](const Entity& e) { return e.toJson(); })
      ->addAll(entities);
  for (auto _ : state) {
    auto store = world.makeStore();
    bool done = false;
    // The store and the flag are parameters, not captures: a coroutine copies its parameters into
    // its own frame, while captures would vanish with the temporary lambda at the end of this
    // statement.
    auto started = [](std::shared_ptr<AppManager> s, bool* flag) -> QCoro::Task<void> {
      auto init = s->init(false);
      co_await std::move(init);
      *flag = true;
    }(store, &done);
    runUntil([&] { return done; });
    benchmark::DoNotOptimize(store->entities().size());
    state.PauseTiming();
    // Disposal and the events it queues are handled with the timer paused, before the next
    // iteration builds its store over the same cache.
    auto disposing = store->dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartFromCache)->Unit(benchmark::kMillisecond);

// A running store over 2,000 entities, its listeners in step.
struct Running {
  // Declared before the store so that it is destroyed after it; the store uses the World's cloud
  // and settings box.
  World world;
  std::shared_ptr<AppManager> store;
  std::vector<Entity> entities;

  Running() {
    for (int i = 0; i < kEntities; ++i) entities.push_back(entity(i, "Person"));
    std::vector<std::pair<std::string, Json>> batch;
    batch.emplace_back("accounts/u1", account(entities).toJson());
    batch.emplace_back("entities/u1", entity(0, "Me").toJson());
    for (const auto& e : entities) batch.emplace_back("entities/" + e.id(), e.toJson());
    world.cloud->setServerDocuments(batch);
    world.cloud->autoAck = true;
    store = world.makeStore();
    bool done = false;
    auto started = [](std::shared_ptr<AppManager> s, bool* flag) -> QCoro::Task<void> {
      auto init = s->init(true);
      co_await std::move(init);
      *flag = true;
    }(store, &done);
    runUntil([&] { return done; });
    // Handles events still queued after the start, so that they don't count towards the first
    // measurement.
    QCoreApplication::processEvents();
  }
  ~Running() { auto disposing = store->dispose(); }
};

// Another device renames one of 2,000 shared entities: the snapshot reaches the store, the
// ordered list and the cache. Includes the fake cloud's own query evaluation.
void BM_SnapshotWithOneChange(benchmark::State& state) {
  Running running;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The growing number makes each name new; with a repeated name the wait below would end at
    // once. Round 1 sends "Renamed 1 1000" for the id "e101000", which stands at index 1000.
    auto changed = entity(kEntities / 2, "Renamed " + std::to_string(++round));
    const std::string name = changed.name().value_or("");
    state.ResumeTiming();
    running.world.cloud->setServerDocument("entities/" + changed.id(), changed.toJson());
    runUntil([&] { return running.store->entities()[kEntities / 2].name() == name; });
  }
}
BENCHMARK(BM_SnapshotWithOneChange)->Unit(benchmark::kMillisecond);

// The user drags the last of 2,000 cards to the top: the merged order, the local account and
// its cache, the field write and the ordered list the views read.
void BM_Reorder(benchmark::State& state) {
  Running running;
  std::vector<std::string> order;
  for (const auto& e : running.entities) order.push_back(e.id());
  for (auto _ : state) {
    // Rotating through reverse iterators moves the last id to the front: a, b, c becomes c, a, b.
    // The order carries over between iterations, so each write differs from the one before.
    std::rotate(order.rbegin(), order.rbegin() + 1, order.rend());
    bool done = false;
    auto reordering = [](std::shared_ptr<AppManager> s, std::vector<std::string> o,
                         bool* flag) -> QCoro::Task<void> {
      auto writing = s->setEntityIdsOrder(std::move(o));
      co_await std::move(writing);
      *flag = true;
    }(running.store, order, &done);
    runUntil([&] { return done; });
    benchmark::DoNotOptimize(running.store->entities().front().id());
    state.PauseTiming();
    QCoreApplication::processEvents();  // the listener's echo of the write
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Reorder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runQuietBenchmarks(argc, argv);
}
