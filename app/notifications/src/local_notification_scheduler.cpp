/*
 * Queues reminders in a box and shows them as desktop notifications when their time comes.
 * Scheduling and cancelling change the queue and then call aim(), which sets the timer to the
 * earliest entry; its wake runs deliverDue(), which takes the due entries out, shows them and aims
 * again. A click is matched through the service's id to the stored payload, and the reminder
 * decoded from it goes to the tap listeners. The queue operations await init() first. The object
 * must be owned by a shared_ptr, since callbacks and suspended coroutines hold weak pointers to
 * it.
 */
#include "notifications/local_notification_scheduler.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>

#include <box_store/box.h>
#include <l10n/locale_lookup.h>
#include <services/detached_task.h>

namespace meridale {

const char* const LocalNotificationScheduler::kDeniedText =
    "Notifications are turned off, so reminders cannot be delivered on this device. Enable them "
    "to get notified at the time you picked.";
const char* const LocalNotificationScheduler::kPermanentlyDeniedText =
    "Notifications are blocked for Meridale. Enable them in system settings to receive "
    "reminders.";

Json ScheduledNotification::toJson() const {
  Json json = Json::object();
  json["notificationId"] = notificationId;
  json["fireAtMs"] = fireAtMs;
  json["title"] = title;
  json["body"] = body ? Json(*body) : Json(nullptr);
  json["payload"] = payload;
  return json;
}

// Throws when a required field is missing or has the wrong type; readQueue() catches that and
// drops the entry. A missing body and a null one both mean no body.
ScheduledNotification ScheduledNotification::fromJson(const Json& json) {
  ScheduledNotification entry;
  entry.notificationId = json.at("notificationId").get<int>();
  entry.fireAtMs = json.at("fireAtMs").get<std::int64_t>();
  entry.title = json.at("title").get<std::string>();
  if (json.contains("body") && !json.at("body").is_null()) {
    entry.body = json.at("body").get<std::string>();
  }
  entry.payload = json.at("payload").get<std::string>();
  return entry;
}

LocalNotificationScheduler::LocalNotificationScheduler(Dependencies dependencies)
    : deps_(std::move(dependencies)) {}

LocalNotificationScheduler::~LocalNotificationScheduler() {
  // The timer is shared and may outlive the scheduler.
  if (deps_.timer) deps_.timer->onWake = nullptr;
}

int LocalNotificationScheduler::notificationIdFor(const std::string& reminderId) {
  // Jenkins' one-at-a-time hash over the UTF-16 code units: the same on every run, so a
  // notification queued by an earlier run can be cancelled by a later one.
  const QString text = QString::fromStdString(reminderId);
  std::uint32_t h = 0;
  for (const QChar c : text) {
    h += c.unicode();
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  // Keeps 30 bits, so the id is a positive int from 1 to 1073741823; a hash of 0, as for an empty
  // id, becomes 1. For the id "a" the hash is 0xCA2E9442 and the mask leaves 0x0A2E9442, which is
  // 170824770. Two reminders whose ids hash alike share one queue entry.
  h &= (1u << 30) - 1;
  if (h == 0) h = 1;
  return static_cast<int>(h & 0x7FFFFFFF);
}

// Holds the whole reminder, so a click needs no lookup elsewhere. The id also stands by itself, so
// pendingReminderIds() can read it without decoding the reminder.
std::string LocalNotificationScheduler::encodePayload(const Reminder& reminder) {
  Json payload = Json::object();
  payload["reminderId"] = reminder.id();
  payload["reminder"] = reminder.toJson();
  return payload.dump();
}

// Gives nothing for a missing or empty payload and for JSON without a reminder object. Exceptions
// from parsing or from Reminder::fromJson() are logged and also give nothing, so callers need no
// try block.
std::optional<Reminder> LocalNotificationScheduler::decodePayload(
    const std::optional<std::string>& payload) {
  if (!payload || payload->empty()) return std::nullopt;
  try {
    const Json json = Json::parse(*payload);
    if (!json.is_object()) return std::nullopt;
    auto found = json.find("reminder");
    if (found == json.end() || !found->is_object()) return std::nullopt;
    return Reminder::fromJson(*found);
  } catch (const std::exception& e) {
    TazelLogger::warning<LocalNotificationScheduler>(
        "Could not decode reminder notification payload", {.data = Json{{"error", e.what()}}});
    return std::nullopt;
  }
}

QCoro::Task<void> LocalNotificationScheduler::init() {
  if (initialised_) co_return;
  std::weak_ptr<LocalNotificationScheduler> weak = weak_from_this();
  // If this throws, initialised_ stays false and the next operation tries to connect again.
  deps_.notifications->connect(
      [weak](quint32 id) {
        if (auto self = weak.lock()) self->onActivated(id);
      },
      [weak](quint32 id) {
        auto self = weak.lock();
        // Closing a notification that is on record just forgets its payload. An unknown id may
        // belong to a show() still waiting for its answer, so it is kept for showEntry(); the set
        // is emptied at 64 ids to keep it small.
        if (!self || self->shown_.erase(id) > 0) return;
        if (self->closedBeforeShown_.size() >= 64) self->closedBeforeShown_.clear();
        self->closedBeforeShown_.insert(id);
      });
  // Set before the first suspension, so a call that arrives during the delivery below does not
  // connect a second time.
  initialised_ = true;
  if (deps_.timer) {
    deps_.timer->onWake = [weak] {
      auto self = weak.lock();
      if (!self) return;
      detachTask(weak, "LocalNotificationScheduler.deliverDue", self->deliverDue());
    };
  }
  // What fell due while the program was closed.
  co_await deliverDue();
}

// Returns the readable entries, earliest first. Both aim(), which looks only at the front, and
// deliverPass(), which stops at the first entry not yet due, depend on this order.
std::vector<ScheduledNotification> LocalNotificationScheduler::readQueue() {
  std::vector<ScheduledNotification> entries;
  if (deps_.queue == nullptr) return entries;
  for (const std::string& key : deps_.queue->keys()) {
    try {
      entries.push_back(ScheduledNotification::fromJson(deps_.queue->get(key)));
    } catch (const std::exception& e) {
      logWarning("Dropping an unreadable queued notification",
                 Json{{"key", key}, {"error", e.what()}});
      // If the removal fails too, the entry is left out of this result and meets the same check at
      // the next read.
      try {
        deps_.queue->remove(key);
      } catch (const std::exception&) {
      }
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.fireAtMs < b.fireAtMs; });
  return entries;
}

// Must run after each change to the queue, or the timer would keep waiting for an entry that is
// gone or miss an earlier one.
void LocalNotificationScheduler::aim() {
  const auto entries = readQueue();
  if (deps_.onQueueChanged) deps_.onQueueChanged(!entries.empty());
  // The queue listener above is told even when this instance has no timer or does not deliver.
  if (!deps_.timer || !deps_.deliver) return;
  if (entries.empty()) {
    deps_.timer->disarm();
    return;
  }
  const TimePoint due{std::chrono::milliseconds(entries.front().fireAtMs)};
  if (deps_.timer->aim() != due) deps_.timer->aimAt(due);
}

QCoro::Task<void> LocalNotificationScheduler::deliverDue() {
  if (!deps_.deliver) co_return;
  // One pass at a time; a wake during a pass runs another pass after it.
  if (delivering_) {
    // The running pass is suspended in a show; this caller returns at once and does not wait for
    // the extra pass.
    deliverAgain_ = true;
    co_return;
  }
  delivering_ = true;
  std::weak_ptr<LocalNotificationScheduler> weak = weak_from_this();
  try {
    co_await deliverPass();
  } catch (...) {
    // The scheduler may have been destroyed while the pass was suspended, so members are touched
    // only if it still exists. Without the reset, one failure would block every later delivery.
    if (!weak.expired()) delivering_ = false;
    throw;
  }
  if (weak.expired()) co_return;
  delivering_ = false;
  aim();
}

QCoro::Task<void> LocalNotificationScheduler::deliverPass() {
  std::weak_ptr<LocalNotificationScheduler> weak = weak_from_this();
  do {
    deliverAgain_ = false;
    // Read once per pass, so the choice of due entries and their lateness rest on the same
    // instant.
    const std::int64_t now = deps_.clock->nowMillis();
    std::vector<ScheduledNotification> due;
    for (const auto& entry : readQueue()) {
      if (entry.fireAtMs > now) break;
      // Out of the queue before it is shown: each notification is shown at most once.
      deps_.queue->remove(std::to_string(entry.notificationId));
      due.push_back(entry);
    }
    for (auto& entry : due) {
      // With a lateAfter count of 60000, an entry for 1000 is on time in a pass at 61000 and late
      // in one at 61001.
      const bool late = now - entry.fireAtMs > deps_.lateAfter.count();
      co_await showEntry(std::move(entry), late);
      if (weak.expired()) co_return;
    }
  } while (deliverAgain_);
}

AppLocalizations LocalNotificationScheduler::texts() const {
  return deps_.texts ? deps_.texts() : lookupAppLocalizationsFor(std::nullopt);
}

// Shows one entry and records its payload under the id the service returns, which is unrelated to
// the entry's own notificationId. A failed show is logged and the entry is not queued again.
QCoro::Task<void> LocalNotificationScheduler::showEntry(ScheduledNotification entry, bool late) {
  std::weak_ptr<LocalNotificationScheduler> weak = weak_from_this();
  const AppLocalizations catalogue = texts();
  DesktopNotification notification;
  notification.title = QString::fromStdString(entry.title);
  notification.actionLabel = catalogue.notificationOpenAction();
  if (entry.body) notification.body = QString::fromStdString(*entry.body);
  if (late) {
    // In the user's language and local time, as the reminder sheet showed it.
    const QLocale locale(catalogue.localeName());
    const QString due = locale.toString(
        QDateTime::fromMSecsSinceEpoch(entry.fireAtMs).toLocalTime(), QLocale::ShortFormat);
    const QString notice = catalogue.notificationLateNotice(due);
    notification.body =
        notification.body ? notice + QStringLiteral("\n") + *notification.body : notice;
  }
  try {
    const quint32 id = co_await deps_.notifications->show(notification);
    if (auto self = weak.lock()) {
      // Signals for this id may have arrived before the answer. A notification already closed is
      // not recorded, since no further closing would remove it from shown_, but an early click on
      // it is still passed on.
      const bool closed = self->closedBeforeShown_.erase(id) > 0;
      const bool clicked = self->activatedBeforeShown_.erase(id) > 0;
      // A notification clicked before this answer is still on screen and can be clicked again.
      if (!closed) self->shown_[id] = entry.payload;
      if (clicked) self->tapped(id, entry.payload);
    }
  } catch (const std::exception& e) {
    if (auto self = weak.lock()) {
      self->logWarning("Failed to show reminder notification",
                       Json{{"notificationId", entry.notificationId}, {"error", e.what()}});
    }
  }
}

// Queues a reminder, replacing its earlier entry. A time that is now or already past queues
// nothing. A failing put() is not caught here and reaches the caller.
QCoro::Task<void> LocalNotificationScheduler::schedule(Reminder reminder) {
  co_await init();
  const std::int64_t fireAtMs = reminder.fireAtMs();
  if (fireAtMs <= deps_.clock->nowMillis()) co_return;
  co_await cancel(reminder.id());
  ScheduledNotification entry;
  entry.notificationId = notificationIdFor(reminder.id());
  entry.fireAtMs = fireAtMs;
  entry.title = reminder.title();
  entry.body = reminder.note();
  entry.payload = encodePayload(reminder);
  // The decimal id is the key that cancel(), cancelNotification() and deliverPass() build again to
  // remove the entry.
  deps_.queue->put(std::to_string(entry.notificationId), entry.toJson());
  aim();
}

// Touches only the queue: a notification already on screen stays there. A failed removal is
// logged, not thrown.
QCoro::Task<void> LocalNotificationScheduler::cancel(std::string reminderId) {
  co_await init();
  const int id = notificationIdFor(reminderId);
  try {
    deps_.queue->remove(std::to_string(id));
  } catch (const std::exception& e) {
    logWarning("Failed to cancel local notification",
               Json{{"reminderId", reminderId}, {"error", e.what()}});
  }
  aim();
}

// For callers that know only the number, such as one taken from pending().
QCoro::Task<void> LocalNotificationScheduler::cancelNotification(int notificationId) {
  co_await init();
  try {
    deps_.queue->remove(std::to_string(notificationId));
  } catch (const std::exception& e) {
    logWarning("Failed to cancel local notification",
               Json{{"notificationId", notificationId}, {"error", e.what()}});
  }
  aim();
}

QCoro::Task<void> LocalNotificationScheduler::cancelAll() {
  co_await init();
  try {
    deps_.queue->clear();
  } catch (const std::exception& e) {
    logWarning("Failed to cancel local notifications", Json{{"error", e.what()}});
  }
  aim();
}

QCoro::Task<std::vector<ScheduledNotification>> LocalNotificationScheduler::pending() {
  co_await init();
  co_return readQueue();
}

QCoro::Task<std::set<std::string>> LocalNotificationScheduler::pendingReminderIds() {
  co_await init();
  std::set<std::string> ids;
  try {
    for (const auto& entry : readQueue()) {
      // With exceptions turned off, broken text gives a discarded value, which is not an object
      // and is skipped.
      const Json payload = Json::parse(entry.payload, nullptr, false);
      if (!payload.is_object()) continue;
      auto found = payload.find("reminderId");
      if (found != payload.end() && found->is_string()) ids.insert(found->get<std::string>());
    }
  } catch (const std::exception& e) {
    logWarning("Failed to read pending notifications; treating as none scheduled",
               Json{{"error", e.what()}});
    // A partly filled set would pass for the full answer, so a failure gives an empty one.
    ids.clear();
  }
  co_return ids;
}

// Stores a clicked reminder for takeLaunchReminder(), with the time of the click so that an old
// one can be refused.
void LocalNotificationScheduler::leaveLaunchReminder(const Reminder& reminder) {
  if (deps_.launch == nullptr) return;
  try {
    deps_.launch->putAll(
        {{"payload", encodePayload(reminder)}, {"clickedAtMs", deps_.clock->nowMillis()}});
  } catch (const std::exception& e) {
    logWarning("Could not leave the clicked reminder for the window", Json{{"error", e.what()}});
  }
}

QCoro::Task<std::optional<Reminder>> LocalNotificationScheduler::takeLaunchReminder() {
  co_await init();
  if (deps_.launch == nullptr || !deps_.launch->containsKey("payload")) co_return std::nullopt;
  const std::optional<std::string> payload = deps_.launch->getString("payload");
  // A missing time reads as 0, which makes the age so large that the reminder is refused below.
  const double clickedAtMs = deps_.launch->getDouble("clickedAtMs", 0);
  try {
    // Cleared before the payload is used, so a reminder is handed out at most once, even if it
    // turns out stale or unreadable.
    deps_.launch->clear();
  } catch (const std::exception& e) {
    // Left in place it would open again at the next start.
    logWarning("Could not read notification launch details", Json{{"error", e.what()}});
    co_return std::nullopt;
  }
  const double age = static_cast<double>(deps_.clock->nowMillis()) - clickedAtMs;
  // A negative age means the clock was set back after the click; such a reminder is dropped like
  // one that is too old.
  if (age < 0 || age > static_cast<double>(kLaunchFreshness.count())) co_return std::nullopt;
  co_return decodePayload(payload);
}

cloud::CloudSubscription LocalNotificationScheduler::listenTaps(TapListener listener) {
  auto entry = std::make_shared<TapEntry>(TapEntry{std::move(listener), true});
  taps_.push_back(entry);
  std::weak_ptr<LocalNotificationScheduler> weak = weak_from_this();
  return cloud::CloudSubscription([weak, entry] {
    // tapped() walks a copy of the list, so erasing the entry is not enough: the flag also
    // silences a listener that is cancelled while a tap is being handed out.
    entry->active = false;
    if (auto self = weak.lock()) std::erase(self->taps_, entry);
  });
}

void LocalNotificationScheduler::onActivated(quint32 id) {
  auto found = shown_.find(id);
  if (found == shown_.end()) {
    // The service's signals and its answers reach us apart: a click may come before the answer
    // to the show that made its notification, which then hands it over. The service tells every
    // client of every click, so only the latest few of those are kept.
    if (activatedBeforeShown_.size() >= 64) activatedBeforeShown_.clear();
    activatedBeforeShown_.insert(id);
    return;
  }
  // The record stays in shown_ until the notification closes, so a second click works as well.
  tapped(id, found->second);
}

void LocalNotificationScheduler::tapped(quint32 id, std::string payload) {
  const std::optional<Reminder> reminder = decodePayload(payload);
  if (!reminder) {
    logWarning("Tapped notification carried no usable reminder payload", Json{{"id", id}});
    return;
  }
  if (deps_.raiseWindow) deps_.raiseWindow();
  // A copy, because a listener may add or remove listeners while it runs.
  const auto listeners = taps_;
  for (const auto& entry : listeners) {
    if (entry->active) entry->listener(*reminder);
  }
}

bool LocalNotificationScheduler::hasPermissionNow() {
  return deps_.notifications && deps_.notifications->isAvailable();
}

QCoro::Task<bool> LocalNotificationScheduler::hasPermission() {
  // Without the permission helper, a reachable notification service counts as permission.
  if (!deps_.permissions) co_return hasPermissionNow();
  const PermissionStatus status =
      co_await deps_.permissions->facility().status(Permission::notification);
  co_return status == PermissionStatus::granted;
}

// Checks first and asks only if needed. Each await may outlast the scheduler or the view, which is
// why both are held weakly and tested again before the sheet is shown.
QCoro::Task<bool> LocalNotificationScheduler::ensurePermission(QPointer<QQuickItem> context) {
  std::weak_ptr<LocalNotificationScheduler> weak = weak_from_this();
  if (co_await hasPermission()) co_return true;
  // Nothing is explained before asking; a view gone meanwhile gets no sheet.
  if (!context || weak.expired() || !deps_.permissions) co_return false;
  auto retry = [weak, context] {
    if (auto self = weak.lock()) {
      // The button does not wait for the result, so the new attempt runs detached. The lambda
      // takes its values as parameters, which are copied into the coroutine; captures would be
      // gone with the lambda at the first suspension.
      detachTask(weak, "LocalNotificationScheduler.ensurePermission",
                 [](std::shared_ptr<LocalNotificationScheduler> self,
                    QPointer<QQuickItem> context) -> QCoro::Task<void> {
                   co_await self->ensurePermission(context);
                 }(self, context));
    }
  };
  const bool granted = co_await deps_.permissions->checkPermission(
      context, Permission::notification, QString::fromUtf8(kDeniedText), retry,
      QString::fromUtf8(kPermanentlyDeniedText));
  co_return granted;
}

}  // namespace meridale
