#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

#include <core/services/server_api_client.h>

class QQuickWindow;

namespace meridale {

class AppWindow;
class AuthSession;
class Box;
class BoxStore;
class FirebaseAuth;
class FirebaseFirestore;
class FirebaseStorage;
class FreedesktopNotifications;
class LocalNotificationScheduler;
class PlatformTrayHelper;
class QtScreenRetriever;
class QtSystemTray;
class QtWindowManager;
class SystemChrome;
class ReminderAutostart;
class TazelGoogleProvider;
class WindowReminderDelivery;
namespace cloud {
class CloudDocuments;
}

// The clients of the platform the program talks to, declared in the order the start-up makes
// them, so that they end in reverse: the desktop's first, the cloud's last. Each is made once
// per process; a sign-out keeps them.
struct PlatformClients {
  PlatformClients();
  ~PlatformClients();
  PlatformClients(const PlatformClients&) = delete;
  PlatformClients& operator=(const PlatformClients&) = delete;

  // ---- The cloud (made by the first start, before anything is read).
  // The sign-in, its session kept in the keyring.
  std::unique_ptr<FirebaseAuth> auth;
  // The document database, its cache and queue of writes on disk.
  std::unique_ptr<FirebaseFirestore> firestore;
  std::unique_ptr<FirebaseStorage> storage;
  // The services' view of the two above.
  std::shared_ptr<cloud::CloudDocuments> documents;
  std::shared_ptr<AuthSession> session;
  // Google's sign-in through the system browser.
  std::unique_ptr<TazelGoogleProvider> googleSignIn;

  // ---- The desktop.
  std::unique_ptr<QtWindowManager> windowManager;
  std::unique_ptr<QtScreenRetriever> screens;
  // Where the window goes next to the tray icon.
  std::unique_ptr<PlatformTrayHelper> placement;
  std::unique_ptr<AppWindow> appWindow;
  // Where the page titles go: the window's title, which the task bar and the switcher show.
  std::unique_ptr<SystemChrome> windowTitle;
  std::unique_ptr<QtSystemTray> tray;
  std::shared_ptr<FreedesktopNotifications> notifications;
  // The right to show queued reminders, taken from the background part and handed back at exit,
  // and the login entry that starts that part while reminders are queued.
  std::unique_ptr<WindowReminderDelivery> reminderDelivery;
  std::shared_ptr<ReminderAutostart> reminderAutostart;

  // The cloud's clients for the build's project. A keyring that fails is told to
  // `keyringFailed` (true: it did not answer); the sign-in goes on without it, and
  // `keyringBack` hears when the keyring answers after all and keeps the sign-in again.
  // `opening` names the store being opened while it is opened, for the failure view.
  void makeCloud(std::function<void(bool noAnswer)> keyringFailed,
                 std::function<void()> keyringBack, QString& opening);
  void makeGoogleSignIn();
  // The window's managers and its title over `window`, once: the failure view may have made
  // them first.
  void makeWindow(QQuickWindow& window, std::function<Box*()> settings);
  void makeTray();
  // The notifications' client and, once per process, the right to show the queued reminders
  // (taken from a background part that shows them, waiting a few seconds for it to let go) with
  // the login entry that starts that part while reminders are queued. The clients may be gone
  // when it resumes.
  QCoro::Task<void> makeReminderClients();
  // The window program's scheduler of the reminders queued in `boxes`: through the
  // notifications' client, asking for the permission in a sheet, bringing the window up after a
  // click, with the login entry while reminders are queued. After makeReminderClients.
  std::shared_ptr<LocalNotificationScheduler> reminderScheduler(BoxStore& boxes);
  // At the program's end: the right to show them goes to a background part started now when
  // reminders are queued in `boxes`.
  void handOverReminders(BoxStore* boxes);

  // Switches the document database's network access (the server configuration's "offline").
  std::function<QCoro::Task<void>(bool enabled)> cloudNetwork() const;

  // The signed-in user's token for the server's API; none while nobody is signed in.
  ServerApiClient::TokenProvider tokenProvider() const;
};

}  // namespace meridale
