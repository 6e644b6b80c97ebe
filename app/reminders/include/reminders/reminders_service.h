#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/model/reminder.h>
#include <core/services/server_api_client.h>
#include <core/time/local_date_time.h>
#include <core/time/time_zone_location.h>
#include <notifications/local_notification_scheduler.h>
#include <records/clock.h>
#include <services/auth_session.h>
#include <services/cloud_documents.h>
#include <services/timer_source.h>
#include <tazel_logger/tazel_logger_mixin.h>
#include <tazel_storage/json_storage_container.h>

namespace meridale {

class Box;

// An instant and the place whose clock it was picked on.
struct ZonedTime {
  TimePoint instant;
  std::shared_ptr<const TimeZoneLocation> location;
};

// The signed-in user's reminders: a list sorted by fire time, mirrored in the local container
// "reminders", following the user's documents of the cloud collection "reminders", and kept in
// step with the local notifications. It follows whoever is signed in: at every change of user
// the old user's list, cache and queued notifications go and the new user's documents are
// followed. The start-up calls init (after the central store) and sign-out calls clearAll;
// neither fails because of the notification layer. UI thread only; made with std::make_shared.
class RemindersService : public TazelLoggerMixin<RemindersService>,
                         public std::enable_shared_from_this<RemindersService> {
 public:
  static constexpr const char* kCollection = "reminders";
  static constexpr const char* kContainer = "reminders";
  // At most this many notifications are queued by one reconcile, the soonest ones.
  static constexpr std::size_t kMaxScheduled = 60;
  // How long creating a reminder waits for the cloud's answer before counting it as saved.
  static constexpr std::chrono::milliseconds kCreateWait{10000};
  // The product server's calls give up after this.
  static constexpr std::chrono::milliseconds kServerTimeout{10000};

  struct Dependencies {
    std::shared_ptr<cloud::CloudDocuments> db;
    std::shared_ptr<AuthSession> auth;
    std::shared_ptr<LocalNotificationScheduler> scheduler;
    std::shared_ptr<TimerSource> timers;  // Qt's timers when none
    const Clock* clock = &Clock::system();
    Box* settings = nullptr;  // the box "settings"
    // The signed-in user's ID token for the product server.
    ServerApiClient::TokenProvider tokenProvider;
    QString serverBaseUrl;  // empty: the build's
    // Opens the reminder's details sheet; false while no view can show it (the tap waits).
    std::function<bool(const Reminder&)> presentDetails;
    // Tells the user that the cloud refused a new reminder, which is gone again.
    std::function<void(const Reminder&)> onRefused;
    std::chrono::milliseconds createWait = kCreateWait;
    std::chrono::milliseconds serverTimeout = kServerTimeout;
    // Reconciles whenever the application becomes active again.
    bool reconcileOnResume = true;
  };

  explicit RemindersService(Dependencies dependencies);
  ~RemindersService();
  RemindersService(const RemindersService&) = delete;
  RemindersService& operator=(const RemindersService&) = delete;

  // Loads the cache, follows the cloud and taps, and reconciles; failures are logged.
  QCoro::Task<void> init();
  // Sign-out: stops following, takes every queued notification away (whoever's), empties the
  // list. Failures are logged.
  QCoro::Task<void> clearAll();
  void onDispose();

  const std::vector<Reminder>& reminders() const { return reminders_; }
  int revision() const { return revision_; }
  // Called after each publish.
  cloud::CloudSubscription listenRevision(std::function<void(int)> listener);

  QCoro::Task<std::optional<Reminder>> createReminder(
      std::string title, ZonedTime target, ReminderLeadTime leadTime, std::string displayTimeZone,
      bool cloudEnabled, std::string note, std::optional<std::string> entityId = std::nullopt);
  QCoro::Task<std::optional<Reminder>> updateReminder(Reminder reminder, std::string title,
                                                      ZonedTime target, ReminderLeadTime leadTime,
                                                      std::string displayTimeZone,
                                                      bool cloudEnabled, std::string note);
  QCoro::Task<void> cancelReminder(std::string id);
  // Brings the queued notifications in line with the list; changes only what differs.
  QCoro::Task<void> reconcile();

  // The target itself when it lies ahead, else the same wall time a day later at its place.
  static ZonedTime nextOccurrence(const ZonedTime& target, const Clock& clock = Clock::system());
  bool cloudNotificationsEnabled() const;

  QCoro::Task<void> checkLaunchTap();
  void presentPendingTap();
  const std::optional<Reminder>& pendingTap() const { return pendingTap_; }

 private:
  void publish(std::vector<Reminder> list);
  void initCache();
  void listen();
  void onUserChanged(const std::optional<SessionUser>& user);
  void onSnapshot(const cloud::QuerySnapshot& snapshot);
  void queueTap(const Reminder& reminder);
  QCoro::Task<void> scheduleLocally(Reminder reminder);
  void requestCancelFanOut(std::optional<Reminder> before, std::string id);
  void forgetRefused(const Reminder& reminder);
  std::optional<std::string> uid() const;
  ServerApiClient& api();
  void cacheAdd(const Reminder& reminder);
  void cacheRemove(const std::string& id);
  void followZoneRules();

  Dependencies deps_;
  std::unique_ptr<ServerApiClient> api_;
  std::shared_ptr<JsonStorageContainer<Reminder>> container_;
  std::vector<Reminder> reminders_;
  int revision_ = 0;
  std::vector<cloud::CloudSubscription> subscriptions_;
  // The cloud listener of the user it follows, and that user (none: signed out).
  cloud::CloudSubscription cloudSubscription_;
  std::optional<std::string> listenedUid_;
  cloud::CloudSubscription authSubscription_;
  QMetaObject::Connection resumeConnection_;
  // While the zone rules change: each pending reminder's wall time at its place under the old
  // rules, which the new rules turn into its instants.
  std::uint64_t zoneRulesListener_ = 0;
  std::vector<std::pair<std::string, LocalDateTime>> wallTimes_;
  std::optional<Reminder> pendingTap_;
  struct RevisionEntry {
    std::function<void(int)> listener;
    bool active = true;
  };
  std::vector<std::shared_ptr<RevisionEntry>> revisionListeners_;
};

}  // namespace meridale
