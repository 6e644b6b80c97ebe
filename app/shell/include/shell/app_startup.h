#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <state/service_registry.h>

namespace meridale {

class Box;

// What the start-up reads and does of the central store.
class StartupStore {
 public:
  virtual ~StartupStore() = default;
  virtual QCoro::Task<bool> init(bool forceAwaitServer) = 0;
  virtual bool recoverySignOutPending() const = 0;
  virtual bool onboarded() const = 0;
  virtual bool isAuthenticated() const = 0;
  virtual void setWasOnboardedAtLaunch(bool value) = 0;
};

// The steps of the start-up, each doing one thing of the program (or of a test's fake). The
// sequence and its order live in AppStartup; a step that throws ends `initApp`. A step that
// leaves something to undo at the end has an end step, declared after it, which
// AppStartup::end runs in reverse of the order the steps ran.
class StartupSteps {
 public:
  virtual ~StartupSteps() = default;
  // Process-wide, first start only.
  virtual void initializeCore() = 0;
  virtual void initializeFirebase() = 0;
  // Ends initializeFirebase, also when it failed half-way: the cloud's clients close.
  virtual void closeCloud() = 0;
  virtual QCoro::Task<void> initializeStats() = 0;
  virtual void configureSignInProviders() = 0;
  // Ends configureSignInProviders.
  virtual void withdrawSignInProviders() = 0;
  virtual void initializeHostedDatabase() = 0;
  virtual void openBoxStore() = 0;
  virtual void initializeStorage() = 0;
  // Never throws.
  virtual QCoro::Task<void> migrateCaches() = 0;
  // Every start.
  virtual void initializeEventsRecorder() = 0;
  // "general", then "settings"; open boxes are given back as they are.
  virtual void openBoxes() = 0;
  // Ends openBoxes: what follows the box "settings" lets go of it.
  virtual void releaseBoxes() = 0;
  virtual Box& general() = 0;
  virtual void ensureWindowManager() = 0;
  virtual void cacheWindowToolbarHeight() = 0;
  // Creates the service, starts its init without waiting and registers it. The first service
  // of the registry.
  virtual void createSystemManager(ServiceRegistry& registry) = 0;
  // Ends the services: the registry disposes them in reverse order, without waiting.
  virtual void disposeServices() = 0;
  virtual std::shared_ptr<StartupStore> createAppManager() = 0;
  // Creates the service, awaits its init and registers it.
  virtual QCoro::Task<void> createLocationManager(ServiceRegistry& registry) = 0;
  virtual void registerAppManager(ServiceRegistry& registry,
                                  const std::shared_ptr<StartupStore>& store) = 0;
  virtual void createOnboardingManager(ServiceRegistry& registry) = 0;
  // Registers the service, then awaits its initAutoUpdater.
  virtual QCoro::Task<void> createUpdateService(ServiceRegistry& registry) = 0;
  virtual QCoro::Task<void> setupWindowManager(bool firstRun) = 0;
  // Ends setupWindowManager: the window's events no longer reach the program.
  virtual void releaseWindow() = 0;
  // The fallback of a failed window set-up: back in the taskbar, revealed.
  virtual QCoro::Task<void> revealRegularWindow() = 0;
  virtual QCoro::Task<void> createNotificationsService(ServiceRegistry& registry) = 0;
  virtual QCoro::Task<void> createRemindersService(ServiceRegistry& registry) = 0;
  // Ends createRemindersService: the queued reminders are handed over to whoever shows them
  // while the program is closed.
  virtual void handOverReminders() = 0;
  // Before the store starts: finishes an account deletion that an earlier run began (the data
  // erased, the sign-in user still there), so no store ever starts for that user. Throws, with
  // the text to show, when the deletion cannot be finished now.
  virtual QCoro::Task<void> finishAccountDeletion(bool reinitialize) {
    static_cast<void>(reinitialize);
    co_return;
  }
  // The full sign-out, without a view (the recovery sign-out).
  virtual QCoro::Task<void> signOut() = 0;
  virtual bool hasServerConfigs() const = 0;
};

// The start-up sequence: `initApp` in its fixed order (first start and re-initialisation), the
// first-run flag and the first route. Made once per process; the registry lives as long.
class AppStartup {
 public:
  AppStartup(StartupSteps& steps, ServiceRegistry& registry) : steps_(steps), registry_(registry) {}

  // Throws whatever an unguarded step throws.
  QCoro::Task<void> initApp(bool reinitialize = false);

  // After a successful first `initApp`: writes "is_first_run" = false when absent, then
  // decides the first route and logs it.
  std::string finishFirstStart();

  // "/home" for a known uid, else "/welcome" with a server configuration, else
  // "/internet-required".
  static std::string firstRoute(bool isAuthenticated, bool hasServerConfigs);

  // The store of the last `initApp`, none before it.
  const std::shared_ptr<StartupStore>& store() const { return store_; }
  // Milliseconds of the last AppManager.init.
  qint64 storeInitMilliseconds() const { return storeInitMilliseconds_; }

  // The program's end: the end steps of the steps every `initApp` so far began, in reverse of
  // the order they first ran, each once. Nothing is left to end after it.
  void end();

 private:
  using EndStep = void (StartupSteps::*)();
  // Called before the step runs, so that one which fails half-way is ended too.
  void endsWith(EndStep end);

  StartupSteps& steps_;
  ServiceRegistry& registry_;
  std::vector<EndStep> ends_;
  std::shared_ptr<StartupStore> store_;
  qint64 storeInitMilliseconds_ = 0;
};

}  // namespace meridale
