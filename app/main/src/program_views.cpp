// What the views read of the program: the view scope's services, area by area, and the
// contexts the pages and the shell follow. Provided by the start-up steps and the first start;
// withdrawn by the program's end.
#include <QDesktopServices>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

#include <account/demo_tour.h>
#include <changelog/changelog_store.h>
#include <firebase/firebase_auth.h>
#include <firebase/firebase_storage.h>
#include <firestore/firebase_firestore.h>
#include <home/home_view_services.h>
#include <l10n/locale_controller.h>
#include <onboarding/app_onboarding_store.h>
#include <onboarding/onboarding_context.h>
#include <onboarding_store/onboarding_manager.h>
#include <places/location_manager.h>
#include <popovers/sign_post_view_services.h>
#include <reminders/reminders_service.h>
#include <reminders_ui/reminder_sheet_views.h>
#include <reminders_ui/reminders_view_services.h>
#include <search/place_search.h>
#include <search/search_view_services.h>
#include <services/app_manager.h>
#include <services/app_manager_object.h>
#include <services/detached_task.h>
#include <services_system/haptics.h>
#include <services_system/home_widget_service.h>
#include <services_system/sfx_service.h>
#include <services_system/stat_service.h>
#include <settings/settings_context.h>
#include <settings/theme_mode.h>
#include <share/share_view_services.h>
#include <shell/startup_trace.h>
#include <shell/views_router.h>
#include <signin/sign_in_services.h>
#include <signin/tazel_google_provider.h>
#include <themes/theme_object.h>
#include <updates/update_service.h>
#include <updates/update_startup.h>
#include <upload/cloud_storage_service.h>
#include <views/time_controls.h>
#include <views/time_view_services.h>
#include <window/app_window.h>
#include <window/qt_window_manager.h>
#include <window/system_manager.h>

#include "app_shell.h"
#include "frame/frame_context.h"
#include "frame/system_title.h"
#include "main/program.h"
#include "platform_clients.h"
#include "qml_module/app_qml_module.h"
#include "root_view.h"
#include "self_test.h"

namespace meridale {

namespace {

// In the box "general", which a sign-out keeps: the tray step was answered on this desktop.
constexpr char kTrayStepAnsweredKey[] = "system_tray_step_answered";

}  // namespace

// ---------------------------------------------------------------- the view scope

void Program::provideViewServices(Box& settings) {
  // Sliders read their preferences (steps, snapping, tick volume) from the box "settings";
  // cards, their clocks, the date-time picker and the location search read theirs (24-hour
  // clock, the zero difference, the digits) too.
  views_.provide(TimeViewServices{
      .settings = &settings,
      .sliderFeedback = {.stepHaptic = [] { feedback(HapticFeedbackType::slide); },
                         .resetHaptic = [] { feedback(HapticFeedbackType::click); },
                         .tick = [](double volume) { SfxService::instance().playTick(volume); }},
      // Previews and details pages follow the zone of whichever user is signed in at the time.
      .userLocation = [this]() -> ZoneLocationPtr {
        // Looked up at each call because a sign-out replaces the store. Between the registry's
        // reset and the next start there is none, and the answer is a null zone.
        auto store = currentStore();
        return store ? TimeControls::focalLocationOf(store->user()) : nullptr;
      }});
  // Location searches (set-up, add, the time-zone page) find places, by name and by coordinates,
  // through the place search of the server configuration in force.
  views_.provide(
      SearchViewServices{.placeSearch = std::make_shared<CurrentLocationManagerPlaceSearch>(
                             [this] { return registry_.find<LocationManager>(); }),
                         .settings = &settings});
  // A home visit mirrors whichever user is signed in when it starts.
  views_.provide(HomeViewServices{
      .source = [this, box = &settings] { return HomeStoreSource::of(currentStore(), box); },
      .checkAppVersion =
          [this] {
            // Before the update service is registered, the check is simply skipped.
            if (auto updates = registry_.find<UpdateService>()) updates->checkAppVersion();
          }});
  // Tutorial signs record what the user has seen through the registered manager.
  views_.provide(SignPostViewServices{.records = [this]() -> std::shared_ptr<SignPostRecords> {
    // Null until the onboarding manager is registered, so a sign asking earlier gets no records.
    auto manager = registry_.find<OnboardingManager>();
    return manager ? std::make_shared<OnboardingSignRecords>(manager) : nullptr;
  }});
  // The cloud's clients are made by then: uploads go to its file storage, the release notes come
  // from its documents, the sign-in pages use its sign-in and Google's.
  views_.provide(UploadViewServices{.storage = [this] { return clients_->storage.get(); }});
  // The database client is read here, once, while the accessors around this one ask for theirs at
  // each call. It has to be made before this runs.
  views_.provide(
      ChangelogViewServices{std::make_shared<FirestoreChangelogStore>(clients_->firestore.get())});
  // Asked at each call: after withdrawSignInProviders() has reset Google's client, the pages get
  // null instead of a freed pointer.
  views_.provide(
      SignInViewServices{.auth = [this] { return clients_->auth.get(); },
                         .googleProvider = [this] { return clients_->googleSignIn.get(); }});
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

// createRemindersService() calls this before the service's init() and before it is registered, so
// the views can hold a service that is still being initialised.
void Program::provideReminderViewServices(
    const std::shared_ptr<RemindersService>& service,
    const std::shared_ptr<LocalNotificationScheduler>& scheduler) {
  // The reminder views reach this user's service, once it exists.
  views_.provide(RemindersViewServices{
      .service = service, .scheduler = scheduler, .settings = settings(), .signedIn = [] {
        // An empty uid counts as signed out. It is read from the views' own store object, not from
        // the registry.
        return !AppManagerObject::instance()->uid().isEmpty();
      }});
  // The home page's "Set Reminder" opens the reminder sheet.
  views_.provide(reminderSheetViews().setReminderHooks());
}

// ---------------------------------------------------------------- the pages' contexts

void Program::installSettingsServices() {
  // startApp() calls this once, after it has made localeController_, and reinitialize() does not
  // repeat it. That is why the callbacks below look up the store and the services in the registry
  // at each use: a pointer kept here would belong to the first start only.
  SettingsContext* context = SettingsContext::instance();
  // The saved theme mode (none: dark), in its own preferences file: a sign-out clears the
  // storage's but keeps the theme.
  if (!themeMode_) {
    themeMode_ = ThemeModeStore::openForProgram([](const QString& file, const QString& copy) {
      AppShell::instance()->noteMovedAside(file, copy);
    });
    themeMode_->setRebuildThemes([this] { ThemeObject::of(&engine_)->reload(settings()); });
    // Connected inside this block, together with the making of the store, so running the function
    // again would not add a second connection.
    connect(themeMode_.get(), &ThemeModeStore::darkInEffectChanged, this,
            [this] { ThemeObject::of(&engine_)->setDark(themeMode_->darkInEffect()); });
  }
  // The connection above tells of changes only, so the value in effect now is applied by hand.
  ThemeObject::of(&engine_)->setDark(themeMode_->darkInEffect());
  // The context gets bare pointers to objects the program owns; withdrawViewContexts() sets both
  // back to null at the end.
  context->setThemeModeStore(themeMode_.get());
  context->setLocaleController(localeController_.get());

  SettingsContext::Services services;
  services.pendingCloudWrites = [this] {
    FirebaseFirestore* firestore = clients_->firestore.get();
    // With the client already closed there is no queue to ask, and the count is 0.
    return firestore ? static_cast<int>(firestore->pendingWriteCount()) : 0;
  };
  services.signOut = [this](bool anonymous) -> QCoro::Task<void> {
    QPointer<Program> self(this);
    SignOut::Request request;
    request.clearPreferences = true;
    // "Mounted" here means that the program still exists; the settings page itself may have been
    // left.
    request.viewMounted = [self] { return !self.isNull(); };
    // Only an anonymous sign-out deletes the account too. For other users onDeleteAccount stays
    // unset.
    if (anonymous) {
      request.onDeleteAccount = [self]() -> QCoro::Task<void> {
        FirebaseAuth* auth = self ? self->clients_->auth.get() : nullptr;
        if (auth && auth->currentUser()) co_await auth->deleteUser();
        // Fetched again because the program or its client may have gone while deleteUser() was
        // awaited. If deleteUser() throws, this line and the sign-out after it are not reached.
        auth = self ? self->clients_->auth.get() : nullptr;
        if (auth) co_await auth->signOut();
      };
    }
    const SignOut::Outcome outcome = co_await signOutFromView(std::move(request));
    // The page tells the user: nothing was signed out or reset.
    if (outcome == SignOut::Outcome::failed) throw std::runtime_error("The sign-out failed.");
  };
  services.toggleSystemTray = [this](bool show) -> QCoro::Task<void> {
    // Held in a local so that the manager outlives the await. With none registered the toggle does
    // nothing.
    auto manager = registry_.find<SystemManager>();
    if (manager) co_await manager->toggleSystemTrayMode(show);
  };
  services.setAlwaysOnTop = [this](bool onTop) {
    if (clients_->windowManager) clients_->windowManager->setAlwaysOnTop(onTop);
  };
  services.playTick = [](double volume) { SfxService::instance().playTick(volume); };
  services.slideHaptic = [] { feedback(HapticFeedbackType::slide); };
  services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  services.logScreenView = [](std::string screenClass, std::string screenName) {
    // The strings go in as parameters, not as captures. Parameters live in the coroutine's frame
    // until it ends, while captures would go with the lambda, a temporary that is destroyed as
    // soon as this statement is over.
    detachTask(std::weak_ptr<int>(), "screen view",
               [](std::string c, std::string n) -> QCoro::Task<void> {
                 co_await StatService::logScreenView(std::move(c), std::move(n));
               }(std::move(screenClass), std::move(screenName)));
  };
  services.logEvent = [](std::string name, bool value) {
    // The name is copied into the coroutine, not moved: the same call also passes it as the task's
    // label, and the order in which arguments are evaluated is not fixed, so a move could leave
    // the label empty.
    detachTask(std::weak_ptr<int>(), name, [](std::string n, bool v) -> QCoro::Task<void> {
      // Two names are passed on, and any other ends here without being logged. The value matters
      // to the tray event only: ("system_tray_toggle", true) logs true, while "timezone_changed"
      // drops it.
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

// Makes one AppOnboardingStore and shares it: the context's getter returns it and the demo page
// logs through it. Those captures are what keeps it alive after this function. Like the settings'
// services, the callbacks ask the registry at each use.
void Program::installOnboardingServices() {
  AppOnboardingStore::Parts parts;
  parts.store = [this] { return currentStore(); };
  parts.auth = [this] { return clients_->auth.get(); };
  parts.releaseAuthSession = [this]() -> QCoro::Task<void> {
    QPointer<Program> self(this);
    std::optional<std::string> uid;
    // Read while the user is still signed in, because the push reset needs to know whose
    // registration it is; after cloudSignOut() the auth client has no user to name. This path ends
    // the auth session only and does not run the steps of SignOut.
    if (clients_->auth && clients_->auth->currentUser()) uid = clients_->auth->currentUser()->uid;
    co_await resetNotifications(uid);
    // The program may have ended during the await above, so it is checked before its members are
    // used again.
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
    auto manager = registry_.find<LocationManager>();
    // Without a manager there is nothing to fetch from, which the page sees as a fetch that did
    // not succeed.
    if (!manager) co_return false;
    co_return co_await manager->fetchConfigsOnce();
  };
  services.trayMode = [this] {
    // With no box open the tray mode reads as off, the same default as for a missing key.
    Box* box = settings();
    return box && box->getBool("show_in_system_tray", false);
  };
  services.toggleSystemTray = [this](bool show) -> QCoro::Task<void> {
    auto manager = registry_.find<SystemManager>();
    if (manager) co_await manager->toggleSystemTrayMode(show);
  };
  services.trayStepAnswered = [this] { return general().getBool(kTrayStepAnsweredKey, false); };
  services.markTrayStepAnswered = [this] { general().put(kTrayStepAnsweredKey, true); };
  services.auth = [this] { return clients_->auth.get(); };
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
    auto manager = registry_.find<OnboardingManager>();
    // A ready future when there is no manager, so that the demo does not wait for signs nobody
    // will initialise.
    return manager ? manager->initialized() : QtFuture::makeReadyFuture();
  };
  demo.markSignAsShown = [this](const std::string& id) {
    if (auto manager = registry_.find<OnboardingManager>()) manager->markSignAsShown(id);
  };
  demo.logScreenView = [store](const std::string& screenClass, const std::string& screenName) {
    store->logScreenView(screenClass, screenName);
  };
  demo.logEvent = [store](const std::string& name) { store->logEvent(name); };
  views_.provide(DemoViewServices{std::move(demo)});
  if (auto places = registry_.find<LocationManager>()) {
    // Qt can recognise a repeated connection only when the slot is a member function, so
    // UniqueConnection would not work with a lambda here. It keeps one change from notifying the
    // context twice if this runs again for the same manager.
    connect(places.get(), &LocationManager::changed, context,
            &OnboardingContext::notifyServerConfigsChanged, Qt::UniqueConnection);
  }
}

// Ties the shell to the services of the current start; startApp() calls it first and
// reinitialize() after each later one. What is listened to here hangs on serviceContext_, so
// deleting that object drops the previous start's connections together. A connection added here
// must use it as its context too: AppManagerObject is one instance for the whole process, and
// after one sign-out its signal would otherwise reach the shell twice.
void Program::followShellState() {
  delete serviceContext_;
  serviceContext_ = new QObject(this);
  AppShell* shell = AppShell::instance();
  Box* box = settings();
  AppWindow* window = clients_->appWindow.get();
  shell->useLanguageOf(box);
  shell->setTitleBarHeight(window ? window->windowToolbarHeight() : 0);
  if (box) {
    // Set once from the stored value, then followed: the listener is called for later changes, and
    // only for this key.
    shell->setTrayMode(box->getBool("show_in_system_tray", false));
    box->listen(serviceContext_,
                [shell, box](const QString&) {
                  shell->setTrayMode(box->getBool("show_in_system_tray", false));
                },
                {QStringLiteral("show_in_system_tray")});
    widgetRefresh_->follow(*box, serviceContext_);
  }
  if (auto updates = registry_.find<UpdateService>()) {
    // The version may have been judged before this connection exists, so the current value is
    // taken first and the signal covers the rest.
    shell->setUnsupportedVersion(updates->unsupportedVersion());
    connect(updates.get(), &UpdateService::unsupportedVersionStream, serviceContext_,
            [shell](bool value) { shell->setUnsupportedVersion(value); });
  }
  if (auto store = currentStore()) {
    // The views' `AppManager` follows the store of this start.
    storeObject_ = AppManagerObject::instance();
    // Before the flag is read on the next line, so that the shell gets the state of this start's
    // store and not of the one before.
    storeObject_->setStore(store);
    shell->setSessionRestoreFailed(storeObject_->sessionRestoreFailed());
    connect(
        storeObject_, &AppManagerObject::sessionRestoreFailedChanged, serviceContext_,
        [this, shell] { shell->setSessionRestoreFailed(storeObject_->sessionRestoreFailed()); });
  }
  AppShell::Actions actions;
  actions.startDragging = [this] {
    if (clients_->windowManager) clients_->windowManager->startDragging();
  };
  actions.goToUpdateSource = [this] {
    if (auto updates = registry_.find<UpdateService>()) updates->startGoToUpdateSource();
  };
  actions.exitNow = [this] { orderlyExit(0); };
  // The same commands that createSystemManager() gives the tray.
  const UpdateCommands updates = updateCommandsIn(registry_);
  actions.checkForUpdates = updates.checkForUpdates;
  actions.showWhatsNew = updates.showWhatsNew;
  actions.dismissSessionRestoreNotice = [this] {
    if (auto store = currentStore()) store->dismissSessionRestoreNotice();
  };
  shell->setActions(std::move(actions));
  // Last, because it uses the serviceContext_ and the storeObject_ set above.
  followFrameState();
}

// Gives the frame its own copy of what the shell follows. The window manager and the title chrome
// are bare pointers to the program's clients, which withdrawViewContexts() takes back before the
// clients go.
void Program::followFrameState() {
  FrameContext* frame = FrameContext::instance();
  frame->setSettings(settings());
  frame->setWindowToolbarHeight(clients_->appWindow ? clients_->appWindow->windowToolbarHeight()
                                                    : 0);
  frame->setWindowManager(clients_->windowManager.get());
  frame->setSystemChrome(clients_->windowTitle.get());
  viewsRouter().setTitleSink([](const std::optional<std::string>& title) {
    // No title and an empty title stay apart: nullopt is passed on as nullopt, an empty string as
    // an empty title.
    setSystemTitle(title ? std::optional<QString>(QString::fromStdString(*title)) : std::nullopt);
  });
  // Without a store object this sets false, which also clears a notice left by the start before.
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

void Program::releaseStoreObject() {
  // The store goes first, while storeObject_ is still set. The handlers of
  // sessionRestoreFailedChanged read storeObject_, so if dropping the store raises that signal
  // they must still find the object; in the other order they would go through null. After a
  // sign-out's resetRegistry() those connections are still in place.
  if (storeObject_) storeObject_->setStore(nullptr);
  storeObject_ = nullptr;
}

// These contexts are single instances that do not belong to the program, and the services they
// hold capture `this`. shutdown() therefore empties them before startup_.end() takes apart the
// clients and services behind them.
void Program::withdrawViewContexts() {
  OnboardingContext::instance()->setServices({});
  SettingsContext::instance()->setServices({});
  SettingsContext::instance()->setThemeModeStore(nullptr);
  SettingsContext::instance()->setLocaleController(nullptr);
  FrameContext::instance()->setWindowManager(nullptr);
  FrameContext::instance()->setSystemChrome(nullptr);
}

// ---------------------------------------------------------------- once running

void Program::tellStartNotices() {
  // Told once: a later start finds the fresh files sound, and has nothing to tell.
  if (clients_->firestore) {
    // Each path is where a damaged store was put aside; the notice names it next to the folder the
    // program uses.
    for (const std::filesystem::path& aside : clients_->firestore->takeDamagedStores()) {
      AppShell::instance()->noteMovedAside(
          QString::fromStdString(FirebaseFirestore::defaultStoreRoot().string()),
          QString::fromStdString(aside.string()));
    }
  }
  // After the loop, so that the files noted there, and a theme file noted by
  // installSettingsServices(), are in when the notices are told.
  AppShell::instance()->tellStartNotices(settings());
}

void Program::runSelfTest(const std::vector<ShellDefinition>& routes) {
  // Queued with a zero timer, so startApp() returns to the event loop before the views are made
  // and the program ends. The routes are captured by copy because the reference is good only for
  // this call.
  QTimer::singleShot(0, this, [this, routes] {
    const SelfTestReport report = makeEveryView(engine_, *rootView_->item(), routes);
    std::fputs((report.summary() + u'\n').toUtf8().constData(), stdout);
    // Output to a pipe or a file is buffered, so it is flushed before the exit begins. The exit
    // code carries the result as well: 0 when the report passed, 1 when not.
    std::fflush(stdout);
    orderlyExit(report.passed() ? 0 : 1);
  });
}

void Program::openLaunchTapAfterFirstFrame(const std::string& firstRoute) {
  // The handler has to disconnect itself, but its connection is known only after connect() has
  // returned. The shared holder is captured empty and filled by the assignment, before a frame can
  // call the handler. Without the disconnect everything below would run again for each frame.
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = connect(window_, &QQuickWindow::frameSwapped, this, [this, once, firstRoute] {
    disconnect(*once);
    traceStartup("first frame " + firstRoute);
    rootView_->dropTypes();
    auto reminders = registry_.find<RemindersService>();
    // Reminders may not have been registered in this start; then there is no tap to open.
    if (!reminders) return;
    detachTask(std::weak_ptr<RemindersService>(reminders), "launch tap",
               [](std::shared_ptr<RemindersService> service) -> QCoro::Task<void> {
                 // Checked first, then presented, so a tap found by the check can be shown at
                 // once. The service comes in as a parameter, which keeps it alive in the
                 // coroutine's frame through the await.
                 co_await service->checkLaunchTap();
                 service->presentPendingTap();
               }(reminders));
  });
}

}  // namespace meridale
