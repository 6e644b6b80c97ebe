/*
 * Builds a reminders service on in-memory fakes so that tests can drive it without a desktop, a
 * network or real time. The constructor resets the process-wide statistics and storage, wires a
 * notification scheduler to a box and a manual timer, hands it to the service and runs the
 * service's init to its end. The scheduler and the service share the caller's clock by pointer, so
 * that clock must outlive the fixture.
 */
#pragma once

#include <memory>
#include <set>
#include <string>

#include <box_store/box_store.h>
#include <notifications/wake_timer.h>
#include <records_testing/fake_clock.h>
#include <reminders/reminders_service.h>
#include <services/timer_source.h>
#include <services_system/stat_service.h>
#include <services_testing/fake_cloud_documents.h>
#include <tazel_storage/preferences_store.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>
#include <test_support/run_task.h>

namespace meridale::testing {

class FakeAuth final : public AuthSession {
 public:
  // Tests may change this, but no listener is told; the new value shows only at the next call, and
  // with nullopt even signInAnonymously yields no user.
  std::optional<SessionUser> user = SessionUser{"u1", false};
  std::optional<SessionUser> currentUser() const override { return user; }
  cloud::CloudSubscription authStateChanges(StateListener) override { return {}; }
  QCoro::Task<std::optional<SessionUser>> signInAnonymously() override { co_return user; }
};

class FakeNotifications final : public DesktopNotifications {
 public:
  void connect(ActivatedListener, ClosedListener) override {}
  bool isAvailable() override { return true; }
  // Each notification gets the same id, 1, so ids cannot tell two of them apart.
  QCoro::Task<quint32> show(DesktopNotification) override { co_return quint32{1}; }
  QCoro::Task<void> close(quint32) override { co_return; }
};

// A signed-in reminders service over an in-memory cloud that acknowledges every write, with
// its notification queue in memory; statistics are off.
struct RemindersFixture {
  explicit RemindersFixture(FakeClock& clock) {
    StatService::configure({});
    TazelStorage::close();
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
    boxes = BoxStore::inMemory();
    LocalNotificationScheduler::Dependencies sdeps;
    sdeps.notifications = std::make_shared<FakeNotifications>();
    // A raw pointer into boxes, which must therefore outlive the scheduler.
    sdeps.queue = &boxes->openBox(LocalNotificationScheduler::kQueueBox);
    sdeps.timer = std::make_shared<ManualWakeTimer>(clock);
    sdeps.clock = &clock;
    scheduler = std::make_shared<LocalNotificationScheduler>(std::move(sdeps));
    RemindersService::Dependencies deps;
    deps.db = cloud;
    deps.auth = auth;
    deps.scheduler = scheduler;
    deps.timers = std::make_shared<ManualTimerSource>();
    deps.clock = &clock;
    deps.reconcileOnResume = false;
    service = std::make_shared<RemindersService>(std::move(deps));
    // Set before init runs, so that writes made during init are acknowledged too.
    cloud->autoAck = true;
    runTaskFor(service->init(), std::chrono::seconds(5));
  }
  ~RemindersFixture() {
    // The service goes first because it was given a share of the scheduler; boxes is destroyed
    // after both, as a member.
    service.reset();
    scheduler.reset();
    TazelStorage::close();
  }
  std::set<std::string> queuedIds() {
    return runTaskFor(scheduler->pendingReminderIds(), std::chrono::seconds(5));
  }

  std::shared_ptr<cloud::FakeCloudDocuments> cloud = std::make_shared<cloud::FakeCloudDocuments>();
  std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
  std::unique_ptr<BoxStore> boxes;
  std::shared_ptr<LocalNotificationScheduler> scheduler;
  std::shared_ptr<RemindersService> service;
};

}  // namespace meridale::testing
