/*
 * Runs AppStartup over fakes that record each step, and checks the order of a start, the first
 * route, the handling of failures and the undoing at the end. FakeSteps and the FakeStore objects
 * it creates write to one log, so store calls show up in their place among the other steps. The
 * fixture links the steps back to the registry and the startup, because the fake sign-out starts
 * the application again from within a start. Coroutines are driven to completion by run, which
 * also brings their exceptions back into the test.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <shell/app_startup.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/event_loop.h>

namespace meridale {
namespace {

struct Service {
  explicit Service(std::string name) : name(std::move(name)) {}
  std::string name;
};
// Stand-ins registered under types of their own, as the real services are.
struct SystemManagerStandIn : Service {
  using Service::Service;
};
struct LocationStandIn : Service {
  using Service::Service;
};
struct StoreStandIn : Service {
  using Service::Service;
};
struct OnboardingStandIn : Service {
  using Service::Service;
};
struct UpdateStandIn : Service {
  using Service::Service;
};
struct NotificationsStandIn : Service {
  using Service::Service;
};
struct RemindersStandIn : Service {
  using Service::Service;
};

// Writes through a raw pointer into the log of the FakeSteps that made it, which therefore has to
// outlive any call on the store.
struct FakeStore final : StartupStore {
  std::vector<std::string>* log;
  bool authenticated = false;
  bool recovery = false;
  bool onboardedValue = true;
  // Empty until startup reports a value, so a test can tell a call that never came from one that
  // passed false.
  std::optional<bool> wasOnboarded;
  std::optional<bool> forced;

  explicit FakeStore(std::vector<std::string>* log) : log(log) {}
  QCoro::Task<bool> init(bool forceAwaitServer) override {
    log->push_back("AppManager.init");
    forced = forceAwaitServer;
    co_return true;
  }
  bool recoverySignOutPending() const override { return recovery; }
  bool onboarded() const override { return onboardedValue; }
  bool isAuthenticated() const override { return authenticated; }
  void setWasOnboardedAtLaunch(bool value) override { wasOnboarded = value; }
};

// Records every step; a step named in `failing` throws.
struct FakeSteps final : StartupSteps {
  std::vector<std::string> log;
  // Compared with the logged name in full: "window set-up" would not make the first-run variant
  // fail.
  std::string failing;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  bool configs = false;
  // What each new store starts with.
  bool authenticated = false;
  // Limited to the first store because the sign-out it triggers creates another; if that one asked
  // for recovery too, the start would sign out again and again.
  bool recoveryOnFirstStore = false;
  std::vector<std::shared_ptr<FakeStore>> stores;
  // This and startup are used only by signOut, so a test that never reaches recovery may leave
  // them null.
  ServiceRegistry* registry = nullptr;
  AppStartup* startup = nullptr;

  // The end steps, as they ran.
  std::vector<std::string> ends;

  void step(const std::string& name) {
    // Logged before the throw, so a failing step is the last entry in the log.
    log.push_back(name);
    if (name == failing) throw std::runtime_error(name + " failed");
  }
  template <typename T>
  void add(ServiceRegistry& r, const std::string& name) {
    // Comes before the registration, so a failing step leaves nothing in the registry.
    step(name);
    r.registerSingleton(std::make_shared<T>(name));
  }

  void initializeCore() override { step("Core.initialize"); }
  void initializeFirebase() override { step("Firebase"); }
  QCoro::Task<void> initializeStats() override {
    step("StatService.init");
    co_return;
  }
  void configureSignInProviders() override { step("providers"); }
  void initializeHostedDatabase() override { step("hosted database"); }
  void openBoxStore() override { step("box store"); }
  void initializeStorage() override { step("TazelStorage.init"); }
  QCoro::Task<void> migrateCaches() override {
    step("migration");
    co_return;
  }
  void initializeEventsRecorder() override { step("EventsRecorder.init"); }
  void openBoxes() override {
    step("boxes");
    boxes->openBox("general");
    boxes->openBox("settings");
  }
  Box& general() override { return boxes->openBox("general"); }
  void ensureWindowManager() override { step("window manager"); }
  void cacheWindowToolbarHeight() override { step("toolbar height"); }
  void createSystemManager(ServiceRegistry& r) override {
    add<SystemManagerStandIn>(r, "SystemManager");
  }
  std::shared_ptr<StartupStore> createAppManager() override {
    step("AppManager");
    auto store = std::make_shared<FakeStore>(&log);
    store->authenticated = authenticated;
    // stores is still empty only while the first store is being made, as the push comes after this
    // line.
    store->recovery = recoveryOnFirstStore && stores.empty();
    stores.push_back(store);
    return store;
  }
  QCoro::Task<void> createLocationManager(ServiceRegistry& r) override {
    add<LocationStandIn>(r, "LocationManager");
    co_return;
  }
  void registerAppManager(ServiceRegistry& r, const std::shared_ptr<StartupStore>&) override {
    // The name sets this apart from "AppManager", which marks the creation of the store; the
    // location manager is created between the two.
    add<StoreStandIn>(r, "register AppManager");
  }
  void createOnboardingManager(ServiceRegistry& r) override {
    add<OnboardingStandIn>(r, "OnboardingManager");
  }
  QCoro::Task<void> createUpdateService(ServiceRegistry& r) override {
    add<UpdateStandIn>(r, "UpdateService");
    co_return;
  }
  QCoro::Task<void> setupWindowManager(bool firstRun) override {
    // The first-run flag goes into the name, which lets the log show what startup passed.
    step(firstRun ? "window set-up (first run)" : "window set-up");
    co_return;
  }
  QCoro::Task<void> revealRegularWindow() override {
    step("regular window revealed");
    co_return;
  }
  QCoro::Task<void> createNotificationsService(ServiceRegistry& r) override {
    add<NotificationsStandIn>(r, "NotificationsService");
    co_return;
  }
  QCoro::Task<void> createRemindersService(ServiceRegistry& r) override {
    add<RemindersStandIn>(r, "RemindersService");
    co_return;
  }
  // Re-enters the startup while the outer initApp is still awaiting this step: the registry is
  // emptied, then a second initApp fills it again. The outer call must not go on to register its
  // own remaining service afterwards.
  QCoro::Task<void> signOut() override {
    step("signOut");
    co_await registry->reset();
    co_await startup->initApp(true);
  }
  bool hasServerConfigs() const override { return configs; }

  // The end steps bypass step(), so they cannot be made to fail and do not mix with the start's
  // log.
  void closeCloud() override { ends.push_back("cloud closed"); }
  void withdrawSignInProviders() override { ends.push_back("providers withdrawn"); }
  void releaseBoxes() override { ends.push_back("boxes released"); }
  void disposeServices() override { ends.push_back("services disposed"); }
  void releaseWindow() override { ends.push_back("window released"); }
  void handOverReminders() override { ends.push_back("reminders handed over"); }
};

// Waits on the event loop for up to five seconds, then rethrows what the task threw, so that
// EXPECT_THROW and try blocks work around a coroutine.
template <typename Task>
void run(Task task) {
  bool done = false;
  std::exception_ptr error;
  // Takes everything as parameters and captures nothing: parameters are kept in the coroutine's
  // frame, whereas captures would die with the temporary lambda at the end of this statement.
  auto wrapper = [](Task t, bool* d, std::exception_ptr* e) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
      *e = std::current_exception();
    }
    *d = true;
  }(std::move(task), &done, &error);
  ASSERT_TRUE(testing::waitUntil([&] { return done; }, std::chrono::seconds(5)));
  if (error) std::rethrow_exception(error);
}

class AppStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = testing::LogRecorder::install();
    steps.registry = &registry;
    steps.startup = &startup;
  }
  std::shared_ptr<testing::LogRecorder> recorder;
  FakeSteps steps;
  ServiceRegistry registry;
  // Declared last, so it is built from finished members and destroyed before the steps and
  // registry it was given.
  AppStartup startup{steps, registry};
};

// The store is created in the middle but initialized only near the end, after the window set-up
// and the notifications service. The reminders come last, which the recovery test relies on when
// it drops the final entry.
const std::vector<std::string> kFirstStart = {"Core.initialize",
                                              "Firebase",
                                              "StatService.init",
                                              "providers",
                                              "hosted database",
                                              "EventsRecorder.init",
                                              "box store",
                                              "TazelStorage.init",
                                              "migration",
                                              "boxes",
                                              "window manager",
                                              "toolbar height",
                                              "SystemManager",
                                              "AppManager",
                                              "LocationManager",
                                              "register AppManager",
                                              "OnboardingManager",
                                              "UpdateService",
                                              "window set-up (first run)",
                                              "NotificationsService",
                                              "AppManager.init",
                                              "RemindersService"};

TEST_F(AppStartupTest, AFirstStartRunsEveryStepInOrderAndWaitsForTheServer) {
  run(startup.initApp());
  EXPECT_EQ(steps.log, kFirstStart);
  EXPECT_EQ(steps.stores.back()->forced, true);
  EXPECT_EQ(steps.stores.back()->wasOnboarded, true);
  // initApp leaves the marker alone and finishFirstStart writes it, so a start that ends between
  // the two still counts as the first.
  EXPECT_FALSE(steps.general().containsKey("is_first_run"));
  EXPECT_EQ(startup.finishFirstStart(), "/internet-required");
  EXPECT_EQ(steps.general().get("is_first_run"), false);
  EXPECT_NE(recorder->all().find("AppManager initialized in "), std::string::npos);
  EXPECT_NE(recorder->all().find("Initial location determined: /internet-required\n"
                                 "{\"needsAuth\":true,\"hasServerConfigs\":false}"),
            std::string::npos);
}

TEST_F(AppStartupTest, ALaterStartGoesOnFromTheCache) {
  // With the marker present and false, initApp passes false to the store's init and the window
  // set-up gets its ordinary name.
  steps.boxes->openBox("general").put("is_first_run", false);
  run(startup.initApp());
  EXPECT_EQ(steps.stores.back()->forced, false);
  EXPECT_NE(std::find(steps.log.begin(), steps.log.end(), "window set-up"), steps.log.end());
}

TEST_F(AppStartupTest, TheFirstRouteFollowsTheUidThenTheConfiguration) {
  // Being signed in decides alone; the configuration matters only for a visitor without a user.
  EXPECT_EQ(AppStartup::firstRoute(true, false), "/home");
  EXPECT_EQ(AppStartup::firstRoute(true, true), "/home");
  EXPECT_EQ(AppStartup::firstRoute(false, true), "/welcome");
  EXPECT_EQ(AppStartup::firstRoute(false, false), "/internet-required");

  steps.authenticated = true;
  run(startup.initApp());
  EXPECT_EQ(startup.finishFirstStart(), "/home");
}

TEST_F(AppStartupTest, OfflineWithACachedConfigurationTheFirstRouteIsWelcome) {
  steps.configs = true;
  run(startup.initApp());
  EXPECT_EQ(startup.finishFirstStart(), "/welcome");
}

TEST_F(AppStartupTest, AFailingWindowSetUpFallsBackToARegularWindowAndGoesOn) {
  steps.failing = "window set-up (first run)";
  run(startup.initApp());
  EXPECT_NE(std::find(steps.log.begin(), steps.log.end(), "regular window revealed"),
            steps.log.end());
  // The last step of a normal start is still reached, so the window's failure is caught inside
  // initApp and not passed on.
  EXPECT_EQ(steps.log.back(), "RemindersService");
  EXPECT_NE(recorder->all().find("Could not set up the window. Falling back to a regular window."),
            std::string::npos);
}

TEST_F(AppStartupTest, AThrowingStepEndsInitAppWithItsError) {
  steps.failing = "box store";
  try {
    run(startup.initApp());
    FAIL() << "initApp went on";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "box store failed");
  }
  // Nothing is logged after the failing step, unlike the window set-up, whose failure the start
  // survives.
  EXPECT_EQ(steps.log.back(), "box store");
}

TEST_F(AppStartupTest, ARecoverySignOutReinitialisesAndSkipsTheRestOfTheFirstStart) {
  steps.recoveryOnFirstStore = true;
  steps.authenticated = false;
  steps.configs = true;
  run(startup.initApp());
  const std::vector<std::string> reinit = {
      "signOut",           "EventsRecorder.init", "boxes",
      "window manager",    "toolbar height",      "SystemManager",
      "AppManager",        "LocationManager",     "register AppManager",
      "OnboardingManager", "UpdateService",       "NotificationsService",
      "AppManager.init",   "RemindersService"};
  // Leaves out RemindersService, the outer start's last step, because that start stops after the
  // sign-out. The log thus holds 21 entries from the first start and 14 from the sign-out and its
  // restart, where RemindersService appears once, at the very end.
  std::vector<std::string> expected(kFirstStart.begin(), kFirstStart.end() - 1);
  expected.insert(expected.end(), reinit.begin(), reinit.end());
  EXPECT_EQ(steps.log, expected);
  EXPECT_EQ(steps.stores.size(), 2u);
  // The outer start also skips telling its own store whether the user was onboarded, since a
  // second store has replaced it.
  EXPECT_FALSE(steps.stores.front()->wasOnboarded.has_value());
  EXPECT_EQ(startup.finishFirstStart(), "/welcome");
  EXPECT_TRUE(registry.isRegistered<RemindersStandIn>());
}

TEST_F(AppStartupTest, AReinitialisationRegistersTheSevenServicesAgainAfterAReset) {
  run(startup.initApp());
  // Empties the registry as a sign-out would, so the check at the end can only be met by the
  // second initApp.
  run(registry.reset());
  steps.log.clear();
  run(startup.initApp(true));
  EXPECT_EQ(steps.log.front(), "EventsRecorder.init");
  for (const auto* name :
       {"SystemManager", "LocationManager", "register AppManager", "OnboardingManager",
        "UpdateService", "NotificationsService", "RemindersService"}) {
    EXPECT_NE(std::find(steps.log.begin(), steps.log.end(), name), steps.log.end()) << name;
  }
  EXPECT_TRUE(registry.isRegistered<StoreStandIn>());
}

// Mirrors the start: the reminders, created last, are handed over first, and the cloud, set up
// near the beginning, is closed last.
const std::vector<std::string> kEveryEnd = {"reminders handed over", "window released",
                                            "services disposed",     "boxes released",
                                            "providers withdrawn",   "cloud closed"};

TEST_F(AppStartupTest, TheEndUndoesTheStepsInReverseOrderOnce) {
  run(startup.initApp());
  EXPECT_TRUE(steps.ends.empty());
  startup.end();
  EXPECT_EQ(steps.ends, kEveryEnd);
  // A second call must find nothing left to undo, so the list stays the same.
  startup.end();
  EXPECT_EQ(steps.ends, kEveryEnd);
}

TEST_F(AppStartupTest, AfterARecoverySignOutEachEndStillRunsOnceInTheSameOrder) {
  // Steps such as opening the boxes run twice on this path, yet their undoing must be recorded
  // once.
  steps.recoveryOnFirstStore = true;
  run(startup.initApp());
  startup.end();
  EXPECT_EQ(steps.ends, kEveryEnd);
}

// An end becomes due when its step begins, not when it succeeds: a failing "Firebase" still closes
// the cloud, while "Core.initialize" has no end. A failing "SystemManager" does not release the
// window although the window manager step has run, so that end belongs to the later window set-up.
// By "NotificationsService" the window is due as well, but the reminders are not.
TEST_F(AppStartupTest, AStartThatFailedEndsWhatItBeganTheFailingStepIncluded) {
  const struct {
    const char* failing;
    std::vector<std::string> ends;
  } cases[] = {
      {"Core.initialize", {}},
      {"Firebase", {"cloud closed"}},
      {"box store", {"providers withdrawn", "cloud closed"}},
      {"boxes", {"boxes released", "providers withdrawn", "cloud closed"}},
      {"SystemManager",
       {"services disposed", "boxes released", "providers withdrawn", "cloud closed"}},
      {"NotificationsService",
       {"window released", "services disposed", "boxes released", "providers withdrawn",
        "cloud closed"}},
  };
  for (const auto& c : cases) {
    // Fresh fakes for each case, because the fixture's would carry over the log, the ends and the
    // registered services.
    FakeSteps failing;
    failing.failing = c.failing;
    ServiceRegistry services;
    AppStartup start(failing, services);
    EXPECT_THROW(run(start.initApp()), std::runtime_error) << c.failing;
    start.end();
    EXPECT_EQ(failing.ends, c.ends) << c.failing;
  }
}

}  // namespace
}  // namespace meridale
