/*
 * Measures a reconcile pass and counts timer wake-ups on in-memory stores, a fake cloud and a
 * clock that moves only when told to, so no real time has to pass. World wires the scheduler and
 * the service to these fakes, and its constructor returns only once the service has all reminders
 * and has reconciled once. Asynchronous work is driven to its end by finish(), which pumps the Qt
 * event loop and so needs an application object.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <records_testing/fake_clock.h>
#include <reminders/reminders_service.h>
#include <services_testing/fake_cloud_documents.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_storage/preferences_store.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

namespace meridale {
namespace {

constexpr std::int64_t kNow = 1'800'000'000'000;

// A fixed session for "u1", the same id makeReminder() writes as the owner. The state listener is
// dropped, so currentUser() is the only source of the session here.
class BenchAuth final : public AuthSession {
 public:
  std::optional<SessionUser> currentUser() const override { return SessionUser{"u1", false}; }
  cloud::CloudSubscription authStateChanges(StateListener) override { return {}; }
  QCoro::Task<std::optional<SessionUser>> signInAnonymously() override { co_return std::nullopt; }
};

class BenchNotifications final : public DesktopNotifications {
 public:
  // Counts the calls to show() and doubles as the returned id, which therefore starts at 1. The
  // wake-up benchmark waits on it.
  int shown = 0;
  void connect(ActivatedListener, ClosedListener) override {}
  bool isAvailable() override { return true; }
  QCoro::Task<quint32> show(DesktopNotification) override {
    co_return static_cast<quint32>(++shown);
  }
  QCoro::Task<void> close(quint32) override { co_return; }
};

// The id depends only on i, so a reminder can be cancelled later by the same number. Target and
// fire time are equal: there is no lead time.
Reminder makeReminder(int i, std::int64_t fireAtMs) {
  Reminder::Fields fields;
  fields.id = "reminder" + std::to_string(i);
  fields.userId = "u1";
  fields.title = "Reminder " + std::to_string(i);
  fields.targetAtMs = fireAtMs;
  fields.fireAtMs = fireAtMs;
  fields.displayTimeZone = "Europe/Lisbon";
  fields.createdAtMs = 1;
  return Reminder(std::move(fields));
}

// Blocks until the task completes, handling events meanwhile; a task that never completes would
// keep it here.
void finish(QCoro::Task<void> task) {
  bool done = false;
  // The lambda captures nothing and takes its data as parameters, because parameters are kept in
  // the coroutine's frame while captures would vanish with the temporary lambda. The pointer to
  // done stays valid, as finish() does not return before it is set.
  auto wrapper = [](QCoro::Task<void> task, bool* done) -> QCoro::Task<void> {
    co_await std::move(task);
    *done = true;
  }(std::move(task), &done);
  while (!done) QCoreApplication::processEvents();
}

// Order matters: the timer is built from the clock, and the scheduler and service use the clock
// and boxes. Being declared last, those two are released first.
struct World {
  FakeClock clock = FakeClock::atMillis(kNow);
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  std::shared_ptr<cloud::FakeCloudDocuments> cloud = std::make_shared<cloud::FakeCloudDocuments>();
  std::shared_ptr<ManualWakeTimer> timer = std::make_shared<ManualWakeTimer>(clock);
  std::shared_ptr<BenchNotifications> notifications = std::make_shared<BenchNotifications>();
  std::shared_ptr<LocalNotificationScheduler> scheduler;
  std::shared_ptr<RemindersService> service;

  explicit World(const std::vector<Reminder>& reminders) {
    // The storage is shared by the whole process, so whatever an earlier World left is closed
    // before a fresh, empty one is installed.
    TazelStorage::close();
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
    LocalNotificationScheduler::Dependencies sdeps;
    sdeps.notifications = notifications;
    sdeps.queue = &boxes->openBox(LocalNotificationScheduler::kQueueBox);
    sdeps.timer = timer;
    sdeps.clock = &clock;
    scheduler = std::make_shared<LocalNotificationScheduler>(std::move(sdeps));
    std::vector<std::pair<std::string, Json>> docs;
    // The path is the collection name and the id, for example "reminders/reminder7". The documents
    // are in place before the service starts.
    for (const auto& r : reminders) docs.emplace_back("reminders/" + r.id(), r.toJson());
    cloud->setServerDocuments(docs);
    RemindersService::Dependencies deps;
    deps.db = cloud;
    deps.auth = std::make_shared<BenchAuth>();
    deps.scheduler = scheduler;
    deps.timers = std::make_shared<ManualTimerSource>();
    deps.clock = &clock;
    deps.reconcileOnResume = false;
    service = std::make_shared<RemindersService>(std::move(deps));
    // The end of init() is not taken as proof that the reminders have arrived, so the loop below
    // pumps events until the count is right. Reconciling earlier would work on a partial list.
    finish(service->init());
    while (service->reminders().size() < reminders.size()) QCoreApplication::processEvents();
    finish(service->reconcile());
  }
  ~World() { TazelStorage::close(); }
};

// 500 upcoming reminders, the soonest 60 queued; each pass finds one entry gone and queues it
// again, leaving the other 59 untouched.
void BM_ReconcileOneChange(benchmark::State& state) {
  std::vector<Reminder> reminders;
  // One reminder a minute: number 0 fires 60,000 ms after kNow, number 499 after 500 minutes. The
  // soonest 60 are thus numbers 0 to 59, the range the loop cancels from.
  for (int i = 0; i < 500; ++i) reminders.push_back(makeReminder(i, kNow + (i + 1) * 60'000LL));
  World world(reminders);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Cancelling is not timed. It has to hit a queued entry, or the pass would find nothing to
    // restore.
    finish(world.scheduler->cancel(reminders[static_cast<std::size_t>(i++ % 60)].id()));
    state.ResumeTiming();
    finish(world.service->reconcile());
  }
  // Read after the last pass, so the report shows whether the queue was filled up again.
  state.counters["queued"] =
      static_cast<double>(world.boxes->openBox(LocalNotificationScheduler::kQueueBox).size());
}
BENCHMARK(BM_ReconcileOneChange)->Unit(benchmark::kMicrosecond);

// A simulated day with reminders at 08:00, 12:00 and 18:00: the timer wakes once per due entry
// and never in between (no polling).
void BM_IdleWakeupsPerDay(benchmark::State& state) {
  constexpr std::int64_t kDay = 1'800'057'600'000;  // a midnight, UTC
  double wakes = 0;
  for (auto _ : state) {
    // The world starts at kNow, and kDay lies 57,600,000 ms, or 16 hours, later, so the clock
    // moves forward.
    World world({});
    world.clock.set(TimePoint{std::chrono::milliseconds(kDay)});
    for (int hour : {8, 12, 18}) {
      finish(world.scheduler->schedule(makeReminder(hour, kDay + hour * 3600'000LL)));
    }
    // The clock jumps straight to the next aim, since the timer fires only when due; with no aim
    // left the day is over. The inner loop waits for the notification before the next aim is read,
    // because showing it is asynchronous.
    while (auto aim = world.timer->aim()) {
      world.clock.set(*aim);
      world.timer->fireIfDue();
      while (world.notifications->shown < world.timer->wakes()) QCoreApplication::processEvents();
    }
    // Every iteration plays the same day, so the last count is reported rather than a sum.
    wakes = world.timer->wakes();
    benchmark::DoNotOptimize(world.notifications->shown);
  }
  state.counters["wakes_per_day"] = wakes;
}
BENCHMARK(BM_IdleWakeupsPerDay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runQuietBenchmarks(argc, argv);
}
