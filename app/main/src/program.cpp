// The composition root. It reads top to bottom as the program runs:
//   1. the program's life: made by the host, started, its root view built, ended;
//   2. the start-up steps, in the order AppStartup (app/shell) runs them: each makes the platform
//      clients or the service of its step and registers the service in the registry; a step that
//      leaves something to undo is followed by its end step, which AppStartup::end runs at the
//      end, in reverse of the order the steps ran;
//   3. the end: what the first start gave the views taken back, then the steps' ends.
// What the views read of the program is provided in program_views.cpp, the sign-out's steps are
// in program_sign_out.cpp, and each area's own logic stays in its area. A new service: a step of
// its own here (see README, "How Meridale is put together").
#include "main/program.h"

#include <QGuiApplication>
#include <QPromise>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <utility>

#include <account/account_services.h>
#include <box_store/box_store.h>
#include <box_store/box_store_files.h>
#include <core/core.h>
#include <firebase/firebase_auth.h>
#include <firestore/firebase_firestore.h>
#include <l10n/locale_controller.h>
#include <notifications/notifications_service.h>
#include <onboarding_store/cloud_onboarding_documents.h>
#include <onboarding_store/onboarding_manager.h>
#include <places/cloud_configs_document.h>
#include <places/location_manager.h>
#include <reminders/reminders_service.h>
#include <reminders_ui/reminder_sheet_views.h>
#include <services/app_manager.h>
#include <services/detached_task.h>
#include <services/timer_source.h>
#include <services_system/desktop_system_services.h>
#include <services_system/events_recorder.h>
#include <services_system/home_widget_service.h>
#include <services_system/sfx_service.h>
#include <services_system/stat_service.h>
#include <settings/app_settings.h>
#include <settings/theme_mode.h>
#include <shell/cache_migration.h>
#include <shell/router.h>
#include <shell/views_router.h>
#include <signin/tazel_google_provider.h>
#include <tazel_storage/preferences_store.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>
#include <themes/theme_fonts.h>
#include <updates/update_startup.h>
#include <window/app_window.h>
#include <window/end_with_window.h>
#include <window/qt_screen_retriever.h>
#include <window/qt_system_tray.h>
#include <window/qt_window_manager.h>
#include <window/single_instance.h>
#include <window/system_manager.h>

#include "app_shell.h"
#include "main/entry_arguments.h"
#include "main/start_failure.h"
#include "platform_clients.h"
#include "process_diagnostics.h"
#include "qml_module/app_qml_module.h"
#include "root_localization.h"
#include "root_view.h"
#include "startup_facts.h"

namespace meridale {

namespace {

Program* theProgram = nullptr;

}  // namespace

// ---------------------------------------------------------------- the program's life

Program* Program::instance() {
  return theProgram;
}

Program::Program(QQmlEngine& engine, QQuickWindow& window)
    : engine_(engine),
      window_(&window),
      rootView_(std::make_unique<RootView>(engine, window)),
      clients_(std::make_unique<PlatformClients>()),
      widgetRefresh_(std::make_unique<HomeWidgetRefresh>([this] { return currentStore(); })) {
  theProgram = this;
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
  // From the first line on, whatever fails can be reported.
  startProcessDiagnostics();
  selfTest_ = hasEntryArgument(kSelfTestArgument);
  // One window program per home: its stores are held by the first start, so a later one shows
  // that start's window and ends before it opens anything.
  instance_ = std::make_unique<SingleInstance>(SingleInstance::defaultFolder());
  if (const auto claim = instance_->claim(); claim != SingleInstance::Claim::first)
    return SingleInstance::endLaterStart(claim);
  connect(instance_.get(), &SingleInstance::showRequested, this, [this] { showForLaterStart(); });
  // The program ends when the user ends it: Quit, or closing the window.
  closeEnds_ = std::make_unique<EndWithWindow>(*window_, [this] { orderlyExit(0); });
  useAppQmlModule(engine_);
  // The loader thread reads the root view's types while this one registers the fonts and runs
  // the start-up steps.
  rootView_->preload([this] {
    if (!buildRootView()) QCoreApplication::exit(1);
  });
  ThemeFonts::registerBundledQuietly();
  detachTask(std::weak_ptr<int>(std::make_shared<int>()), "startApp", startApp());
  return !rootView_->failed();
}

bool Program::buildRootView() {
  return rootView_->item() || rootView_->build(settings());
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
    showStartFailure(
        failure,
        [this]() -> WindowManager& {
          ensureWindowManager();
          return *clients_->windowManager;
        },
        openingFile_);
    co_return;
  }
  const std::string firstRoute = startup_.finishFirstStart();
  router_ = appRouter(routeFactsOver(registry_, *clients_->auth, general()), firstRoute);
  viewsRouter().setRouter(router_);
  localeController_ = std::make_unique<LocaleController>(*settings());
  if (RootLocalization* localization = rootView_->localization())
    localization->follow(localeController_.get());
  installSettingsServices();
  installOnboardingServices();
  connect(localeController_.get(), &LocaleController::changed, this, [this] {
    AppShell::instance()->useLanguageOf(settings());
    widgetRefresh_->schedule();
  });
  StatService::tellAppOpened();
  followShellState();
  AppShell::instance()->setRunning();
  tellStartNotices();
  if (selfTest_) {
    runSelfTest(router_->table().shells());
    co_return;
  }
  openLaunchTapAfterFirstFrame(firstRoute);
}

void Program::showForLaterStart() {
  // Before the start-up has shown it, the window shows itself.
  if (clients_->windowManager && clients_->appWindow) clients_->windowManager->bringUp();
}

void Program::orderlyExit(int code) {
  shutdown();
  QCoreApplication::exit(code);
}

std::shared_ptr<AppManager> Program::currentStore() const {
  return registry_.find<AppManager>();
}

// ---------------------------------------------------------------- start-up steps, in order

void Program::initializeCore() {
  Core::initialize();
}

void Program::initializeFirebase() {
  clients_->makeCloud(
      // The sign-in goes on without the keyring; the user learns it will not outlive this run.
      [self = QPointer<Program>(this)](bool noAnswer) {
        if (self) AppShell::instance()->noteKeyringFailed(self->settings(), noAnswer);
      },
      // Its prompt was answered late: the sign-in is kept after all, and the notice is wrong now.
      [] { AppShell::instance()->noteKeyringBack(); }, openingFile_);
  auto restored = std::make_shared<QPromise<void>>();
  restored->start();
  sessionRestored_ = restored->future();
  QCoro::Task<void> restore = clients_->auth->restoreSession();
  QCoro::Task<void> restoreThenTell =
      [](QCoro::Task<void> restore, std::shared_ptr<QPromise<void>> restored) -> QCoro::Task<void> {
    const struct Finish {
      std::shared_ptr<QPromise<void>> restored;
      ~Finish() { restored->finish(); }
    } finish{std::move(restored)};
    co_await std::move(restore);
  }(std::move(restore), std::move(restored));
  detachTask(std::weak_ptr<int>(), "restoreSession", std::move(restoreThenTell));
}

void Program::closeCloud() {
  // Closing the database client writes its queue and cache to disk.
  clients_->firestore.reset();
}

QCoro::Task<void> Program::initializeStats() {
  StatService::configure(StatService::defaultConfig());
  co_return;
}

void Program::configureSignInProviders() {
  // E-mail and password, then Google through the system browser; Apple has no desktop flow.
  clients_->makeGoogleSignIn();
  AccountServices::set(clients_->auth.get(), {"password", "google.com", "apple.com"},
                       [this] { return accountDeletionStepsOver(deletionClients()); });
}

void Program::withdrawSignInProviders() {
  AccountServices::clear();
  clients_->googleSignIn.reset();
}

// The place search makes its own clients from the server configuration.
void Program::initializeHostedDatabase() {}

void Program::initializeEventsRecorder() {
  EventsRecorder::init();
}

void Program::openBoxStore() {
  boxes_ = openStartStore(openingFile_, programBoxStorePath(), &BoxStore::open);
}

void Program::initializeStorage() {
  auto preferences = openStartStore(
      openingFile_, QString::fromStdString(PreferencesStore::defaultPath()),
      [](const QString& file) { return PreferencesStore::open(file.toStdString()); });
  TazelStorage::init(std::make_shared<SharedPreferencesBackend>(std::move(preferences)));
}

QCoro::Task<void> Program::migrateCaches() {
  migrateCachesToLocalStorage(*boxes_, TazelStorage::instance());
  co_return;
}

void Program::openBoxes() {
  boxes_->openBox("general");
  Box& settings = boxes_->openBox("settings");
  provideViewServices(settings);
  AppSettings::instance()->setBox(&settings);
}

void Program::releaseBoxes() {
  // The box store itself goes with the program; it commits every write as it is made.
  AppSettings::instance()->setBox(nullptr);
}

Box& Program::general() {
  return boxes_->openBox("general");
}

void Program::ensureWindowManager() {
  if (clients_->windowManager) return;
  clients_->makeWindow(*window_, [this] { return settings(); });
  // Quit ends the program also when the window it closes is hidden (the tray window). Queued:
  // the menu item that asked finishes first.
  clients_->appWindow->setExitHandler([self = QPointer<Program>(this)] {
    QMetaObject::invokeMethod(
        qApp, [self] { self ? self->orderlyExit(0) : QCoreApplication::exit(0); },
        Qt::QueuedConnection);
  });
}

void Program::cacheWindowToolbarHeight() {
  clients_->appWindow->cacheWindowToolbarHeight();
}

void Program::createSystemManager(ServiceRegistry& registry) {
  clients_->makeTray();
  SystemManager::Options options;
  options.generalBox = [this]() -> Box* { return boxes_ ? boxes_->box("general") : nullptr; };
  options.goTo = [](const QString& location) {
    if (Router* router = viewsRouter().router()) router->go(location.toStdString());
  };
  options.timers = TimerSource::qt();
  const UpdateCommands updates = updateCommandsIn(registry_);
  options.checkForUpdates = updates.checkForUpdates;
  options.showWhatsNew = updates.showWhatsNew;
  auto manager = std::make_shared<SystemManager>(
      *clients_->appWindow, createTrayIconBackend(*clients_->tray, *clients_->screens),
      std::move(options));
  detachTask(std::weak_ptr<SystemManager>(manager), "SystemManager.init", manager->init());
  registry.registerSingleton(manager, &SystemManager::dispose);
}

void Program::disposeServices() {
  // Nothing waits on the network.
  detachTask(std::weak_ptr<int>(), "registry reset", registry_.reset());
}

std::shared_ptr<StartupStore> Program::createAppManager() {
  AppManager::Dependencies deps;
  deps.db = clients_->documents;
  deps.auth = clients_->session;
  deps.system = std::make_shared<DesktopSystemServices>();
  deps.deviceTimezone = DeviceTimezoneSource::system();
  deps.timers = TimerSource::qt();
  deps.settings = settings();
  deps.storage = TazelStorage::instance().shared_from_this();
  deps.signOut = [this]() -> QCoro::Task<void> { co_await signOut(); };
  return std::make_shared<StoreAdapter>(std::make_shared<AppManager>(std::move(deps)));
}

QCoro::Task<void> Program::createLocationManager(ServiceRegistry& registry) {
  auto manager = std::make_shared<LocationManager>(
      std::make_shared<CloudConfigsDocument>(clients_->documents, clients_->cloudNetwork()));
  co_await manager->init();
  registry.registerSingleton(manager, &LocationManager::dispose);
}

void Program::registerAppManager(ServiceRegistry& registry,
                                 const std::shared_ptr<StartupStore>& store) {
  registry.registerSingleton(std::static_pointer_cast<StoreAdapter>(store)->store(),
                             &AppManager::dispose);
}

void Program::createOnboardingManager(ServiceRegistry& registry) {
  auto manager = std::make_shared<OnboardingManager>(
      std::make_shared<CloudOnboardingDocuments>(clients_->documents),
      [this]() -> std::optional<std::string> {
        auto store = currentStore();
        return store ? store->uid() : std::nullopt;
      },
      // The store knows the uid from its cache at once; the record is the user's to read only
      // once the auth session is theirs again.
      [self = QPointer<Program>(this)]() -> QFuture<void> {
        return self ? self->sessionRestored_ : QtFuture::makeReadyFuture();
      });
  registry.registerSingleton(manager, &OnboardingManager::dispose);
}

QCoro::Task<void> Program::createUpdateService(ServiceRegistry& registry) {
  UpdateStartup startup;
  startup.firestore = clients_->firestore.get();
  startup.minAppVersion = [this]() -> std::optional<std::string> {
    auto store = currentStore();
    return store ? store->minAppVersion() : std::nullopt;
  };
  startup.root = [self = QPointer<Program>(this)]() -> QQuickItem* {
    return self ? self->rootView_->item() : nullptr;
  };
  startup.settings = settings();
  startup.quitForUpdate = [this] { orderlyExit(0); };
  const std::shared_ptr<UpdateService> service = makeUpdateServices(std::move(startup)).service;
  registry.registerSingleton(service, &UpdateService::onDispose);
  co_await service->initAutoUpdater();
}

QCoro::Task<void> Program::setupWindowManager(bool firstRun) {
  clients_->appWindow->setupWindowManager(firstRun);
  co_return;
}

void Program::releaseWindow() {
  // Before the box "settings" goes: the window saves its geometry there.
  if (clients_->appWindow) clients_->appWindow->stopListening();
}

QCoro::Task<void> Program::revealRegularWindow() {
  clients_->appWindow->revealRegularWindow();
  co_return;
}

QCoro::Task<void> Program::createNotificationsService(ServiceRegistry& registry) {
  NotificationsService::Dependencies deps;
  deps.tokenProvider = clients_->tokenProvider();
  deps.timers = TimerSource::qt();
  auto service = std::make_shared<NotificationsService>(std::move(deps));
  co_await service->init();
  registry.registerSingleton(service, &NotificationsService::onDispose);
}

QCoro::Task<void> Program::finishAccountDeletion(bool reinitialize) {
  QPointer<Program> self(this);
  auto finishing = finishBegunDeletion(deletionClients(), reinitialize, [this] {
    return BegunDeletionTexts::inLanguageOf(settings());
  });
  // Nothing of the user stays on this device either; the start goes on to the welcome page.
  if (co_await std::move(finishing) && self) signOut_.forgetDeletedUser();
}

QCoro::Task<void> Program::createRemindersService(ServiceRegistry& registry) {
  // Before the queue is read: a background part that shows the reminders lets them go first.
  QPointer<Program> self(this);
  co_await clients_->makeReminderClients();
  if (!self) co_return;
  auto scheduler = clients_->reminderScheduler(*boxes_);
  RemindersService::Dependencies deps;
  deps.db = clients_->documents;
  deps.auth = clients_->session;
  deps.scheduler = scheduler;
  deps.timers = TimerSource::qt();
  deps.settings = settings();
  deps.tokenProvider = clients_->tokenProvider();
  // A tapped reminder's details sheet, over whatever page is shown.
  deps.presentDetails = [self = QPointer<Program>(this)](const Reminder& reminder) {
    // The root view: the sheet needs a view of the engine to be made in.
    QQuickItem* root = self ? self->rootView_->item() : nullptr;
    return root && reminderSheetViews().showDetails(root, reminder);
  };
  auto service = std::make_shared<RemindersService>(std::move(deps));
  provideReminderViewServices(service, scheduler);
  co_await service->init();
  registry.registerSingleton(service, &RemindersService::onDispose);
}

void Program::handOverReminders() {
  // Still queued, they fire from the background part while the program is closed.
  clients_->handOverReminders(boxes_.get());
}

QCoro::Task<void> Program::signOut() {
  co_await signOut_.signOut({});
}

bool Program::hasServerConfigs() const {
  auto places = registry_.find<LocationManager>();
  return places && places->serverConfigs().has_value();
}

// ---------------------------------------------------------------- the end

void Program::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // What the first start set up for the views: the shell's and the frame's state, the pages'
  // services, the router.
  widgetRefresh_->stop();
  delete serviceContext_;
  serviceContext_ = nullptr;
  releaseStoreObject();
  withdrawViewContexts();
  viewsRouter().setRouter(nullptr);
  if (RootLocalization* localization = rootView_->localization()) localization->follow(nullptr);
  // Then what the start-up's steps made, each step's end in reverse of the order they ran.
  startup_.end();
}

}  // namespace meridale
