#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <account/account_deletion_steps.h>
#include <core/services/server_api_client.h>
#include <shell/app_routes.h>
#include <shell/app_startup.h>
#include <shell/sign_out.h>
#include <state/service_registry.h>
#include <state/view_scope.h>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace meridale {

class AppManager;
class AppManagerObject;
class BoxStore;
class EndWithWindow;
class HomeWidgetRefresh;
class LocaleController;
class LocalNotificationScheduler;
class RemindersService;
class RootView;
class Router;
class SingleInstance;
class ThemeModeStore;
struct PlatformClients;

// The application as the host starts it: the start-up sequence over the real services, the
// router, the root view, the sign-out and the one orderly exit. One per process.
class Program final : public QObject, public StartupSteps, public SignOutSteps {
  Q_OBJECT

 public:
  Program(QQmlEngine& engine, QQuickWindow& window);
  ~Program() override;

  // Builds the root view (it shows nothing until start-up has run) and starts the start-up
  // without waiting. False when the root view cannot be built.
  bool start();

  // Signs out; the views call it through the store's recovery and the settings pages.
  QCoro::Task<SignOut::Outcome> signOutFromView(SignOut::Request request);

  // Flushes what is kept locally and leaves the event loop with `code`: the tray's Quit, the
  // updater and the forced-update screen's Exit all end here.
  void orderlyExit(int code);

  ServiceRegistry& registry() { return registry_; }
  static Program* instance();

  // ---- StartupSteps (program.cpp), in the order the start-up runs them, each end after its
  // step.
  void initializeCore() override;
  void initializeFirebase() override;
  void closeCloud() override;
  QCoro::Task<void> initializeStats() override;
  void configureSignInProviders() override;
  void withdrawSignInProviders() override;
  void initializeHostedDatabase() override;
  void initializeEventsRecorder() override;
  void openBoxStore() override;
  void initializeStorage() override;
  QCoro::Task<void> migrateCaches() override;
  void openBoxes() override;
  void releaseBoxes() override;
  Box& general() override;
  void ensureWindowManager() override;
  void cacheWindowToolbarHeight() override;
  void createSystemManager(ServiceRegistry& registry) override;
  void disposeServices() override;
  std::shared_ptr<StartupStore> createAppManager() override;
  QCoro::Task<void> createLocationManager(ServiceRegistry& registry) override;
  void registerAppManager(ServiceRegistry& registry,
                          const std::shared_ptr<StartupStore>& store) override;
  void createOnboardingManager(ServiceRegistry& registry) override;
  QCoro::Task<void> createUpdateService(ServiceRegistry& registry) override;
  QCoro::Task<void> setupWindowManager(bool firstRun) override;
  void releaseWindow() override;
  QCoro::Task<void> revealRegularWindow() override;
  QCoro::Task<void> createNotificationsService(ServiceRegistry& registry) override;
  QCoro::Task<void> finishAccountDeletion(bool reinitialize) override;
  QCoro::Task<void> createRemindersService(ServiceRegistry& registry) override;
  void handOverReminders() override;
  QCoro::Task<void> signOut() override;
  bool hasServerConfigs() const override;

  // ---- SignOutSteps (program_sign_out.cpp), in the order the sign-out runs them.
  QCoro::Task<void> stopStore() override;
  std::optional<std::string> forgetUid() override;
  std::optional<std::string> currentUid() const override;
  QCoro::Task<bool> resetNotifications(std::optional<std::string> uid) override;
  QCoro::Task<bool> clearReminders() override;
  QCoro::Task<void> cloudSignOut() override;
  bool cloudUserSignedIn() const override;
  QCoro::Task<void> restoreRegularWindowMode() override;
  void clearStorage() override;
  Box* settings() override;
  QCoro::Task<void> resetLocale() override;
  QCoro::Task<void> clearHomeWidgets() override;
  QCoro::Task<void> resetRegistry() override;
  QCoro::Task<void> resetUsageEvents() override;
  QCoro::Task<void> reinitialize() override;
  void goToWelcome() override;

 private:
  // ---- The program's life (program.cpp).
  QCoro::Task<void> startApp();
  // Builds the root view once; false (logged) when it cannot be built.
  bool buildRootView();
  // A later start on this home asked for the window: shown, un-minimised and raised.
  void showForLaterStart();
  // Undoes what the start-up did, in reverse; once.
  void shutdown();
  std::shared_ptr<AppManager> currentStore() const;
  // The account deletion's view of this program's clients and sign-out (program_sign_out.cpp).
  AccountDeletionClients deletionClients();

  // ---- What the views read (program_views.cpp).
  // The view scope's services, over the box "settings" once it is open.
  void provideViewServices(Box& settings);
  // The reminder views' services and the home page's "Set Reminder", once their service exists.
  void provideReminderViewServices(const std::shared_ptr<RemindersService>& service,
                                   const std::shared_ptr<LocalNotificationScheduler>& scheduler);
  // The settings pages' services, the theme mode and the layout direction of the language.
  void installSettingsServices();
  // The first-run pages' services and the demo page's.
  void installOnboardingServices();
  // The shell's and the page frame's state and actions, for the services of this start.
  void followShellState();
  void followFrameState();
  // The views' `AppManager` lets go of the store being torn down.
  void releaseStoreObject();
  // The pages' contexts let go of this program's services (its end).
  void withdrawViewContexts();
  // What a start tells the user about its files, once running.
  void tellStartNotices();
  // Every view and page made under the services of this start; then the program ends.
  void runSelfTest(const std::vector<ShellDefinition>& routes);
  // After the first frame: a reminder notification that launched the program opens its details.
  void openLaunchTapAfterFirstFrame(const std::string& firstRoute);

  QQmlEngine& engine_;
  QPointer<QQuickWindow> window_;
  // This start's claim on the home: later starts hand over to it.
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<EndWithWindow> closeEnds_;
  // The root view with the localisation scope above it.
  std::unique_ptr<RootView> rootView_;
  ServiceRegistry registry_;
  // What every view asks of the program; installed while the program runs.
  ViewScope views_;
  AppStartup startup_{*this, registry_};
  SignOut signOut_{*this};
  std::unique_ptr<BoxStore> boxes_;
  // The platform's clients, made by the start-up steps in their order.
  std::unique_ptr<PlatformClients> clients_;
  // Finishes when the session stored by the last run is back, or none was found.
  QFuture<void> sessionRestored_ = QtFuture::makeReadyFuture();
  std::unique_ptr<LocaleController> localeController_;
  std::unique_ptr<ThemeModeStore> themeMode_;
  std::shared_ptr<Router> router_;
  AppManagerObject* storeObject_ = nullptr;
  std::unique_ptr<HomeWidgetRefresh> widgetRefresh_;
  // Connections to the services of the current start, renewed by every start.
  QObject* serviceContext_ = nullptr;
  bool shutDown_ = false;
  // `meridale --self-test`: makes every view and page once started, then ends.
  bool selfTest_ = false;
  // The store being opened, for the failure view when that fails.
  QString openingFile_;
};

// The argument that asks the program to make every view and page once, and end.
inline constexpr char kSelfTestArgument[] = "--self-test";

}  // namespace meridale
