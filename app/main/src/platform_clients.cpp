/*
 * Builds the program's cloud and desktop clients in stages and wires them to each other. Later
 * objects borrow raw pointers or references to earlier ones, so the order inside each stage
 * matters, and so does the order of stages: makeCloud comes before makeGoogleSignIn, cloudNetwork
 * and tokenProvider, and makeReminderClients before reminderScheduler. The window, tray and
 * reminder stages keep what they already made when called again.
 */
#include "platform_clients.h"

#include <QPointer>
#include <QQuickWindow>

#include <box_store/box_store.h>
#include <firebase/firebase_auth.h>
#include <firebase/firebase_options.h>
#include <firebase/firebase_storage.h>
#include <firebase/session_store.h>
#include <firestore/firebase_firestore.h>
#include <frame/system_title.h>
#include <notifications/desktop_notifications.h>
#include <notifications/qml_permission_sheets.h>
#include <notifications/reminder_delivery.h>
#include <services/firestore_cloud_documents.h>
#include <services/timer_source.h>
#include <signin/tazel_google_provider.h>
#include <utils/wall_clock/app_lifecycle.h>
#include <window/app_window.h>
#include <window/platform_tray_helper.h>
#include <window/qt_screen_retriever.h>
#include <window/qt_system_tray.h>
#include <window/qt_window_manager.h>

namespace meridale {

// Defined here, where the client types are complete: the header only declares them, and a
// unique_ptr needs the full type to destroy its object.
PlatformClients::PlatformClients() = default;
PlatformClients::~PlatformClients() = default;

void PlatformClients::makeCloud(std::function<void(bool noAnswer)> keyringFailed,
                                std::function<void()> keyringBack, QString& opening) {
  const FirebaseOptions options = FirebaseOptions::fromBuildSettings();
  auto sessions = std::make_shared<KeychainSessionStore>("Meridale", "auth_session");
  sessions->setFailureListener(
      [told = std::move(keyringFailed)](KeychainSessionStore::Failure why) {
        // The listener's two cases become one flag: true for a keyring that did not answer, false
        // for any other failure.
        told(why == KeychainSessionStore::Failure::noAnswer);
      });
  sessions->setRecoveredListener(std::move(keyringBack));
  auth = std::make_unique<FirebaseAuth>(options, std::move(sessions));
  firestore = std::make_unique<FirebaseFirestore>(options, auth.get());
  // Out of sight, a cloud out of reach is tried seldom; shown again, at once.
  const auto followSight = [database = firestore.get()](AppLifecycleState state) {
    database->setOutOfSight(state == AppLifecycleState::hidden);
  };
  // The database is the connection's context object, so the connection ends with it and the raw
  // pointer in the lambda is not used afterwards.
  QObject::connect(&AppLifecycle::shared(), &AppLifecycle::stateChanged, firestore.get(),
                   followSight);
  // The signal reports changes only, so the state at this moment is applied by hand.
  followSight(AppLifecycle::shared().state());
  storage = std::make_unique<FirebaseStorage>(options, auth.get());
  // Cached documents and unacknowledged writes survive a restart.
  opening = QString::fromStdString(FirebaseFirestore::defaultStoreRoot().string());
  firestore->setPersistence(FirebaseFirestore::defaultStoreRoot());
  // Reached only when setPersistence returned; if it throws, the path stays in `opening` for the
  // failure view.
  opening.clear();
  documents = std::make_shared<FirestoreCloudDocuments>(firestore.get());
  session = std::make_shared<FirebaseAuthSession>(auth.get());
}

void PlatformClients::makeGoogleSignIn() {
  googleSignIn = std::make_unique<TazelGoogleProvider>(
      *auth, GoogleSignInSettings::fromBuildSettings(), TimerSource::qt());
}

void PlatformClients::makeWindow(QQuickWindow& window, std::function<Box*()> settings) {
  // The window manager stands for the whole group: once it exists, a later call does nothing and
  // its `settings` is dropped.
  if (windowManager) return;
  windowManager = std::make_unique<QtWindowManager>(window);
  screens = std::make_unique<QtScreenRetriever>();
  placement = std::make_unique<PlatformTrayHelper>(*screens);
  appWindow = std::make_unique<AppWindow>(*windowManager, *placement, std::move(settings));
  // The lambda's raw pointer holds because windowTitle is declared after windowManager and so is
  // destroyed before it.
  windowTitle = std::make_unique<WindowTitleChrome>(
      [manager = windowManager.get()](const QString& label) { manager->setTitle(label); });
}

void PlatformClients::makeTray() {
  if (!tray) tray = std::make_unique<QtSystemTray>();
}

QCoro::Task<void> PlatformClients::makeReminderClients() {
  if (!notifications) notifications = std::make_shared<FreedesktopNotifications>();
  // Set before the wait below, so a second call made during that wait returns at once, without
  // waiting for the right to be taken.
  if (reminderDelivery) co_return;
  reminderDelivery = std::make_unique<WindowReminderDelivery>();
  reminderAutostart = std::make_shared<ReminderAutostart>(ReminderAutostart::defaultDirectory(),
                                                          installedProgramPath());
  // Nothing of this object is touched once the wait is over.
  co_await reminderDelivery->take(std::chrono::seconds(5));
}

std::shared_ptr<LocalNotificationScheduler> PlatformClients::reminderScheduler(BoxStore& boxes) {
  return reminderDelivery->scheduler(boxes, {.notifications = notifications,
                                             .sheets = std::make_shared<QmlPermissionSheets>(),
                                             .raiseWindow =
                                                 [this] {
                                                   // Looked up at the click, not when the scheduler is
                                                   // made, so the window may come later. The lambda
                                                   // holds `this` and must not run once these clients
                                                   // are gone.
                                                   if (appWindow) appWindow->revealWindow();
                                                 },
                                             .autostart = reminderAutostart});
}

void PlatformClients::handOverReminders(BoxStore* boxes) {
  if (!reminderDelivery) return;
  // No store or no queue box counts as nothing queued; handOver is still called, then with false.
  Box* queue = boxes ? boxes->box(LocalNotificationScheduler::kQueueBox) : nullptr;
  reminderDelivery->handOver(queue && queue->size() > 0, installedProgramPath());
}

std::function<QCoro::Task<void>(bool enabled)> PlatformClients::cloudNetwork() const {
  // Captures the database as it is now, unguarded: call this after makeCloud, and do not use the
  // result once the clients are gone.
  return [database = firestore.get()](bool enabled) -> QCoro::Task<void> {
    if (enabled) {
      co_await database->enableNetwork();
    } else {
      co_await database->disableNetwork();
    }
  };
}

ServerApiClient::TokenProvider PlatformClients::tokenProvider() const {
  // A QPointer turns null when the sign-in object is destroyed, so a provider that outlives the
  // clients yields no token instead of reading freed memory.
  QPointer<FirebaseAuth> signIn(auth.get());
  return [signIn]() -> QCoro::Task<std::optional<std::string>> {
    if (!signIn || !signIn->currentUser()) co_return std::nullopt;
    // The capture belongs to the function object, not to the coroutine, so it is read only before
    // the wait; afterwards only the local token is used.
    const std::string token = co_await signIn->getIdToken();
    co_return token;
  };
}

}  // namespace meridale
