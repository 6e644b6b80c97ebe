#include "main/program.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include <box_store/box_store.h>
#include <box_store/box_store_files.h>
#include <changelog/changelog_store.h>
#include <core/core.h>
#include <crash_reporting/crash_envelope_sender.h>
#include <firebase/firebase_auth.h>
#include <firebase/firebase_options.h>
#include <firebase/firebase_storage.h>
#include <firebase/session_store.h>
#include <firestore/firebase_firestore.h>
#include <home/home_view_services.h>
#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>
#include <notifications/desktop_notifications.h>
#include <notifications/local_notification_scheduler.h>
#include <notifications/notifications_service.h>
#include <notifications/permissions.h>
#include <notifications/qml_permission_sheets.h>
#include <notifications/reminder_delivery.h>
#include <notifications/wake_timer.h>
#include <onboarding/app_onboarding_store.h>
#include <onboarding/onboarding_context.h>
#include <onboarding_store/cloud_onboarding_documents.h>
#include <onboarding_store/onboarding_manager.h>
#include <places/cloud_configs_document.h>
#include <places/location_manager.h>
#include <popovers/sign_post_view_services.h>
#include <reminders/reminders_service.h>
#include <search/place_search.h>
#include <search/search_view_services.h>
#include <services/app_manager.h>
#include <services/app_manager_object.h>
#include <services/detached_task.h>
#include <services/firestore_cloud_documents.h>
#include <services/timer_source.h>
#include <services_system/desktop_system_services.h>
#include <services_system/events_recorder.h>
#include <services_system/haptics.h>
#include <services_system/home_widget_service.h>
#include <services_system/sfx_service.h>
#include <services_system/stat_service.h>
#include <settings/app_settings.h>
#include <settings/portal_color_scheme.h>
#include <settings/settings_context.h>
#include <settings/theme_mode.h>
#include <share/share_view_services.h>
#include <shell/cache_migration.h>
#include <shell/router.h>
#include <shell/startup_trace.h>
#include <signin/sign_in_services.h>
#include <signin/tazel_google_provider.h>
#include <state/action.h>
#include <tazel_logger/diagnostic_log.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_storage/preferences_store.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>
#include <themes/theme_fonts.h>
#include <themes/theme_object.h>
#include <updates/quick_changelog_presenter.h>
#include <updates/update_service.h>
#include <updates/update_startup.h>
#include <upload/cloud_storage_service.h>
#include <utils/wall_clock/app_lifecycle.h>

#include <reminders_ui/reminders_view_services.h>
#include <views/time_controls.h>
#include <views/time_view_services.h>
#include <window/app_window.h>
#include <window/platform_tray_helper.h>
#include <window/qt_screen_retriever.h>
#include <window/qt_system_tray.h>
#include <window/qt_window_manager.h>
#include <window/single_instance.h>
#include <window/system_manager.h>

#include "crash_build_settings.h"
#include "reminder_sheets.h"

#include "app_router.h"
#include "app_shell.h"
#include "frame/frame_context.h"
#include "main/start_failure.h"

#include <account/account_deletion.h>
#include <account/account_deletion_steps.h>
#include <account/account_services.h>
#include <account/demo_tour.h>
#include "frame/system_title.h"
#include "main/entry_arguments.h"
#include "qml_module/app_qml_module.h"
#include "root_localization.h"
#include "self_test.h"

namespace meridale {

namespace {

Program* theProgram = nullptr;

// The store as the start-up sees it.
class StoreAdapter final : public StartupStore {
 public:
  explicit StoreAdapter(std::shared_ptr<AppManager> store) : store_(std::move(store)) {}
  QCoro::Task<bool> init(bool forceAwaitServer) override {
    auto store = store_;
    const bool initialized = co_await store->init(forceAwaitServer);
    co_return initialized;
  }
  bool recoverySignOutPending() const override { return store_->recoverySignOutPending(); }
  bool onboarded() const override { return store_->onboarded(); }
  bool isAuthenticated() const override { return store_->isAuthenticated(); }
  void setWasOnboardedAtLaunch(bool value) override { store_->wasOnboardedAtLaunch = value; }
  const std::shared_ptr<AppManager>& store() const { return store_; }

 private:
  std::shared_ptr<AppManager> store_;
};

// What the redirects read, at the moment of navigation.
class ProgramRouteFacts final : public RouteFacts {
 public:
  ProgramRouteFacts(ServiceRegistry& registry, FirebaseAuth& auth, Box& general)
      : registry_(registry), auth_(auth), general_(general) {}

  bool notOnboarded() const override {
    return with([](auto& s) { return s.notOnboarded(); });
  }
  bool onboarded() const override {
    return with([](auto& s) { return s.onboarded(); });
  }
  bool isAuthenticated() const override {
    return with([](auto& s) { return s.isAuthenticated(); });
  }
  bool hasAccount() const override {
    return with([](auto& s) { return s.hasAccount(); });
  }
  bool hasUser() const override {
    return with([](auto& s) { return s.hasUser(); });
  }
  bool isAnonymous() const override {
    return with([](auto& s) { return s.isAnonymous(); });
  }
  std::optional<CloudUserFacts> cloudUser() const override {
    const auto& user = auth_.currentUser();
    if (!user) return std::nullopt;
    return CloudUserFacts{user->isAnonymous, user->emailVerified};
  }
  bool hasServerConfigs() const override {
    return registry_.isRegistered<LocationManager>() &&
           registry_.get<LocationManager>()->serverConfigs().has_value();
  }
  bool demoPending() const override { return general_.getBool("onboarding_demo_pending", false); }

 private:
  template <typename F>
  bool with(F read) const {
    return registry_.isRegistered<AppManager>() && read(*registry_.get<AppManager>());
  }
  ServiceRegistry& registry_;
  FirebaseAuth& auth_;
  Box& general_;
};

constexpr char kRootView[] = "qrc:/qt/qml/Meridale/RootView.qml";
// In the box "general", which a sign-out keeps: the tray step was answered on this desktop.
constexpr char kTrayStepAnsweredKey[] = "system_tray_step_answered";

}  // namespace

Program* Program::instance() {
  return theProgram;
}

Program::Program(QQmlEngine& engine, QQuickWindow& window) : engine_(engine), window_(&window) {
  theProgram = this;
  widgetRefresh_.setSingleShot(true);
  widgetRefresh_.setInterval(300);
  connect(&widgetRefresh_, &QTimer::timeout, this, [this] {
    auto store = currentStore();
    detachTask(
        std::weak_ptr<AppManager>(store), "widget presentation refresh",
        HomeWidgetService::updateHomeWidget("Widget presentation changed", false, store.get()));
  });
  // Every way out of the event loop passes here first.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { shutdown(); });
}

Program::~Program() {
  shutdown();
  // Views the engine still makes while it ends (a sheet open at Quit rebuilding its card) read
  // the scope: it goes with the program, not with the services.
  views_.remove();
  // The storage is this run's: a program started again in the same process (a restart) opens
  // its own, under whatever home it runs in then.
  TazelStorage::close();
  if (theProgram == this) theProgram = nullptr;
}

bool Program::start() {
  // Silent from the first line on (the tick sound starts before the core's initialisation), and
  // whatever fails from here on can be reported; crash reporting is off without a DSN.
  TazelLogger::init(LogMode::silent, false);
  selfTest_ =
      std::ranges::find(entryArguments(), std::string(kSelfTestArgument)) != entryArguments().end();
  // Warnings and errors to standard error and to a file the user can find and send, silent or
  // not.
  TazelLogger::setDiagnosticSink(std::make_shared<DiagnosticLog>(DiagnosticLog::defaultPath()));
  installCrashReporting(configuredCrashReportingDsn(MERIDALE_CRASH_REPORTING_DSN_SETTING),
                        QCoreApplication::applicationVersion().toStdString());
  // One window program per home: its stores are held by the first start, so a later one shows
  // that start's window and ends before it opens anything.
  instance_ = std::make_unique<SingleInstance>(SingleInstance::defaultFolder());
  switch (instance_->claim()) {
    case SingleInstance::Claim::first:
      break;
    case SingleInstance::Claim::handedOver:
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
      return true;
    case SingleInstance::Claim::unanswered:
      std::fputs(
          "Meridale is already running for this user but does not answer; end it and "
          "start Meridale again.\n",
          stderr);
      return false;
  }
  connect(instance_.get(), &SingleInstance::showRequested, this, [this] { showForLaterStart(); });
  // The program ends when the user ends it (Quit, or closing the window), not when Qt sees no
  // visible window: a file dialog closing over the hidden tray window would otherwise end it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  watchedWindow_ = window_;
  window_->installEventFilter(this);
  useAppQmlModule(engine_);
  // The loader thread reads the root view's types while this one registers the fonts and runs
  // the start-up steps; the root view is built after those, or as soon as its types are there
  // when the steps wait for something.
  rootTypes_ = new QQmlComponent(&engine_, QUrl(QString::fromLatin1(kRootView)),
                                 QQmlComponent::Asynchronous, &engine_);
  connect(rootTypes_, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
    if (status != QQmlComponent::Loading && !root_ && !rootFailed_ && !buildRootView())
      QCoreApplication::exit(1);
  });
  // Before any text exists, and quietly: told of new fonts, the window would drop every font
  // engine and lay out all its texts again at its first frame.
  {
    const QSignalBlocker quiet(qApp);
    ThemeFonts::registerBundled();
  }
  detachTask(std::weak_ptr<int>(std::make_shared<int>()), "startApp", startApp());
  return !rootFailed_;
}

bool Program::buildRootView() {
  if (root_) return true;
  if (rootFailed_) return false;
  // Waits for what is left of the loading.
  QQmlComponent component(&engine_, QUrl(QString::fromLatin1(kRootView)));
  QObject* created = component.create();
  auto* root = qobject_cast<QQuickItem*>(created);
  if (root == nullptr) {
    delete created;
    qWarning().noquote() << "The root view could not be built:" << component.errorString();
    rootFailed_ = true;
    return false;
  }
  QQuickItem* content = window_->contentItem();
  // Every view finds its language through the scope above the root.
  if (!localization_) localization_ = new RootLocalization(content);
  localization_->useStoredChoice(settings());
  root->setParent(content);
  root->setParentItem(content);
  root_ = root;
  if (changelogPresenter_) changelogPresenter_->setRoot(root);
  return true;
}

void Program::provideViewServices(Box& settings) {
  views_.provide(TimeViewServices{
      .settings = &settings,
      .sliderFeedback = {.stepHaptic = [] { feedback(HapticFeedbackType::slide); },
                         .resetHaptic = [] { feedback(HapticFeedbackType::click); },
                         .tick = [](double volume) { SfxService::instance().playTick(volume); }},
      // Previews and details pages follow the zone of whichever user is signed in at the time.
      .userLocation = [this]() -> ZoneLocationPtr {
        auto store = currentStore();
        return store ? TimeControls::focalLocationOf(store->user()) : nullptr;
      }});
  // Location searches (set-up, add, the time-zone page) find places, by name and by coordinates,
  // through the place search of the server configuration in force.
  views_.provide(SearchViewServices{
      .placeSearch = std::make_shared<CurrentLocationManagerPlaceSearch>(
          [this]() -> std::shared_ptr<LocationManager> {
            return registry_.isRegistered<LocationManager>() ? registry_.get<LocationManager>()
                                                             : nullptr;
          }),
      .settings = &settings});
  // A home visit mirrors whichever user is signed in when it starts.
  views_.provide(HomeViewServices{
      .source = [this, box = &settings] { return HomeStoreSource::of(currentStore(), box); },
      .checkAppVersion =
          [this] {
            if (registry_.isRegistered<UpdateService>())
              registry_.get<UpdateService>()->checkAppVersion();
          }});
  // Tutorial signs record what the user has seen through the registered manager.
  views_.provide(SignPostViewServices{.records = [this]() -> std::shared_ptr<SignPostRecords> {
    if (!registry_.isRegistered<OnboardingManager>()) return nullptr;
    return std::make_shared<OnboardingSignRecords>(registry_.get<OnboardingManager>());
  }});
  // Share texts and group passports read whichever user is signed in at the time.
  views_.provide(ShareViewServices{.user = [this]() -> std::optional<Entity> {
                                     auto store = currentStore();
                                     return store ? store->user() : std::nullopt;
                                   },
                                   .account = [this]() -> std::optional<Account> {
                                     auto store = currentStore();
                                     return store ? store->account() : std::nullopt;
                                   }});
}

QCoro::Task<void> Program::startApp() {
  QPointer<Program> self(this);
  // Views made from here on read what the start-up provides in it.
  views_.install();
  // The tick sound loads on its own; a failure there is logged by the service.
  detachTask(std::weak_ptr<int>(), "SfxService.init", SfxService::instance().init());
  std::exception_ptr failure;
  try {
    co_await startup_.initApp(false);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !buildRootView()) co_return;
  if (failure) {
    TazelLogger::error("App initialization failed. Showing the startup failure screen.",
                       {.error = LogError::of(failure)});
    co_await revealStartupFailureWindow();
    QString text;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      text = QString::fromUtf8(error.what());
    } catch (...) {
      text = QStringLiteral("Unknown error");
    }
    AppShell::instance()->setFailed(describeStartFailure(
        text, StartFailureFacts::about(openingFile_,
                                       QString::fromStdString(DiagnosticLog::defaultPath()))));
    co_return;
  }
  const std::string firstRoute = startup_.finishFirstStart();
  auto facts = std::make_shared<ProgramRouteFacts>(registry_, *auth_, general());
  const std::vector<ShellDefinition> routes = appRoutes(facts);
  router_ = std::make_shared<Router>(
      std::make_shared<const RouteTable>(routes),
      Router::Options{.initialLocation = firstRoute, .redirect = appTopLevelRedirect});
  AppRouter::instance()->setRouter(router_);
  localeController_ = std::make_unique<LocaleController>(*settings());
  if (localization_) localization_->follow(localeController_.get());
  installSettingsServices();
  installOnboardingServices();
  connect(localeController_.get(), &LocaleController::changed, this, [this] {
    AppShell::instance()->useLanguageOf(settings());
    scheduleWidgetPresentationRefresh();
  });
  detachTask(std::weak_ptr<int>(), "app_opened",
             []() -> QCoro::Task<void> { co_await StatService::logAppOpen(); }());
  if (EventsRecorder::isInitialized()) EventsRecorder::instance().recordEvent("event_app_opened");
  followShellState();
  AppShell::instance()->setRunning();
  // Told once: a later start finds the fresh files sound, and has nothing to tell.
  if (firestore_) {
    for (const std::filesystem::path& aside : firestore_->takeDamagedStores()) {
      AppShell::instance()->noteMovedAside(
          QString::fromStdString(FirebaseFirestore::defaultStoreRoot().string()),
          QString::fromStdString(aside.string()));
    }
  }
  AppShell::instance()->tellStartNotices(settings());
  if (selfTest_) {
    // Every view and page, under the services this start provided; then the program ends.
    QTimer::singleShot(0, this, [this, routes] {
      const SelfTestReport report = makeEveryView(engine_, *root_, routes);
      std::fputs((report.summary() + u'\n').toUtf8().constData(), stdout);
      std::fflush(stdout);
      orderlyExit(report.passed() ? 0 : 1);
    });
    co_return;
  }
  // After the first frame: a reminder notification that launched the program opens its details.
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = connect(window_, &QQuickWindow::frameSwapped, this, [this, once, firstRoute] {
    disconnect(*once);
    traceStartup("first frame " + firstRoute);
    delete rootTypes_;
    if (!registry_.isRegistered<RemindersService>()) return;
    auto reminders = registry_.get<RemindersService>();
    detachTask(std::weak_ptr<RemindersService>(reminders), "launch tap",
               [](std::shared_ptr<RemindersService> service) -> QCoro::Task<void> {
                 co_await service->checkLaunchTap();
                 service->presentPendingTap();
               }(reminders));
  });
}

void Program::showForLaterStart() {
  // Before the start-up has shown it, the window shows itself.
  if (!windowManager_ || !appWindow_ || !window_) return;
  windowManager_->show();
  if (window_->windowStates() & Qt::WindowMinimized) {
    window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
  }
  windowManager_->focus();
}

void Program::followShellState() {
  delete serviceContext_;
  serviceContext_ = new QObject(this);
  AppShell* shell = AppShell::instance();
  Box* box = settings();
  shell->useLanguageOf(box);
  shell->setTitleBarHeight(appWindow_ ? appWindow_->windowToolbarHeight() : 0);
  if (box) {
    shell->setTrayMode(box->getBool("show_in_system_tray", false));
    box->listen(serviceContext_,
                [shell, box](const QString&) {
                  shell->setTrayMode(box->getBool("show_in_system_tray", false));
                },
                {QStringLiteral("show_in_system_tray")});
    box->listen(serviceContext_, [this](const QString&) { scheduleWidgetPresentationRefresh(); },
                {QStringLiteral("use_24_hour_format"), QStringLiteral("use_native_digits"),
                 QStringLiteral("show_zero_for_no_diff"),
                 QStringLiteral("always_show_localized_widget_clock")});
  }
  if (registry_.isRegistered<UpdateService>()) {
    auto updates = registry_.get<UpdateService>();
    shell->setUnsupportedVersion(updates->unsupportedVersion());
    connect(updates.get(), &UpdateService::unsupportedVersionStream, serviceContext_,
            [shell](bool value) { shell->setUnsupportedVersion(value); });
  }
  if (auto store = currentStore()) {
    // The views' `AppManager` follows the store of this start.
    storeObject_ = AppManagerObject::instance();
    storeObject_->setStore(store);
    shell->setSessionRestoreFailed(storeObject_->sessionRestoreFailed());
    connect(
        storeObject_, &AppManagerObject::sessionRestoreFailedChanged, serviceContext_,
        [this, shell] { shell->setSessionRestoreFailed(storeObject_->sessionRestoreFailed()); });
  }
  AppShell::Actions actions;
  actions.startDragging = [this] {
    if (windowManager_) windowManager_->startDragging();
  };
  actions.goToUpdateSource = [this] {
    if (registry_.isRegistered<UpdateService>()) {
      registry_.get<UpdateService>()->startGoToUpdateSource();
    }
  };
  actions.exitNow = [this] { orderlyExit(0); };
  actions.checkForUpdates = [this] {
    if (registry_.isRegistered<UpdateService>())
      registry_.get<UpdateService>()->startCheckForUpdatesExplicitly();
  };
  actions.showWhatsNew = [this] {
    if (registry_.isRegistered<UpdateService>())
      registry_.get<UpdateService>()->startFetchAndShowLatestChangelog();
  };
  actions.dismissSessionRestoreNotice = [this] {
    if (auto store = currentStore()) store->dismissSessionRestoreNotice();
  };
  shell->setActions(std::move(actions));
  followFrameState();
}

void Program::followFrameState() {
  FrameContext* frame = FrameContext::instance();
  frame->setSettings(settings());
  frame->setWindowToolbarHeight(appWindow_ ? appWindow_->windowToolbarHeight() : 0);
  frame->setWindowManager(windowManager_.get());
  if (!titleChrome_) {
    titleChrome_ = std::make_unique<WindowTitleChrome>([this](const QString& label) {
      if (windowManager_) windowManager_->setTitle(label);
    });
  }
  frame->setSystemChrome(titleChrome_.get());
  AppRouter::instance()->setTitleSink([](const std::optional<std::string>& title) {
    setSystemTitle(title ? std::optional<QString>(QString::fromStdString(*title)) : std::nullopt);
  });
  frame->setSessionRestoreFailed(storeObject_ && storeObject_->sessionRestoreFailed());
  if (storeObject_) {
    connect(
        storeObject_, &AppManagerObject::sessionRestoreFailedChanged, serviceContext_,
        [this, frame] { frame->setSessionRestoreFailed(storeObject_->sessionRestoreFailed()); });
  }
  frame->setDismissSessionRestore([this] {
    if (auto current = currentStore()) current->dismissSessionRestoreNotice();
  });
}

void Program::installSettingsServices() {
  SettingsContext* context = SettingsContext::instance();
  // The saved theme mode (none: dark), in its own preferences file: a sign-out clears the
  // storage's but keeps the theme.
  if (!themeMode_) {
    themeMode_ = ThemeModeStore::openForProgram([](const QString& file, const QString& copy) {
      AppShell::instance()->noteMovedAside(file, copy);
    });
    colorScheme_ = std::make_unique<PortalColorScheme>();
    connect(colorScheme_.get(), &PortalColorScheme::prefersDarkChanged, themeMode_.get(),
            &ThemeModeStore::setSystemDark);
    colorScheme_->start();
    themeMode_->setRebuildThemes([this] { ThemeObject::of(&engine_)->reload(settings()); });
    connect(themeMode_.get(), &ThemeModeStore::darkInEffectChanged, this,
            [this] { ThemeObject::of(&engine_)->setDark(themeMode_->darkInEffect()); });
  }
  ThemeObject::of(&engine_)->setDark(themeMode_->darkInEffect());
  context->setThemeModeStore(themeMode_.get());
  context->setLocaleController(localeController_.get());

  SettingsContext::Services services;
  services.pendingCloudWrites = [this] {
    return firestore_ ? static_cast<int>(firestore_->pendingWriteCount()) : 0;
  };
  services.signOut = [this](bool anonymous) -> QCoro::Task<void> {
    QPointer<Program> self(this);
    SignOut::Request request;
    request.clearPreferences = true;
    request.viewMounted = [self] { return !self.isNull(); };
    if (anonymous) {
      request.onDeleteAccount = [self]() -> QCoro::Task<void> {
        if (self && self->auth_ && self->auth_->currentUser()) co_await self->auth_->deleteUser();
        if (self && self->auth_) co_await self->auth_->signOut();
      };
    }
    const SignOut::Outcome outcome = co_await signOutFromView(std::move(request));
    // The page tells the user: nothing was signed out or reset.
    if (outcome == SignOut::Outcome::failed) throw std::runtime_error("The sign-out failed.");
  };
  services.toggleSystemTray = [this](bool show) -> QCoro::Task<void> {
    if (!registry_.isRegistered<SystemManager>()) co_return;
    auto manager = registry_.get<SystemManager>();
    co_await manager->toggleSystemTrayMode(show);
  };
  services.setAlwaysOnTop = [this](bool onTop) {
    if (windowManager_) windowManager_->setAlwaysOnTop(onTop);
  };
  services.playTick = [](double volume) { SfxService::instance().playTick(volume); };
  services.slideHaptic = [] { feedback(HapticFeedbackType::slide); };
  services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  services.logScreenView = [](std::string screenClass, std::string screenName) {
    detachTask(std::weak_ptr<int>(), "screen view",
               [](std::string c, std::string n) -> QCoro::Task<void> {
                 co_await StatService::logScreenView(std::move(c), std::move(n));
               }(std::move(screenClass), std::move(screenName)));
  };
  services.logEvent = [](std::string name, bool value) {
    detachTask(std::weak_ptr<int>(), name, [](std::string n, bool v) -> QCoro::Task<void> {
      if (n == "timezone_changed") {
        co_await StatService::logTimezoneChanged();
      } else if (n == "system_tray_toggle") {
        co_await StatService::logSystemTrayToggle(false, v);
      }
    }(name, value));
  };
  services.refreshWidgets = [this]() -> QCoro::Task<bool> {
    // The desktop has no home-screen widgets: the refresh is only logged, so nothing is shown.
    auto store = currentStore();
    co_await HomeWidgetService::updateHomeWidget("manual", false, store.get());
    co_return false;
  };
  context->setServices(std::move(services));
}

void Program::installOnboardingServices() {
  AppOnboardingStore::Parts parts;
  parts.store = [this] { return currentStore(); };
  parts.auth = [this] { return auth_.get(); };
  parts.releaseAuthSession = [this]() -> QCoro::Task<void> {
    QPointer<Program> self(this);
    std::optional<std::string> uid;
    if (auth_ && auth_->currentUser()) uid = auth_->currentUser()->uid;
    co_await resetNotifications(uid);
    if (self) co_await self->cloudSignOut();
  };
  parts.signOut = [this](bool clearPreferences) -> QCoro::Task<void> {
    QPointer<Program> self(this);
    SignOut::Request request;
    request.clearPreferences = clearPreferences;
    request.viewMounted = [self] { return !self.isNull(); };
    co_await signOutFromView(std::move(request));
  };
  auto store = std::make_shared<AppOnboardingStore>(std::move(parts));
  OnboardingContext::Services services;
  services.store = [store] { return store; };
  services.hasServerConfigs = [this] { return hasServerConfigs(); };
  services.fetchConfigsOnce = [this]() -> QCoro::Task<bool> {
    if (!registry_.isRegistered<LocationManager>()) co_return false;
    auto manager = registry_.get<LocationManager>();
    co_return co_await manager->fetchConfigsOnce();
  };
  services.trayMode = [this] {
    Box* box = settings();
    return box && box->getBool("show_in_system_tray", false);
  };
  services.toggleSystemTray = [this](bool show) -> QCoro::Task<void> {
    if (!registry_.isRegistered<SystemManager>()) co_return;
    auto manager = registry_.get<SystemManager>();
    co_await manager->toggleSystemTrayMode(show);
  };
  services.trayStepAnswered = [this] { return general().getBool(kTrayStepAnsweredKey, false); };
  services.markTrayStepAnswered = [this] { general().put(kTrayStepAnsweredKey, true); };
  services.auth = [this] { return auth_.get(); };
  OnboardingContext* context = OnboardingContext::instance();
  context->setServices(std::move(services));
  // The demo page: the user's own card, its pending flag, the slider sign it retires.
  DemoTour::Services demo;
  demo.user = [this]() -> std::optional<Entity> {
    auto current = currentStore();
    return current ? current->user() : std::nullopt;
  };
  demo.general = [this]() -> Box* { return &general(); };
  demo.signsInitialized = [this]() -> QFuture<void> {
    if (!registry_.isRegistered<OnboardingManager>()) return QtFuture::makeReadyFuture();
    return registry_.get<OnboardingManager>()->initialized();
  };
  demo.markSignAsShown = [this](const std::string& id) {
    if (registry_.isRegistered<OnboardingManager>())
      registry_.get<OnboardingManager>()->markSignAsShown(id);
  };
  demo.logScreenView = [store](const std::string& screenClass, const std::string& screenName) {
    store->logScreenView(screenClass, screenName);
  };
  demo.logEvent = [store](const std::string& name) { store->logEvent(name); };
  DemoTour::setServices(std::move(demo));
  if (registry_.isRegistered<LocationManager>()) {
    connect(registry_.get<LocationManager>().get(), &LocationManager::changed, context,
            &OnboardingContext::notifyServerConfigsChanged, Qt::UniqueConnection);
  }
}

void Program::releaseStoreObject() {
  if (storeObject_) storeObject_->setStore(nullptr);
  storeObject_ = nullptr;
}

void Program::scheduleWidgetPresentationRefresh() {
  widgetRefresh_.start();
}

QCoro::Task<void> Program::revealStartupFailureWindow() {
  try {
    ensureWindowManager();
    windowManager_->setSkipTaskbar(false);
    windowManager_->restore();
    windowManager_->show();
    windowManager_->focus();
  } catch (...) {
    TazelLogger::error("Could not reveal the window for the startup failure screen.",
                       {.error = LogError::of(std::current_exception())});
  }
  co_return;
}

std::shared_ptr<AppManager> Program::currentStore() const {
  return registry_.isRegistered<AppManager>() ? registry_.get<AppManager>() : nullptr;
}

QCoro::Task<SignOut::Outcome> Program::signOutFromView(SignOut::Request request) {
  const SignOut::Outcome outcome = co_await signOut_.signOut(std::move(request));
  co_return outcome;
}

bool Program::eventFilter(QObject* watched, QEvent* event) {
  // By address only: the window may be half destroyed when its last events come.
  if (event->type() == QEvent::Close && watched == watchedWindow_) {
    // Decided after the window has handled it: a close it refused leaves the window up.
    QTimer::singleShot(0, this, [this] {
      if (window_ && !window_->isVisible()) orderlyExit(0);
    });
  }
  return QObject::eventFilter(watched, event);
}

void Program::orderlyExit(int code) {
  shutdown();
  QCoreApplication::exit(code);
}

void Program::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  widgetRefresh_.stop();
  delete serviceContext_;
  serviceContext_ = nullptr;
  releaseStoreObject();
  AppRouter::instance()->setRouter(nullptr);
  // Reminders still queued fire from the background part while the program is closed.
  if (reminderDelivery_) {
    Box* queue = boxes_ ? boxes_->box(LocalNotificationScheduler::kQueueBox) : nullptr;
    reminderDelivery_->handOver(queue && queue->size() > 0, installedProgramPath());
  }
  // The services go in reverse order of their registration; nothing waits on the network.
  detachTask(std::weak_ptr<int>(), "registry reset", registry_.reset());
  // Closing the database client writes its queue and cache to disk; the box store and the
  // storage commit every write as it is made.
  ChangelogStore::setCurrent(nullptr);
  firestore_.reset();
  AccountServices::clear();
  SignInServices::setGoogleProvider(nullptr);
  SignInServices::setAuth(nullptr);
  googleProvider_.reset();
  if (appWindow_ && windowManager_) windowManager_->removeListener(&appWindow_->listener());
  FrameContext::instance()->setWindowManager(nullptr);
  FrameContext::instance()->setSystemChrome(nullptr);
  SettingsContext::instance()->setServices({});
  OnboardingContext::instance()->setServices({});
  DemoTour::setServices({});
  SettingsContext::instance()->setThemeModeStore(nullptr);
  SettingsContext::instance()->setLocaleController(nullptr);
  AppSettings::instance()->setBox(nullptr);
  CloudStorageService::setStorage(nullptr);
  // The reminder views hold the box "settings", which goes with this program.
  SetReminderHooks::setDefault({});
  if (localization_) localization_->follow(nullptr);
}

// ---------------------------------------------------------------- start-up steps

void Program::initializeCore() {
  Core::initialize();
}

void Program::initializeFirebase() {
  const FirebaseOptions options = FirebaseOptions::fromBuildSettings();
  auto sessions = std::make_shared<KeychainSessionStore>("Meridale", "auth_session");
  // The sign-in goes on without the keyring; the user learns it will not outlive this run.
  sessions->setFailureListener([self = QPointer<Program>(this)](KeychainSessionStore::Failure why) {
    if (!self) return;
    AppShell::instance()->noteKeyringFailed(self->settings(),
                                            why == KeychainSessionStore::Failure::noAnswer);
  });
  auth_ = std::make_unique<FirebaseAuth>(options, std::move(sessions));
  firestore_ = std::make_unique<FirebaseFirestore>(options, auth_.get());
  // Out of sight, a cloud out of reach is tried seldom; shown again, at once.
  const auto followSight = [firestore = firestore_.get()](AppLifecycleState state) {
    firestore->setOutOfSight(state == AppLifecycleState::hidden);
  };
  connect(&AppLifecycle::shared(), &AppLifecycle::stateChanged, firestore_.get(), followSight);
  followSight(AppLifecycle::shared().state());
  storage_ = std::make_unique<FirebaseStorage>(options, auth_.get());
  CloudStorageService::setStorage(storage_.get());
  // Cached documents and unacknowledged writes survive a restart.
  openingFile_ = QString::fromStdString(FirebaseFirestore::defaultStoreRoot().string());
  firestore_->setPersistence(FirebaseFirestore::defaultStoreRoot());
  openingFile_.clear();
  cloud_ = std::make_shared<FirestoreCloudDocuments>(firestore_.get());
  ChangelogStore::setCurrent(std::make_shared<FirestoreChangelogStore>(firestore_.get()));
  session_ = std::make_shared<FirebaseAuthSession>(auth_.get());
  detachTask(std::weak_ptr<int>(), "restoreSession", auth_->restoreSession());
}

QCoro::Task<void> Program::initializeStats() {
  StatService::configure(StatService::defaultConfig());
  co_return;
}

void Program::configureSignInProviders() {
  // E-mail and password, then Google through the system browser; Apple has no desktop flow.
  SignInServices::setAuth(auth_.get());
  googleProvider_ = std::make_unique<TazelGoogleProvider>(
      *auth_, GoogleSignInSettings::fromBuildSettings(), TimerSource::qt());
  SignInServices::setGoogleProvider(googleProvider_.get());
  AccountServices::set(auth_.get(), {"password", "google.com", "apple.com"},
                       [this] { return accountDeletionSteps(); });
}

AccountDeletion::Steps Program::accountDeletionSteps() {
  QPointer<Program> self(this);
  return accountDeletionStepsOver(
      {.auth = [self] { return self ? self->auth_.get() : nullptr; },
       .firestore = [self] { return self ? self->firestore_.get() : nullptr; },
       .storage = [self] { return self ? self->storage_.get() : nullptr; },
       .general = [self]() -> Box* { return self && self->boxes_ ? &self->general() : nullptr; },
       .signOut = [self](SignOut::Request request) -> QCoro::Task<SignOut::Outcome> {
         if (!self) co_return SignOut::Outcome::failed;
         auto running = self->signOutFromView(std::move(request));
         co_return co_await std::move(running);
       },
       .releasePushTokens = [self](std::string uid) -> QCoro::Task<void> {
         if (self) co_await self->resetNotifications(std::move(uid));
       },
       .signOutLocally = [self]() -> QCoro::Task<void> {
         if (self) co_await self->cloudSignOut();
       },
       .logAccountDeleted =
           [] {
             detachTask(std::weak_ptr<int>(), "account_deleted", StatService::logAccountDeleted());
           }});
}

QCoro::Task<void> Program::finishAccountDeletion(bool reinitialize) {
  const std::optional<std::string> pending = general().getString(kPendingAccountDeletionKey);
  if (!pending) co_return;
  QPointer<Program> self(this);
  // The session may still be on its way from the keychain.
  if (!auth_->currentUser()) co_await auth_->restoreSession();
  if (!self) co_return;
  const auto& user = auth_->currentUser();
  if (!user || user->uid != *pending) {
    TazelLogger::warning("A begun account deletion waits for its user to be signed in.");
    co_return;
  }
  const AppLocalizations texts = lookupAppLocalizationsFor(
      settings() ? LocaleController::persistedLocale(*settings()) : std::optional<AppLocale>());
  // Right after a run that could not finish it: no store for that user, the next start tries.
  if (reinitialize)
    throw AccountDeletionUnfinished(texts.authDeleteAccountUnfinished().toStdString());
  AccountDeletion deletion(accountDeletionSteps());
  auto resuming = deletion.resume(*pending);
  const AccountDeletion::Outcome outcome = co_await std::move(resuming);
  if (!self) co_return;
  if (outcome == AccountDeletion::Outcome::deleted) {
    // Nothing of the user stays on this device either; the start goes on to the welcome page.
    forgetUid();
    clearStorage();
    if (Box* box = settings()) clearPreferencesKeepingWindowGeometry(*box);
    co_return;
  }
  throw AccountDeletionUnfinished(outcome == AccountDeletion::Outcome::needsSignIn
                                      ? texts.authDeleteAccountSignInAgain().toStdString()
                                      : texts.authDeleteAccountUnfinished().toStdString());
}

void Program::initializeHostedDatabase() {
  // The place search makes its own clients from the server configuration.
}

void Program::openBoxStore() {
  const QString path = programBoxStorePath();
  openingFile_ = path;
  boxes_ = BoxStore::open(path);
  openingFile_.clear();
  AppShell::instance()->noteMovedAside(path, boxes_->damagedCopy());
}

void Program::initializeStorage() {
  openingFile_ = QString::fromStdString(PreferencesStore::defaultPath());
  auto preferences = PreferencesStore::openDefault();
  openingFile_.clear();
  if (preferences->damagedCopy()) {
    AppShell::instance()->noteMovedAside(QString::fromStdString(PreferencesStore::defaultPath()),
                                         QString::fromStdString(*preferences->damagedCopy()));
  }
  TazelStorage::init(std::make_shared<SharedPreferencesBackend>(std::move(preferences)));
}

QCoro::Task<void> Program::migrateCaches() {
  migrateCachesToLocalStorage(*boxes_, TazelStorage::instance());
  co_return;
}

void Program::initializeEventsRecorder() {
  EventsRecorder::init();
}

void Program::openBoxes() {
  boxes_->openBox("general");
  // Sliders read their preferences (steps, snapping, tick volume) from here; cards, their clocks,
  // the date-time picker and the location search read theirs (24-hour clock, the zero
  // difference, the digits) too.
  Box& settings = boxes_->openBox("settings");
  provideViewServices(settings);
  AppSettings::instance()->setBox(&settings);
}

Box& Program::general() {
  return boxes_->openBox("general");
}

void Program::ensureWindowManager() {
  if (windowManager_) return;
  windowManager_ = std::make_unique<QtWindowManager>(*window_);
  screens_ = std::make_unique<QtScreenRetriever>();
  placement_ = std::make_unique<PlatformTrayHelper>(*screens_);
  appWindow_ = std::make_unique<AppWindow>(*windowManager_, *placement_, [this]() -> Box* {
    return boxes_ ? boxes_->box("settings") : nullptr;
  });
  // Quit ends the program also when the window it closes is hidden (the tray window). Queued:
  // the menu item that asked finishes first.
  appWindow_->setExitHandler([self = QPointer<Program>(this)] {
    QMetaObject::invokeMethod(
        qApp, [self] { self ? self->orderlyExit(0) : QCoreApplication::exit(0); },
        Qt::QueuedConnection);
  });
}

void Program::cacheWindowToolbarHeight() {
  appWindow_->cacheWindowToolbarHeight();
}

void Program::createSystemManager(ServiceRegistry& registry) {
  if (!tray_) tray_ = std::make_unique<QtSystemTray>();
  SystemManager::Options options;
  options.generalBox = [this]() -> Box* { return boxes_ ? boxes_->box("general") : nullptr; };
  options.goTo = [](const QString& location) { AppRouter::instance()->go(location); };
  options.timers = TimerSource::qt();
  options.checkForUpdates = [this] {
    if (registry_.isRegistered<UpdateService>())
      registry_.get<UpdateService>()->startCheckForUpdatesExplicitly();
  };
  options.showWhatsNew = [this] {
    if (registry_.isRegistered<UpdateService>())
      registry_.get<UpdateService>()->startFetchAndShowLatestChangelog();
  };
  auto manager = std::make_shared<SystemManager>(
      *appWindow_, createTrayIconBackend(*tray_, *screens_), std::move(options));
  detachTask(std::weak_ptr<SystemManager>(manager), "SystemManager.init", manager->init());
  registry.registerSingleton(manager, [manager]() { return manager->dispose(); });
}

std::shared_ptr<StartupStore> Program::createAppManager() {
  AppManager::Dependencies deps;
  deps.db = cloud_;
  deps.auth = session_;
  deps.system = std::make_shared<DesktopSystemServices>();
  deps.deviceTimezone = DeviceTimezoneSource::system();
  deps.timers = TimerSource::qt();
  deps.settings = boxes_->box("settings");
  deps.storage = TazelStorage::instance().shared_from_this();
  deps.signOut = [this]() -> QCoro::Task<void> { co_await signOut(); };
  return std::make_shared<StoreAdapter>(std::make_shared<AppManager>(std::move(deps)));
}

QCoro::Task<void> Program::createLocationManager(ServiceRegistry& registry) {
  FirebaseFirestore* firestore = firestore_.get();
  auto document = std::make_shared<CloudConfigsDocument>(
      cloud_, [firestore](bool enabled) -> QCoro::Task<void> {
        if (enabled) {
          co_await firestore->enableNetwork();
        } else {
          co_await firestore->disableNetwork();
        }
      });
  auto manager = std::make_shared<LocationManager>(document);
  co_await manager->init();
  registry.registerSingleton(manager, [manager]() -> QCoro::Task<void> {
    manager->dispose();
    co_return;
  });
}

void Program::registerAppManager(ServiceRegistry& registry,
                                 const std::shared_ptr<StartupStore>& store) {
  auto manager = std::static_pointer_cast<StoreAdapter>(store)->store();
  registry.registerSingleton(manager, [manager]() { return manager->dispose(); });
}

void Program::createOnboardingManager(ServiceRegistry& registry) {
  auto manager = std::make_shared<OnboardingManager>(
      std::make_shared<CloudOnboardingDocuments>(cloud_), [this]() -> std::optional<std::string> {
        auto store = currentStore();
        return store ? store->uid() : std::nullopt;
      });
  registry.registerSingleton(manager, [manager]() -> QCoro::Task<void> {
    manager->dispose();
    co_return;
  });
}

QCoro::Task<void> Program::createUpdateService(ServiceRegistry& registry) {
  UpdateStartup startup;
  startup.firestore = firestore_.get();
  startup.minAppVersion = [this]() -> std::optional<std::string> {
    auto store = currentStore();
    return store ? store->minAppVersion() : std::nullopt;
  };
  changelogPresenter_ = std::make_shared<QuickChangelogPresenter>(root_.data());
  changelogPresenter_->setSettings(settings());
  startup.presenter = changelogPresenter_;
  startup.quitForUpdate = [this] { orderlyExit(0); };
  startup.locale = [this]() -> std::optional<AppLocale> {
    Box* box = settings();
    return box ? LocaleController::persistedLocale(*box) : std::nullopt;
  };
  auto made = makeUpdateServices(std::move(startup));
  auto service = made.service;
  auto facility = made.facility;
  // The facility lives as long as the service.
  registry.registerSingleton(service, [service, facility]() { return service->onDispose(); });
  co_await service->initAutoUpdater();
}

QCoro::Task<void> Program::setupWindowManager(bool firstRun) {
  if (firstRun) {
    TazelLogger::info("First run detected. Setting up default window size and position.");
  }
  TazelLogger::info("Window is ready to show callback triggered.");
  TazelLogger::info("Window is ready to show.");
  appWindow_->setupWindowManager();
  co_return;
}

QCoro::Task<void> Program::revealRegularWindow() {
  windowManager_->setSkipTaskbar(false);
  appWindow_->revealWindow();
  co_return;
}

ServerApiClient::TokenProvider Program::tokenProvider() {
  QPointer<FirebaseAuth> auth(auth_.get());
  return [auth]() -> QCoro::Task<std::optional<std::string>> {
    if (!auth || !auth->currentUser()) co_return std::nullopt;
    const std::string token = co_await auth->getIdToken();
    co_return token;
  };
}

QCoro::Task<void> Program::createNotificationsService(ServiceRegistry& registry) {
  NotificationsService::Dependencies deps;
  deps.tokenProvider = tokenProvider();
  deps.timers = TimerSource::qt();
  auto service = std::make_shared<NotificationsService>(std::move(deps));
  co_await service->init();
  registry.registerSingleton(service, [service]() -> QCoro::Task<void> {
    service->onDispose();
    co_return;
  });
}

QCoro::Task<void> Program::createRemindersService(ServiceRegistry& registry) {
  if (!notifications_) notifications_ = std::make_shared<FreedesktopNotifications>();
  // Before the queue is read: a background part that shows the reminders lets them go first.
  if (!reminderDelivery_) {
    reminderDelivery_ = std::make_unique<WindowReminderDelivery>();
    reminderAutostart_ = std::make_shared<ReminderAutostart>(ReminderAutostart::defaultDirectory(),
                                                             installedProgramPath());
    QPointer<Program> self(this);
    co_await reminderDelivery_->take(std::chrono::seconds(5));
    if (!self) co_return;
  }
  LocalNotificationScheduler::Dependencies schedulerDeps;
  schedulerDeps.notifications = notifications_;
  schedulerDeps.permissions =
      std::make_shared<PermissionUtils>(std::make_shared<DesktopPermissionFacility>(notifications_),
                                        std::make_shared<QmlPermissionSheets>());
  schedulerDeps.queue = &boxes_->openBox(LocalNotificationScheduler::kQueueBox);
  schedulerDeps.launch = &boxes_->openBox(LocalNotificationScheduler::kLaunchBox);
  schedulerDeps.timer = std::make_shared<RealtimeWakeTimer>();
  schedulerDeps.raiseWindow = [this] {
    if (appWindow_) appWindow_->revealWindow();
  };
  schedulerDeps.deliver = reminderDelivery_->held();
  schedulerDeps.texts = [this] {
    const Box* box = boxes_ ? boxes_->box("settings") : nullptr;
    return lookupAppLocalizationsFor(box ? LocaleController::persistedLocale(*box) : std::nullopt);
  };
  schedulerDeps.onQueueChanged = [autostart = reminderAutostart_](bool queued) {
    autostart->update(queued);
  };
  auto scheduler = std::make_shared<LocalNotificationScheduler>(std::move(schedulerDeps));
  RemindersService::Dependencies deps;
  deps.db = cloud_;
  deps.auth = session_;
  deps.scheduler = scheduler;
  deps.timers = TimerSource::qt();
  deps.settings = settings();
  deps.tokenProvider = tokenProvider();
  // A tapped reminder's details sheet, over whatever page is shown.
  deps.presentDetails = [self = QPointer<Program>(this)](const Reminder& reminder) {
    // The root view: the sheet needs a view of the engine to be made in.
    return self && self->root_ &&
           ReminderDetailsBottomSheet::show(self->root_, reminder) != nullptr;
  };
  auto service = std::make_shared<RemindersService>(std::move(deps));
  // The reminder views reach this user's service, once it exists.
  views_.provide(RemindersViewServices{
      .service = service, .scheduler = scheduler, .settings = settings(), .signedIn = [] {
        return !AppManagerObject::instance()->uid().isEmpty();
      }});
  // The home page's "Set Reminder" opens the reminder sheet.
  SetReminderHooks::setDefault(setReminderSheetHooks());
  co_await service->init();
  registry.registerSingleton(service, [service]() -> QCoro::Task<void> {
    service->onDispose();
    co_return;
  });
}

QCoro::Task<void> Program::signOut() {
  co_await signOut_.signOut({});
}

bool Program::hasServerConfigs() const {
  return registry_.isRegistered<LocationManager>() &&
         registry_.get<LocationManager>()->serverConfigs().has_value();
}

// ---------------------------------------------------------------- sign-out steps

QCoro::Task<void> Program::stopStore() {
  if (auto store = currentStore()) {
    ActionScope scope;
    store->state().syncingUser.set(false);
    store->state().syncingAccount.set(false);
    store->state().syncingEntities.set(false);
  }
  if (auto store = currentStore()) co_await store->dispose();
}

std::optional<std::string> Program::forgetUid() {
  std::optional<std::string> uid;
  if (auto store = currentStore()) {
    uid = store->uid();
    store->state().uid.set(std::nullopt);
  }
  if (!uid && auth_ && auth_->currentUser()) uid = auth_->currentUser()->uid;
  if (TazelStorage::isInitialized()) TazelStorage::instance().remove("last_uid");
  return uid;
}

std::optional<std::string> Program::currentUid() const {
  if (auto store = currentStore()) {
    if (auto uid = store->uid()) return uid;
  }
  if (auth_ && auth_->currentUser()) return auth_->currentUser()->uid;
  return std::nullopt;
}

QCoro::Task<bool> Program::resetNotifications(std::optional<std::string> uid) {
  if (!registry_.isRegistered<NotificationsService>()) co_return false;
  auto service = registry_.get<NotificationsService>();
  co_await service->reset(uid);
  co_return true;
}

QCoro::Task<bool> Program::clearReminders() {
  if (!registry_.isRegistered<RemindersService>()) co_return false;
  auto service = registry_.get<RemindersService>();
  co_await service->clearAll();
  co_return true;
}

QCoro::Task<void> Program::cloudSignOut() {
  if (auth_) co_await auth_->signOut();
}

bool Program::cloudUserSignedIn() const {
  return auth_ && auth_->currentUser().has_value();
}

QCoro::Task<void> Program::restoreRegularWindowMode() {
  if (appWindow_) appWindow_->restoreRegularWindowMode();
  co_return;
}

void Program::clearStorage() {
  TazelStorage::instance().clear();
}

Box* Program::settings() {
  return boxes_ ? boxes_->box("settings") : nullptr;
}

QCoro::Task<void> Program::resetLocale() {
  if (localeController_) localeController_->resetToSystem();
  co_return;
}

QCoro::Task<void> Program::clearHomeWidgets() {
  auto store = currentStore();
  co_await HomeWidgetService::updateHomeWidget("signOut", true, store.get());
}

QCoro::Task<void> Program::resetRegistry() {
  releaseStoreObject();
  co_await registry_.reset();
}

QCoro::Task<void> Program::resetUsageEvents() {
  EventsRecorder::reset();
  co_await StatService::logSignedOut();
}

QCoro::Task<void> Program::reinitialize() {
  std::optional<std::string> unfinishedDeletion;
  try {
    co_await startup_.initApp(true);
  } catch (const AccountDeletionUnfinished& unfinished) {
    unfinishedDeletion = unfinished.what();
  }
  if (unfinishedDeletion) {
    // The user's data is erased but the account is not: nothing starts for them.
    AppShell::instance()->setFailed(QString::fromStdString(*unfinishedDeletion));
    co_return;
  }
  if (router_) followShellState();
}

void Program::goToWelcome() {
  if (router_) router_->go("/welcome");
}

}  // namespace meridale
