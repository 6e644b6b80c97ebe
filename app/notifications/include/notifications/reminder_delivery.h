#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

#include "notifications/local_notification_scheduler.h"

class QDBusServiceWatcher;

namespace meridale {

class Box;
class BoxStore;

// The program's argument that starts its background part instead of its window.
inline constexpr char kReminderAgentArgument[] = "--reminders";
// The session-bus name the window program owns while it runs.
inline constexpr char kWindowBusName[] = "dev.corvanel.meridale";
// The application's property that names the program file `meridale`, set by the program's own
// entry; absent in a test's process, which then starts no background part and writes no entry.
inline constexpr char kProgramPathProperty[] = "meridaleProgramPath";
QString installedProgramPath();

// The right to show the queued reminder notifications: one process at a time holds it, the window
// program while it runs, else the background part, so no notification is shown twice. An
// advisory lock on a file, released by the system when its process ends however it ends.
class ReminderDeliveryLock {
 public:
  explicit ReminderDeliveryLock(QString path = defaultPath());
  ~ReminderDeliveryLock();
  ReminderDeliveryLock(const ReminderDeliveryLock&) = delete;
  ReminderDeliveryLock& operator=(const ReminderDeliveryLock&) = delete;

  // The lock file in the user's data folder.
  static QString defaultPath();

  bool tryAcquire();
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  QString path_;
  int fd_ = -1;
};

// The XDG autostart entry that starts the background part at login. It exists only while
// reminders are queued.
class ReminderAutostart {
 public:
  // `program`: the program file to start (absolute path).
  ReminderAutostart(QString directory, QString program);

  // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
  static QString defaultDirectory();
  // The entry's text for `program`; its path quoted as the desktop-entry rules ask.
  static QString desktopEntry(const QString& program);

  QString path() const;
  // Writes the entry when reminders are queued, removes it when none are; failures are logged.
  void update(bool queued);

 private:
  QString directory_;
  QString program_;
};

// The background part of the program: while the window program is not running it shows the
// queued reminder notifications on time through the desktop's notification service. A click on
// one starts the window program, which opens that reminder's details. It ends when nothing is left
// to show and none of its notifications is still open (at most `openWait` after the last one was
// shown), or when the window program starts (which takes the delivery over).
class ReminderAgent final : public QObject {
  Q_OBJECT

 public:
  struct Options {
    Box* queue = nullptr;   // the box LocalNotificationScheduler::kQueueBox
    Box* launch = nullptr;  // the box LocalNotificationScheduler::kLaunchBox
    std::shared_ptr<DesktopNotifications> notifications;
    std::shared_ptr<WakeTimer> timer;
    const Clock* clock = &Clock::system();
    QString lockPath = ReminderDeliveryLock::defaultPath();
    std::shared_ptr<ReminderAutostart> autostart;
    // Whether the window program runs now.
    std::function<bool()> windowRunning;
    // Starts the window program (a click on a notification); none: a click does nothing.
    std::function<void()> startWindow;
    std::chrono::milliseconds openWait{std::chrono::minutes(10)};
    // The notifications' texts in the user's language; none: the system's language.
    std::function<AppLocalizations()> texts;
  };

  explicit ReminderAgent(Options options, QObject* parent = nullptr);
  ~ReminderAgent() override;

  // Takes the delivery over, waiting up to `lockWait` for a window program that is ending to
  // let it go. False (and nothing started) when the window program runs, the lock stays taken or
  // nothing is queued.
  QCoro::Task<bool> start(std::chrono::milliseconds lockWait);
  // The window program started: the delivery goes back to it.
  void windowStarted();

 signals:
  // Nothing left to show, or the window program took over: the process can end.
  void finished();

 private:
  void onQueueChanged(bool queued);
  void finishWhenClosed();
  void finish();

  Options options_;
  QTimer* closedWatch_ = nullptr;
  std::chrono::steady_clock::time_point emptySince_;
  ReminderDeliveryLock lock_;
  std::shared_ptr<LocalNotificationScheduler> scheduler_;
  cloud::CloudSubscription taps_;
  bool finished_ = false;
};

// The window program's side of the delivery: it takes the delivery over from a background part
// that runs, and at its end hands it back to a new one when reminders are still queued.
class WindowReminderDelivery {
 public:
  explicit WindowReminderDelivery(QString lockPath = ReminderDeliveryLock::defaultPath(),
                                  QDBusConnection bus = QDBusConnection::sessionBus());
  ~WindowReminderDelivery();

  // Owns the window's bus name (a running background part ends when it sees it) and takes the
  // lock, waiting up to `wait`. False when the lock could not be had.
  QCoro::Task<bool> take(std::chrono::milliseconds wait);
  bool held() const { return lock_.held(); }
  // At the program's end: when reminders are queued, lets the name and the lock go and starts
  // `program` with kReminderAgentArgument in a process of its own.
  void handOver(bool queued, const QString& program);

  // What the window program's scheduler is made of beside its box store.
  struct Scheduling {
    std::shared_ptr<DesktopNotifications> notifications;
    // The explanations shown before the right to notify is asked for, or after it was refused.
    std::shared_ptr<PermissionSheets> sheets;
    // Brings the window up after a click on one of its notifications.
    std::function<void()> raiseWindow;
    // Written while reminders are queued, removed when none are.
    std::shared_ptr<ReminderAutostart> autostart;
  };
  // The window program's scheduler over the queue and launch boxes of `boxes`, on a wall-clock
  // timer, in the language of the box "settings"; it shows the queue only while this delivery
  // holds the right to.
  std::shared_ptr<LocalNotificationScheduler> scheduler(BoxStore& boxes,
                                                        Scheduling scheduling) const;

 private:
  ReminderDeliveryLock lock_;
  QDBusConnection bus_;
  bool named_ = false;
};

// The entry of the background part, on the program's Qt application: exit code 0 in every
// orderly case.
int runReminderAgent(const QString& boxStorePath);

}  // namespace meridale
