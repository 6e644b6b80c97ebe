/*
 * Builds an AppManager for a test over in-memory storage and fakes that the test drives by hand,
 * with helpers that make accounts and entities. SetUp opens the storage and settings and
 * constructs the store without starting it, so a test first seeds the cache, the fake server and
 * the session user, then calls init itself. The fixture keeps pointers to the fakes it hands to
 * the store, so a test can change the session or move time while the store runs. TearDown disposes
 * the store and settles pending work before closing the storage.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <core/time/world_map.h>
#include <services/app_manager.h>
#include <services_testing/fake_cloud_documents.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

namespace meridale::testing {

class FakeAuth final : public AuthSession {
 public:
  std::optional<SessionUser> user;
  bool answerSignIn = true;
  // A service that never confirms the session: no events at all.
  bool silent = false;

  std::optional<SessionUser> currentUser() const override { return user; }
  cloud::CloudSubscription authStateChanges(StateListener listener) override {
    auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
    // A silent subscription is not put in entries_, so a later signIn does not reach it either,
    // even if silent has been cleared by then.
    if (silent) return cloud::CloudSubscription([entry] { entry->active = false; });
    entries_.push_back(entry);
    auto current = user;
    // Queued, so the listener is not called before the caller has its subscription; the first
    // event needs a turn of the event loop. It reports the user copied above, and is dropped if
    // context_ is destroyed first.
    QMetaObject::invokeMethod(
        &context_,
        [entry, current] {
          if (entry->active) entry->listener(current);
        },
        Qt::QueuedConnection);
    // Cancelling only clears the flag; the entry stays in entries_ and is skipped, so nothing is
    // erased while signIn iterates.
    return cloud::CloudSubscription([entry] { entry->active = false; });
  }
  QCoro::Task<std::optional<SessionUser>> signInAnonymously() override { co_return std::nullopt; }
  void signIn(SessionUser newUser) {
    user = std::move(newUser);
    for (auto& entry : entries_) {
      if (entry->active) entry->listener(user);
    }
  }

 private:
  struct Entry {
    StateListener listener;
    bool active;
  };
  QObject context_;
  std::vector<std::shared_ptr<Entry>> entries_;
};

class FakeSystemServices final : public SystemServices {
 public:
  std::vector<std::optional<CrashReportUser>> crashUsers;
  int triggerRegistrations = 0;
  int homeWidgetUpdates = 0;
  std::map<std::string, int> counts;

  void setCrashReportUser(const std::optional<CrashReportUser>& user) override {
    crashUsers.push_back(user);
  }
  QCoro::Task<std::optional<int>> eventCount(std::string event) override {
    // A name absent from counts gives nullopt while one stored with 0 gives 0, so the two cases
    // stay distinct.
    auto found = counts.find(event);
    if (found == counts.end()) co_return std::nullopt;
    co_return found->second;
  }
  void triggerOnEvents(std::vector<std::shared_ptr<EventTrigger>>,
                       std::function<QCoro::Task<void>()>, std::string) override {
    ++triggerRegistrations;
  }
  QCoro::Task<void> showInAppRatingDialog() override { co_return; }
  QCoro::Task<void> updateHomeWidget(std::string) override {
    ++homeWidgetUpdates;
    // Read once per call: clearing holdWidgets later does not release an update that is already
    // waiting, only completing the gate does.
    if (holdWidgets) {
      auto gate = widgetGate;
      co_await gate.future();
    }
  }
  // While set, widget updates wait until widgetGate completes.
  bool holdWidgets = false;
  Completer<void> widgetGate;
};

class FakeDeviceZone final : public DeviceTimezoneSource {
 public:
  NamedLocalTimezone zone{"Tokyo Standard Time", "Asia/Tokyo", "Asia/Tokyo"};
  int reads = 0;
  std::vector<LocalTimezoneListener> listeners;

  NamedLocalTimezone getTimeZone() override {
    ++reads;
    return zone;
  }
  void addListener(const LocalTimezoneListener& listener) override {
    listeners.push_back(listener);
  }
  void removeListener(const LocalTimezoneListener& listener) override {
    std::erase(listeners, listener);
  }
};

inline Entity makeEntity(const std::string& id, const std::string& name,
                         const std::vector<std::string>& users,
                         const std::string& zone = "Europe/Paris") {
  Privacy privacy;
  // The first user owns the entity; without users it owns itself and nothing is added to the users
  // set. For example, id "x" with {"u1", "u2"} is owned by u1.
  privacy.owner = users.empty() ? id : users.front();
  for (const auto& user : users) privacy.users.insert(user);
  Entity::Fields fields;
  fields.id = id;
  fields.name = name;
  fields.userLocation = std::make_shared<const TimezoneModel>(zone);
  return Entity(std::move(privacy), std::move(fields));
}

inline Account makeAccount(const std::string& uid, std::vector<std::string> ids,
                           EntityTags tags = {}) {
  Account::Fields fields;
  fields.id = uid;
  fields.email = uid + "@example.com";
  fields.entityIds = std::move(ids);
  fields.tags = std::move(tags);
  return Account(std::move(fields));
}

// Starts a task whose end a test steps to itself: the result or error lands in the given places.
template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, std::optional<T>* result,
                          std::exception_ptr* error) {
  // The error is stored instead of rethrown, so the returned task ends normally either way. Both
  // pointers may be written after a suspension, so their targets must outlive the task.
  try {
    *result = co_await std::move(task);
  } catch (...) {
    *error = std::current_exception();
  }
}

// The flag turns true only on success; an exception skips the assignment and stays with the
// returned task.
inline QCoro::Task<void> collectVoid(QCoro::Task<void> task, bool* done) {
  co_await std::move(task);
  *done = true;
}

// Runs the event loop until the task has finished and gives its result (or rethrows).
template <typename T>
T finish(QCoro::Task<T> task) {
  return runTask(std::move(task));
}

// One store over fakes of the cloud, the session, the system services and the device zone.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The storage is process-wide, so one left open by an earlier test is closed before a fresh
    // backend goes in.
    TazelStorage::close();
    backend = std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory());
    TazelStorage::init(backend);
    boxes = BoxStore::inMemory();
    settings = &boxes->openBox("settings");
    makeStore();
  }
  void TearDown() override {
    if (store) finish(store->dispose());
    // Settle whatever is still in flight, so no waiting step outlives the test.
    cloud->ackAll();
    // Fires timers due within the next hour of manual time, so steps waiting on them can go on;
    // drainEvents then runs what has been queued.
    timers->advance(std::chrono::hours(1));
    drainEvents();
    store.reset();
    TazelStorage::close();
  }

  // Can be called again after disposing the current store: the new one gets the same fakes,
  // settings and storage, which plays a restart with cache and server state kept.
  void makeStore() {
    AppManager::Dependencies deps;
    deps.db = cloud;
    deps.auth = auth;
    deps.system = system;
    deps.deviceTimezone = deviceZone;
    deps.timers = timers;
    deps.settings = settings;
    deps.storage = storage().shared_from_this();
    deps.demo = demo;
    // Only counts the call: auth->user stays as it was and no session event is sent. The lambda
    // captures the fixture, which must outlive its use.
    deps.signOut = [this]() -> QCoro::Task<void> {
      ++signOuts;
      co_return;
    };
    store = std::make_shared<AppManager>(std::move(deps));
  }

  TazelStorage& storage() { return TazelStorage::instance(); }

  // A cache as an earlier session of `uid` left it.
  void seedCache(const std::string& uid, const Account& account, const Entity& user,
                 const std::vector<Entity>& entities) {
    storage().setString("last_uid", uid);
    storage().setJson("account", account.toJson());
    storage().setJson("user", user.toJson());
    auto container = storage().jsonContainer<Entity>(
        "entities", [](JsonView j) { return Entity::fromJson(j); },
        [](const Entity& e) { return e.id(); }, [](const Entity& e) { return e.toJson(); });
    container->addAll(entities);
  }

  // The server's documents of a complete user.
  void seedServer(const std::string& uid, const Account& account, const Entity& user,
                  const std::vector<Entity>& entities) {
    cloud->setServerDocument("accounts/" + uid, account.toJson());
    // The user's own entity shares the collection with the others but is filed under uid, not
    // user.id(), so the two should be equal.
    cloud->setServerDocument("entities/" + uid, user.toJson());
    for (const auto& entity : entities) {
      cloud->setServerDocument("entities/" + entity.id(), entity.toJson());
    }
  }

  std::optional<Entity> cachedEntity(const std::string& id) {
    auto container = storage().jsonContainer<Entity>(
        "entities", [](JsonView j) { return Entity::fromJson(j); },
        [](const Entity& e) { return e.id(); }, [](const Entity& e) { return e.toJson(); });
    return container->get(id);
  }
  std::vector<std::string> cachedEntityIds() {
    auto container = storage().jsonContainer<Entity>(
        "entities", [](JsonView j) { return Entity::fromJson(j); },
        [](const Entity& e) { return e.id(); }, [](const Entity& e) { return e.toJson(); });
    std::vector<std::string> ids;
    for (const auto& entity : container->getValues()) ids.push_back(entity.id());
    return ids;
  }
  std::optional<Account> cachedAccount() {
    auto json = storage().getJson("account");
    if (!json) return std::nullopt;
    return Account::fromJson(*json);
  }

  // Below the storage, for writing what it would refuse or could not read.
  std::shared_ptr<SharedPreferencesBackend> backend;
  std::shared_ptr<cloud::FakeCloudDocuments> cloud = std::make_shared<cloud::FakeCloudDocuments>();
  std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
  std::shared_ptr<FakeSystemServices> system = std::make_shared<FakeSystemServices>();
  std::shared_ptr<FakeDeviceZone> deviceZone = std::make_shared<FakeDeviceZone>();
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
  std::shared_ptr<const DemoMode> demo = std::make_shared<DemoMode>();
  std::unique_ptr<BoxStore> boxes;
  // Not owned: it points into boxes and is valid only while that lives.
  Box* settings = nullptr;
  std::shared_ptr<AppManager> store;
  int signOuts = 0;
};

}  // namespace meridale::testing
