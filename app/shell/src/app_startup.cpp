/*
 * Brings the app up in a fixed order and takes it down again in reverse. initApp calls the steps
 * of steps_ one after another and, along the way, notes in ends_ what must be undone; end() then
 * works through that list from the back. A run with reinitialize set skips the core, cloud, box
 * store and window parts and builds the boxes, managers and services anew. Once initApp is
 * through, finishFirstStart reads the store left in store_ and picks the first route.
 */
#include "shell/app_startup.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

#include <box_store/box.h>
#include <tazel_logger/tazel_logger.h>

#include "shell/startup_trace.h"

namespace meridale {

namespace {

constexpr const char* kIsFirstRun = "is_first_run";

LogError describe(const std::exception_ptr& error) {
  return LogError::of(error);
}

}  // namespace

QCoro::Task<void> AppStartup::initApp(bool reinitialize) {
  traceStartup("begin");
  if (!reinitialize) {
    steps_.initializeCore();
    traceStartup("core");
    TazelLogger::info("Starting Meridale App",
                      {.data = Json{{"Operating System", "Linux"}, {"Platform", "linux"}}});
    // The end step is noted before the work it undoes, here and further down, so that end() still
    // closes what a throwing step had half set up.
    endsWith(&StartupSteps::closeCloud);
    steps_.initializeFirebase();
    co_await steps_.initializeStats();
    endsWith(&StartupSteps::withdrawSignInProviders);
    steps_.configureSignInProviders();
    steps_.initializeHostedDatabase();
    traceStartup("cloud");
  }
  steps_.initializeEventsRecorder();
  TazelLogger::info("Initializing the box store", {.data = Json{{"reinitialize", reinitialize}}});
  if (!reinitialize) {
    steps_.openBoxStore();
    steps_.initializeStorage();
    co_await steps_.migrateCaches();
  }
  endsWith(&StartupSteps::releaseBoxes);
  steps_.openBoxes();
  traceStartup("storage");
  TazelLogger::info("Registering SystemManager");
  steps_.ensureWindowManager();
  steps_.cacheWindowToolbarHeight();
  endsWith(&StartupSteps::disposeServices);
  steps_.createSystemManager(registry_);
  auto store = steps_.createAppManager();
  // finishFirstStart reads store_. The local copy goes on naming this run's store even when a
  // nested initApp puts another into store_.
  store_ = store;
  TazelLogger::info("Registering services");
  co_await steps_.createLocationManager(registry_);
  steps_.registerAppManager(registry_, store);
  steps_.createOnboardingManager(registry_);
  co_await steps_.createUpdateService(registry_);
  traceStartup("services");

  // The key's absence marks a first run; its value is not looked at. finishFirstStart writes it
  // later, so a launch that stops before then counts as first again.
  const bool firstRun = !steps_.general().containsKey(kIsFirstRun);
  if (!reinitialize) {
    TazelLogger::info("Setting up window manager.", {.data = Json{{"isFirstRun", firstRun}}});
    endsWith(&StartupSteps::releaseWindow);
    // A catch block may not contain co_await, so the exception is carried out of it and the
    // fallback is awaited below.
    std::exception_ptr failure;
    try {
      co_await steps_.setupWindowManager(firstRun);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      TazelLogger::error("Could not set up the window. Falling back to a regular window.",
                         {.error = describe(failure)});
      co_await steps_.revealRegularWindow();
    }
  }

  traceStartup("window");
  TazelLogger::info("Initializing NotificationsService...");
  co_await steps_.createNotificationsService(registry_);

  co_await steps_.finishAccountDeletion(reinitialize);

  TazelLogger::info("Initializing AppManager...");
  QElapsedTimer stopwatch;
  stopwatch.start();
  const bool initialized = co_await store->init(firstRun);
  storeInitMilliseconds_ = stopwatch.elapsed();
  traceStartup("store");
  TazelLogger::info("AppManager initialized in " + std::to_string(storeInitMilliseconds_) + "ms.",
                    {.data = Json(initialized)});

  if (store->recoverySignOutPending()) {
    TazelLogger::warning("Account-doc recovery requires sign-out; performing now.");
    // The sign-out runs initApp again itself, with a new store and new services.
    co_await steps_.signOut();
    // Going on would work with the store that the nested run has replaced and would create the
    // reminders service once more.
    co_return;
  }
  store->setWasOnboardedAtLaunch(store->onboarded());
  TazelLogger::info("Captured onboarding state for this run.",
                    {.data = Json{{"wasOnboardedAtLaunch", store->onboarded()}}});
  if (store->isAuthenticated()) TazelLogger::info("AppManager initialized successfully.");

  TazelLogger::info("Initializing RemindersService...");
  endsWith(&StartupSteps::handOverReminders);
  co_await steps_.createRemindersService(registry_);
  traceStartup("reminders");
}

void AppStartup::endsWith(EndStep end) {
  // A repeated run asks for the same ends again. The first entry keeps its place, so one end()
  // does not release a thing twice.
  if (std::ranges::find(ends_, end) == ends_.end()) ends_.push_back(end);
}

void AppStartup::end() {
  // The list is emptied before the steps run, so a second end() finds nothing to do.
  const std::vector<EndStep> ends = std::exchange(ends_, {});
  for (auto end = ends.rbegin(); end != ends.rend(); ++end) (steps_.**end)();
}

// Needs the boxes that initApp opens, and must come after it: writing the key earlier would make
// initApp see a first run as a later one. Without a store the user counts as signed out.
std::string AppStartup::finishFirstStart() {
  Box& general = steps_.general();
  if (!general.containsKey(kIsFirstRun)) general.put(kIsFirstRun, false);
  const bool authenticated = store_ && store_->isAuthenticated();
  const bool configs = steps_.hasServerConfigs();
  std::string route = firstRoute(authenticated, configs);
  traceStartup("route " + route);
  TazelLogger::info("Initial location determined: " + route,
                    {.data = Json{{"needsAuth", !authenticated}, {"hasServerConfigs", configs}}});
  return route;
}

// Being signed in wins even without server configs: (true, false) gives "/home", (false, true)
// "/welcome" and (false, false) "/internet-required".
std::string AppStartup::firstRoute(bool isAuthenticated, bool hasServerConfigs) {
  if (isAuthenticated) return "/home";
  return hasServerConfigs ? "/welcome" : "/internet-required";
}

}  // namespace meridale
