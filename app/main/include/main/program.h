#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <account/account_deletion.h>
#include <core/services/server_api_client.h>
#include <shell/app_routes.h>
#include <shell/app_startup.h>
#include <shell/sign_out.h>
#include <state/service_registry.h>
#include <state/view_scope.h>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace meridale {

class AppManager;
class AppManagerObject;
class AppWindow;
class SystemChrome;
class TazelGoogleProvider;
class BoxStore;
class FirebaseAuth;
class FirebaseFirestore;
class FirebaseStorage;
class FreedesktopNotifications;
class LocaleController;
class PortalColorScheme;
class ThemeModeStore;
class PlatformTrayHelper;
class QuickChangelogPresenter;
class RootLocalization;
class QtScreenRetriever;
class QtSystemTray;
class QtWindowManager;
class Router;
class UpdateService;
class ReminderAutostart;
class SingleInstance;
class WindowReminderDelivery;
namespace cloud {
class CloudDocuments;
}
class AuthSession;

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

  // ---- StartupSteps ----
  void initializeCore() override;
  void initializeFirebase() override;
  QCoro::Task<void> initializeStats() override;
  void configureSignInProviders() override;
  void initializeHostedDatabase() override;
  void openBoxStore() override;
  void initializeStorage() override;
  QCoro::Task<void> migrateCaches() override;
  void initializeEventsRecorder() override;
  void openBoxes() override;
  Box& general() override;
  void ensureWindowManager() override;
  void cacheWindowToolbarHeight() override;
  void createSystemManager(ServiceRegistry& registry) override;
  std::shared_ptr<StartupStore> createAppManager() override;
  QCoro::Task<void> createLocationManager(ServiceRegistry& registry) override;
  void registerAppManager(ServiceRegistry& registry,
                          const std::shared_ptr<StartupStore>& store) override;
  void createOnboardingManager(ServiceRegistry& registry) override;
  QCoro::Task<void> createUpdateService(ServiceRegistry& registry) override;
  QCoro::Task<void> setupWindowManager(bool firstRun) override;
  QCoro::Task<void> revealRegularWindow() override;
  QCoro::Task<void> createNotificationsService(ServiceRegistry& registry) override;
  QCoro::Task<void> createRemindersService(ServiceRegistry& registry) override;
  QCoro::Task<void> finishAccountDeletion(bool reinitialize) override;
  QCoro::Task<void> signOut() override;
  bool hasServerConfigs() const override;

  // ---- SignOutSteps ----
  QCoro::Task<void> stopStore() override;
  std::optional<std::string> forgetUid() override;
  std::optional<std::string> currentUid() const override;
  // The account deletion over this program's clients and sign-out.
  AccountDeletion::Steps accountDeletionSteps();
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> startApp();
  // Builds the root view once; false (logged) when it cannot be built.
  bool buildRootView();
  // What the views read from the scope, over the box "settings" once it is open.
  void provideViewServices(Box& settings);
  QCoro::Task<void> revealStartupFailureWindow();
  void followShellState();
  // The page frame's window, settings, title and session-restore flag.
  void followFrameState();
  // The settings pages' services, the theme mode and the layout direction of the language.
  void installSettingsServices();
  // The first-run pages' services.
  void installOnboardingServices();
  void scheduleWidgetPresentationRefresh();
  // A later start on this home asked for the window: shown, un-minimised and raised.
  void showForLaterStart();
  // The views' `AppManager` lets go of the store being torn down.
  void releaseStoreObject();
  void shutdown();
  std::shared_ptr<AppManager> currentStore() const;
  ServerApiClient::TokenProvider tokenProvider();

  QQmlEngine& engine_;
  QPointer<QQuickWindow> window_;
  const QObject* watchedWindow_ = nullptr;
  // This start's claim on the home: later starts hand over to it.
  std::unique_ptr<SingleInstance> instance_;
  QPointer<QQuickItem> root_;
  // The localisation scope above the root view.
  QPointer<RootLocalization> localization_;
  // The root view's types, loading on the QML loader thread during the start-up steps.
  QPointer<QQmlComponent> rootTypes_;
  bool rootFailed_ = false;
  std::shared_ptr<QuickChangelogPresenter> changelogPresenter_;
  ServiceRegistry registry_;
  // What every view asks of the program; installed while the program runs.
  ViewScope views_;
  AppStartup startup_{*this, registry_};
  SignOut signOut_{*this};
  std::unique_ptr<FirebaseAuth> auth_;
  std::unique_ptr<FirebaseFirestore> firestore_;
  std::unique_ptr<FirebaseStorage> storage_;
  std::unique_ptr<TazelGoogleProvider> googleProvider_;
  std::shared_ptr<cloud::CloudDocuments> cloud_;
  std::shared_ptr<AuthSession> session_;
  std::unique_ptr<BoxStore> boxes_;
  std::unique_ptr<QtWindowManager> windowManager_;
  std::unique_ptr<QtScreenRetriever> screens_;
  std::unique_ptr<PlatformTrayHelper> placement_;
  std::unique_ptr<AppWindow> appWindow_;
  std::unique_ptr<QtSystemTray> tray_;
  std::shared_ptr<FreedesktopNotifications> notifications_;
  // The right to show queued reminders, taken from the background part and handed back at exit,
  // and the login entry that starts that part while reminders are queued.
  std::unique_ptr<WindowReminderDelivery> reminderDelivery_;
  std::shared_ptr<ReminderAutostart> reminderAutostart_;
  std::unique_ptr<LocaleController> localeController_;
  std::unique_ptr<ThemeModeStore> themeMode_;
  std::unique_ptr<PortalColorScheme> colorScheme_;
  std::shared_ptr<Router> router_;
  AppManagerObject* storeObject_ = nullptr;
  // Where the page titles go: the window title.
  std::unique_ptr<SystemChrome> titleChrome_;
  QTimer widgetRefresh_;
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
