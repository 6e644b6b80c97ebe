#pragma once

#include <QPointer>
#include <QQuickItem>

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <core/model/reminder.h>
#include <l10n/app_localizations.h>
#include <records/clock.h>
#include <services/cloud_documents.h>
#include <tazel_logger/tazel_logger_mixin.h>

#include "notifications/desktop_notifications.h"
#include "notifications/permissions.h"
#include "notifications/wake_timer.h"

namespace meridale {

class Box;

// One notification waiting in the queue for its time.
struct ScheduledNotification {
  int notificationId = 0;
  std::int64_t fireAtMs = 0;
  std::string title;
  std::optional<std::string> body;
  // encodePayload of the reminder.
  std::string payload;

  Json toJson() const;
  // Throws on a malformed entry.
  static ScheduledNotification fromJson(const Json& json);
  friend bool operator==(const ScheduledNotification&, const ScheduledNotification&) = default;
};

// Turns reminders into desktop notifications at their fire time. The desktop's notification
// service shows a notification only when asked, so the schedule is ours: a queue in the box
// store (it survives restarts) and one wall-clock timer aimed at the soonest entry, aimed again
// after each wake, clock change or resume. A notification whose time passed while nothing could
// show it (the program closed, the machine asleep) is shown once as soon as one can, however
// late, saying when it was due. A click on a shown notification raises the window and comes back as
// the reminder on the tap listeners. UI thread only; made with std::make_shared.
class LocalNotificationScheduler : public TazelLoggerMixin<LocalNotificationScheduler>,
                                   public std::enable_shared_from_this<LocalNotificationScheduler> {
 public:
  static constexpr const char* kQueueBox = "notifications";
  // The reminder whose click on the background part's notification started the window program.
  static constexpr const char* kLaunchBox = "notification_launch";
  // A click older than this started no program that is starting now.
  static constexpr std::chrono::milliseconds kLaunchFreshness = std::chrono::minutes(2);
  // Shown later than this after its time, a notification says it is late.
  static constexpr std::chrono::milliseconds kDefaultLateAfter = std::chrono::minutes(1);
  // The fixed texts of the permission sheets.
  static const char* const kDeniedText;
  static const char* const kPermanentlyDeniedText;

  struct Dependencies {
    std::shared_ptr<DesktopNotifications> notifications;
    std::shared_ptr<PermissionUtils> permissions;
    Box* queue = nullptr;   // the box kQueueBox
    Box* launch = nullptr;  // the box kLaunchBox; none: no click starts or started a program
    std::shared_ptr<WakeTimer> timer;
    const Clock* clock = &Clock::system();
    std::chrono::milliseconds lateAfter = kDefaultLateAfter;
    // The texts of the notifications, in the user's language now; none: the system's language.
    std::function<AppLocalizations()> texts;
    // Brings the program's window up after a click on one of its notifications.
    std::function<void()> raiseWindow;
    // Told after every change of the queue (and once at start) whether anything is queued.
    std::function<void(bool queued)> onQueueChanged;
    // False while another process has the right to show the queue's notifications: this one
    // only writes the queue.
    bool deliver = true;
  };
  using TapListener = std::function<void(const Reminder&)>;

  explicit LocalNotificationScheduler(Dependencies dependencies);
  ~LocalNotificationScheduler();
  LocalNotificationScheduler(const LocalNotificationScheduler&) = delete;
  LocalNotificationScheduler& operator=(const LocalNotificationScheduler&) = delete;

  // Connects to the notification service once; throws NotificationError (and stays
  // uninitialised, so the next operation tries again). Then shows what fell due meanwhile.
  QCoro::Task<void> init();
  bool isInitialised() const { return initialised_; }
  // Queues the reminder's notification for its fire time, replacing one of the same id; nothing
  // for a fire time not after now. Throws when the queue cannot be written.
  QCoro::Task<void> schedule(Reminder reminder);
  // Takes the reminder's notification out of the queue; failures are logged.
  QCoro::Task<void> cancel(std::string reminderId);
  // Takes a queued entry out by its notification id (one whose payload names no reminder).
  QCoro::Task<void> cancelNotification(int notificationId);
  // Empties the queue (sign-out): no previous account's reminder fires.
  QCoro::Task<void> cancelAll();
  // The queued notifications with their payloads, soonest first.
  QCoro::Task<std::vector<ScheduledNotification>> pending();
  QCoro::Task<std::set<std::string>> pendingReminderIds();
  // The background part, before a click starts the window program: the reminder is left for
  // that program's takeLaunchReminder. Failures are logged.
  void leaveLaunchReminder(const Reminder& reminder);
  // The reminder a click on the background part's notification left for this start, when it was
  // clicked at most kLaunchFreshness ago; taken once.
  QCoro::Task<std::optional<Reminder>> takeLaunchReminder();
  // Taps while listened to; the subscription ends them.
  cloud::CloudSubscription listenTaps(TapListener listener);

  bool hasPermissionNow();
  QCoro::Task<bool> hasPermission();
  QCoro::Task<bool> ensurePermission(QPointer<QQuickItem> context);

  static int notificationIdFor(const std::string& reminderId);
  static std::string encodePayload(const Reminder& reminder);
  static std::optional<Reminder> decodePayload(const std::optional<std::string>& payload);

  // Shows every queued notification that is due and aims the timer at the next one.
  QCoro::Task<void> deliverDue();
  // Shown notifications still on the screen (neither clicked away nor closed).
  std::size_t openNotifications() const { return shown_.size(); }

 private:
  QCoro::Task<void> deliverPass();
  void onActivated(quint32 id);
  // The user clicked our notification of `payload`.
  void tapped(quint32 id, std::string payload);
  std::vector<ScheduledNotification> readQueue();
  void aim();
  QCoro::Task<void> showEntry(ScheduledNotification entry, bool late);
  AppLocalizations texts() const;

  Dependencies deps_;
  bool initialised_ = false;
  bool delivering_ = false;
  bool deliverAgain_ = false;
  // Shown notifications by the service's id: their payloads, for clicks.
  std::map<quint32, std::string> shown_;
  // Closes heard before the service's answer to the show: the service tells every client of
  // every close, so only the latest few are kept.
  std::set<quint32> closedBeforeShown_;
  // Clicks heard before the service's answer to the show, kept likewise.
  std::set<quint32> activatedBeforeShown_;
  struct TapEntry {
    TapListener listener;
    bool active = true;
  };
  std::vector<std::shared_ptr<TapEntry>> taps_;
};

}  // namespace meridale
