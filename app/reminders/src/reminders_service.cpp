/*
 * Keeps one user's reminders in a sorted list and carries changes between it, the local cache, the
 * queued notifications and the cloud. Snapshots, user changes and edits go through publish, which
 * replaces the list and tells the listeners; reconcile compares the list with the notification
 * queue and corrects the queue. init connects the sources, clearAll stops following at sign-out,
 * and onDispose ends the listeners for good. Coroutines keep a weak pointer across their waits and
 * stop once the service has gone, so a shared_ptr must own it.
 */
#include "reminders/reminders_service.h"

#include <QGuiApplication>

#include <date/date.h>

#include <algorithm>
#include <map>
#include <set>

#include <box_store/box.h>
#include <core/model/id_generator.h>
#include <core/time/world_map.h>
#include <core/time/zone_rules_watcher.h>
#include <services/demo_mode.h>
#include <services/detached_task.h>
#include <services/write_ledger.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_storage/tazel_storage.h>

namespace meridale {
namespace {

// Stable, so reminders firing at the same millisecond keep the order they came in. reconcile
// relies on the sorting to find the soonest ones, and onSnapshot compares whole lists position by
// position.
std::vector<Reminder> sorted(std::vector<Reminder> list) {
  std::stable_sort(list.begin(), list.end(), [](const Reminder& a, const Reminder& b) {
    return a.fireAtMs() < b.fireAtMs();
  });
  return list;
}

// True for empty text too, so an empty note and one of spaces both count as no note. The
// characters are taken as unsigned char because std::isspace is undefined for negative values
// other than EOF.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

// Used for log entries; 0 gives 1970-01-01T00:00:00.000Z.
std::string isoUtc(std::int64_t ms) {
  return date::format("%FT%TZ", TimePoint{std::chrono::milliseconds(ms)});
}

}  // namespace

RemindersService::RemindersService(Dependencies dependencies) : deps_(std::move(dependencies)) {
  // Timers and clock get their defaults here, so later code uses them without a null check. The
  // auth session and the settings box may stay null and are tested where they are read.
  if (!deps_.timers) deps_.timers = TimerSource::qt();
  if (deps_.clock == nullptr) deps_.clock = &Clock::system();
}

RemindersService::~RemindersService() {
  onDispose();
}

std::optional<std::string> RemindersService::uid() const {
  // Asked afresh at each call, since the user can change while a coroutine waits. Without an auth
  // session the service behaves as signed out.
  const auto user = deps_.auth ? deps_.auth->currentUser() : std::nullopt;
  if (!user) return std::nullopt;
  return user->uid;
}

cloud::CloudSubscription RemindersService::listenRevision(std::function<void(int)> listener) {
  // The subscription shares the entry, not the service, so it may be cancelled after the service
  // has gone. Cancelling just clears the flag; the next publish drops the entry.
  auto entry = std::make_shared<RevisionEntry>(RevisionEntry{std::move(listener), true});
  revisionListeners_.push_back(entry);
  return cloud::CloudSubscription([entry] { entry->active = false; });
}

// The one place that assigns reminders_, so whoever reads the list finds it sorted. References and
// iterators into the previous list end here.
void RemindersService::publish(std::vector<Reminder> list) {
  reminders_ = sorted(std::move(list));
  // Each place's zone read now, so that newer zone rules find it holding the old ones.
  for (const Reminder& reminder : reminders_) WorldMap::findLocation(reminder.displayTimeZone());
  ++revision_;
  std::erase_if(revisionListeners_, [](const auto& entry) { return !entry->active; });
  // A copy, because a listener may subscribe or cause another publish while it runs, which would
  // change the vector under the loop. The flag is tested again before each call, so an entry
  // cancelled by an earlier listener is passed over.
  const auto listeners = revisionListeners_;
  for (const auto& entry : listeners) {
    if (entry->active) entry->listener(revision_);
  }
}

// ---- start and stop ----

QCoro::Task<void> RemindersService::init() {
  // Weak, so that a waiting start does not keep the service alive. After a wait the pointer is
  // tested before a member is touched, in the catch blocks as well.
  std::weak_ptr<RemindersService> weak = weak_from_this();
  try {
    co_await deps_.scheduler->init();
  } catch (const std::exception& e) {
    if (weak.expired()) co_return;
    logError("Failed to initialise reminder scheduler", LogError::of(e));
  }
  if (weak.expired()) co_return;
  // The cached list is published before the cloud is followed, so there is something to show until
  // a snapshot arrives. listen() then sets listenedUid_ before the auth listener is added, and a
  // report of that same user changes nothing.
  initCache();
  listen();
  if (deps_.auth) {
    authSubscription_ =
        deps_.auth->authStateChanges([weak](const std::optional<SessionUser>& user) {
          if (auto self = weak.lock()) self->onUserChanged(user);
        });
  }
  subscriptions_.push_back(deps_.scheduler->listenTaps([weak](const Reminder& reminder) {
    if (auto self = weak.lock()) self->queueTap(reminder);
  }));
  followZoneRules();
  if (deps_.reconcileOnResume && qGuiApp != nullptr) {
    // The application is the connection's context, as the service is no QObject. The connection
    // therefore does not end with the service by itself: onDispose disconnects it, and the lambda
    // locks the weak pointer.
    resumeConnection_ =
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                         [weak](Qt::ApplicationState state) {
                           auto self = weak.lock();
                           if (!self || state != Qt::ApplicationActive) return;
                           detachTask(weak, "RemindersService.reconcile", self->reconcile());
                         });
  }
  // A notification layer that fails must not hold up the start.
  try {
    co_await reconcile();
  } catch (const std::exception& e) {
    if (weak.expired()) co_return;
    logError("Failed to reconcile reminders", LogError::of(e));
  }
}

void RemindersService::initCache() {
  // When the container cannot be opened, container_ stays null and the service works from memory
  // alone; the later cache steps test for that.
  try {
    container_ = TazelStorage::instance().jsonContainer<Reminder>(
        kContainer, [](JsonView json) { return Reminder::fromJson(json); },
        [](const Reminder& reminder) { return reminder.id(); },
        [](const Reminder& reminder) { return reminder.toJson(); });
    publish(container_->getValues());
  } catch (const std::exception& e) {
    logError("Failed to load cached reminders", LogError::of(e));
  }
}

void RemindersService::listen() {
  // The old listener goes first, so that one user's snapshots do not land in another's list. The
  // user is recorded even when there is none, because onUserChanged compares against it.
  cloudSubscription_.cancel();
  const auto user = uid();
  listenedUid_ = user;
  if (!user) return;
  std::weak_ptr<RemindersService> weak = weak_from_this();
  cloud::CloudQuery query{kCollection, {{"userId", cloud::QueryFilter::Op::equal, *user}}};
  cloudSubscription_ = (deps_.db->listenQuery(
      query,
      [weak](const cloud::QuerySnapshot& snapshot) {
        if (auto self = weak.lock()) self->onSnapshot(snapshot);
      },
      [weak](std::exception_ptr error) {
        if (auto self = weak.lock()) {
          self->logError("Reminders stream failed", LogError::of(error));
        }
      }));
}

void RemindersService::onUserChanged(const std::optional<SessionUser>& user) {
  const std::optional<std::string> next =
      user ? std::optional<std::string>(user->uid) : std::nullopt;
  // Equal as well when nobody was or is signed in, so a repeated report does not restart the
  // listener.
  if (next == listenedUid_) return;
  logInfo("Following the reminders of the signed-in user",
          Json{{"signedIn", next.has_value()}, {"changed", listenedUid_.has_value()}});
  // The previous user's reminders leave the list, the cache and the notification queue; the new
  // user's come with the first snapshot (those already cached for them stay meanwhile).
  cloudSubscription_.cancel();
  pendingTap_.reset();
  std::vector<Reminder> kept;
  for (const auto& reminder : reminders_) {
    if (next && reminder.userId() == *next) kept.push_back(reminder);
  }
  // The sizes differ exactly when something was dropped: of three reminders with one belonging to
  // the new user, one is kept, and list and cache are rewritten. At sign-out none is kept.
  if (kept.size() != reminders_.size()) {
    publish(kept);
    try {
      if (container_) {
        container_->clear();
        container_->addAll(kept);
      }
    } catch (const std::exception& e) {
      logError("Failed to cache reminders", LogError::of(e));
    }
  }
  listen();
  std::weak_ptr<RemindersService> weak = weak_from_this();
  // Detached, since this callback cannot wait. The dropped reminders are no longer in the list, so
  // reconcile takes their notifications out of the queue.
  detachTask(weak, "RemindersService.reconcile", reconcile());
}

void RemindersService::onSnapshot(const cloud::QuerySnapshot& snapshot) {
  std::vector<Reminder> incoming;
  for (const auto& doc : snapshot.docs) {
    // Caught per document, so one that cannot be read is left out while the others still come
    // through.
    try {
      if (!doc.data) throw std::runtime_error("document has no data");
      Json data = *doc.data;
      // The document's own id replaces whatever id its data may hold; later writes address the
      // document by it.
      data["id"] = doc.id;
      incoming.push_back(Reminder::fromJson(data));
    } catch (const std::exception& e) {
      logWarning("Skipping unparseable reminder", Json{{"id", doc.id}, {"error", e.what()}});
    }
  }
  incoming = sorted(std::move(incoming));
  // Sorted first, since the comparison goes by position. An equal list ends here, with no publish,
  // cache write or reconcile, for instance when a snapshot repeats what is already shown.
  if (incoming == reminders_) return;
  publish(std::move(incoming));
  try {
    if (container_) {
      container_->clear();
      // Filled from reminders_, as incoming has been moved from.
      container_->addAll(reminders_);
    }
  } catch (const std::exception& e) {
    logError("Failed to cache reminders", LogError::of(e));
  }
  std::weak_ptr<RemindersService> weak = weak_from_this();
  detachTask(weak, "RemindersService.reconcile", reconcile());
}

// The subscriptions end before the wait, so that no snapshot, tap or user change refills the list
// while the notifications are being cancelled. The empty list is published even when that
// cancelling fails.
QCoro::Task<void> RemindersService::clearAll() {
  std::weak_ptr<RemindersService> weak = weak_from_this();
  for (auto& subscription : subscriptions_) subscription.cancel();
  subscriptions_.clear();
  cloudSubscription_.cancel();
  authSubscription_.cancel();
  listenedUid_.reset();
  pendingTap_.reset();
  // Every queued notification goes, not only the listed ones: no previous account's reminder
  // may fire after sign-out.
  try {
    co_await deps_.scheduler->cancelAll();
  } catch (const std::exception& e) {
    if (weak.expired()) co_return;
    logError("Failed to cancel reminder notifications on sign-out", LogError::of(e));
  }
  if (weak.expired()) co_return;
  publish({});
}

void RemindersService::onDispose() {
  if (zoneRulesListener_ != 0) ZoneRulesWatcher::shared().removeListener(zoneRulesListener_);
  // Back to 0, which stands for no listener, so a later call such as the destructor's does not
  // remove it again.
  zoneRulesListener_ = 0;
  for (auto& subscription : subscriptions_) subscription.cancel();
  subscriptions_.clear();
  cloudSubscription_.cancel();
  authSubscription_.cancel();
  if (resumeConnection_) QObject::disconnect(resumeConnection_);
  resumeConnection_ = {};
  // Cleared flags also reach a publish that is still running: it walks its own copy of the entries
  // but tests each flag before calling.
  for (auto& entry : revisionListeners_) entry->active = false;
  revisionListeners_.clear();
  if (api_) api_->dispose();
}

// ---- zone rules ----

// A reminder is set for a wall time at a place. When newer zone rules move that place's clock
// (a country ends daylight time, say), the reminder keeps its wall time: its instants are
// worked out again from it and saved, and the notification follows.
void RemindersService::followZoneRules() {
  // One registration per service. clearAll leaves it in place, so an init after sign-out finds it
  // here and adds no second one.
  if (zoneRulesListener_ != 0) return;
  std::weak_ptr<RemindersService> weak = weak_from_this();
  zoneRulesListener_ = ZoneRulesWatcher::shared().addListener(
      {.before =
           [weak] {
             auto self = weak.lock();
             if (!self) return;
             self->wallTimes_.clear();
             const TimePoint now = self->deps_.clock->now();
             for (const Reminder& reminder : self->reminders_) {
               // Just pending reminders whose target is not yet past are noted; the others keep
               // their instants.
               if (reminder.status() != ReminderStatus::pending || reminder.targetAt() < now)
                 continue;
               const auto place = WorldMap::findLocation(reminder.displayTimeZone());
               if (!place) continue;
               // Read while the old rules still hold. With a place going from UTC+2 to UTC+1, a
               // target of 07:00 UTC is noted as 09:00; afterwards 09:00 there means 08:00 UTC, so
               // the target moves an hour later.
               self->wallTimes_.emplace_back(reminder.id(), place->localAt(reminder.targetAt()));
             }
           },
       .after =
           [weak] {
             auto self = weak.lock();
             if (!self) return;
             const auto wallTimes = std::move(self->wallTimes_);
             self->wallTimes_.clear();
             for (const auto& [id, wall] : wallTimes) {
               // Looked up anew by id each time round: the list may have changed since the wall
               // times were noted, and updateReminder publishes a new one before its first wait.
               const auto found = std::find_if(self->reminders_.begin(), self->reminders_.end(),
                                               [&](const Reminder& r) { return r.id() == id; });
               if (found == self->reminders_.end()) continue;
               const Reminder reminder = *found;
               const auto place = WorldMap::findLocation(reminder.displayTimeZone());
               if (!place) continue;
               const TimePoint target = place->toInstant(wall);
               // Places whose clock did not move give the same instant, so their reminders cause
               // no write.
               if (target == reminder.targetAt()) continue;
               self->logInfo(
                   "Reminder follows new zone rules",
                   Json{{"id", id}, {"targetAt", isoUtc(target.time_since_epoch().count())}});
               detachTask(weak, "RemindersService.followZoneRules",
                          self->updateReminder(reminder, reminder.title(), ZonedTime{target, place},
                                               reminder.leadTime(), reminder.displayTimeZone(),
                                               reminder.cloudEnabled(),
                                               reminder.note().value_or(std::string())));
             }
           }});
}

// ---- reconcile ----

QCoro::Task<void> RemindersService::reconcile() {
  std::weak_ptr<RemindersService> weak = weak_from_this();
  // Held locally, because the last steps still use the scheduler when the service may have gone.
  auto scheduler = deps_.scheduler;
  const std::vector<ScheduledNotification> pending = co_await scheduler->pending();
  if (weak.expired()) co_return;

  // Read after the wait, so a user change meanwhile counts. With nobody signed in nothing is
  // upcoming, and the readable notifications are all cancelled below.
  const auto user = uid();
  std::vector<Reminder> upcoming;
  std::set<std::string> upcomingIds;
  for (const auto& reminder : reminders_) {
    if (user && reminder.userId() == *user && reminder.isUpcoming(*deps_.clock)) {
      upcoming.push_back(reminder);
      upcomingIds.insert(reminder.id());
    }
  }

  // Keyed by reminder id, with the reminder as it was when queued, decoded from the payload.
  // Should two entries carry the same id, the later one is compared.
  std::map<std::string, std::optional<Reminder>> queued;
  std::vector<int> unreadable;
  for (const auto& entry : pending) {
    auto reminder = LocalNotificationScheduler::decodePayload(entry.payload);
    if (!reminder) {
      unreadable.push_back(entry.notificationId);
      continue;
    }
    queued[reminder->id()] = std::move(reminder);
  }

  // Queue what is missing or changed among the soonest; leave what already matches.
  std::vector<Reminder> toSchedule;
  // The list is sorted by fire time, so the first indexes are the soonest. Of 75 upcoming
  // reminders, 0 to 59 are compared here; the other 15 are not queued now, but as their ids are in
  // upcomingIds, a notification they already have stays.
  for (std::size_t i = 0; i < upcoming.size() && i < kMaxScheduled; ++i) {
    auto found = queued.find(upcoming[i].id());
    if (found == queued.end() || found->second != upcoming[i]) toSchedule.push_back(upcoming[i]);
  }
  // Take out whatever is not an upcoming reminder of the signed-in user.
  std::vector<std::string> toCancel;
  for (const auto& [id, reminder] : queued) {
    if (!upcomingIds.contains(id)) toCancel.push_back(id);
  }

  for (const auto& reminder : toSchedule) {
    co_await scheduleLocally(reminder);
    if (weak.expired()) co_return;
  }
  // No test of the weak pointer is needed from here on: both loops use local variables alone.
  for (const auto& id : toCancel) co_await scheduler->cancel(id);
  // Without a readable payload there is no reminder id, so these go by their notification id.
  for (int id : unreadable) co_await scheduler->cancelNotification(id);
}

// Logs a failure instead of passing it on, so one reminder that cannot be scheduled does not stop
// reconcile's loop or an edit. The reminder is taken by value because it must last through the
// wait.
QCoro::Task<void> RemindersService::scheduleLocally(Reminder reminder) {
  std::weak_ptr<RemindersService> weak = weak_from_this();
  auto scheduler = deps_.scheduler;
  try {
    co_await scheduler->schedule(reminder);
  } catch (const std::exception& e) {
    if (auto self = weak.lock()) {
      self->logError("Failed to schedule reminder locally", LogError::of(e), std::nullopt,
                     Json{{"id", reminder.id()}});
    }
  }
}

// ---- actions ----

void RemindersService::cacheAdd(const Reminder& reminder) {
  // The cache is a copy of the list: without one, or when writing fails, the action in progress
  // goes on.
  if (!container_) return;
  try {
    container_->add(reminder);
  } catch (const std::exception& e) {
    logError("Failed to cache reminders", LogError::of(e), std::nullopt,
             Json{{"id", reminder.id()}});
  }
}

void RemindersService::cacheRemove(const std::string& id) {
  if (!container_) return;
  try {
    container_->remove(id);
  } catch (const std::exception& e) {
    logError("Failed to cache reminders", LogError::of(e), std::nullopt, Json{{"id", id}});
  }
}

QCoro::Task<std::optional<Reminder>> RemindersService::createReminder(
    std::string title, ZonedTime target, ReminderLeadTime leadTime, std::string displayTimeZone,
    bool cloudEnabled, std::string note, std::optional<std::string> entityId) {
  std::weak_ptr<RemindersService> weak = weak_from_this();
  // Read once at the start, so the reminder belongs to whoever was signed in when it was asked
  // for, whatever happens during the waits.
  const auto user = uid();
  if (!user) {
    logWarning("Cannot create a reminder while signed out.");
    co_return std::nullopt;
  }
  if (entityId && DemoMode::instance().ownsEntity(*entityId)) {
    logWarning("Demo mode is on; ignoring a reminder for demo entity " + *entityId + ".");
    co_return std::nullopt;
  }
  const std::int64_t targetAtMs = target.instant.time_since_epoch().count();
  const auto minutes = leadTime.minutes();
  Reminder::Fields fields;
  fields.id = generateId(*deps_.clock);
  fields.userId = *user;
  fields.entityId = std::move(entityId);
  fields.title = std::move(title);
  if (!isBlank(note)) fields.note = std::move(note);
  fields.targetAtMs = targetAtMs;
  fields.leadMinutes = minutes;
  // The lead time is taken off in milliseconds: 15 minutes are 900,000 ms, so a target at 10:00
  // fires at 09:45. Without a lead time it fires at the target itself.
  fields.fireAtMs = targetAtMs - minutes.value_or(0) * 60'000;
  fields.displayTimeZone = std::move(displayTimeZone);
  fields.cloudEnabled = cloudEnabled;
  fields.createdAtMs = deps_.clock->nowMillis();
  const Reminder reminder(std::move(fields));
  const std::string id = reminder.id();

  // Shown and cached before the first wait, so the user sees the reminder without waiting for the
  // scheduler or the cloud.
  auto list = reminders_;
  list.push_back(reminder);
  publish(std::move(list));
  cacheAdd(reminder);

  try {
    co_await deps_.scheduler->schedule(reminder);
  } catch (const std::exception& e) {
    if (weak.expired()) co_return std::nullopt;
    // The reminder stays although it has no notification; a later reconcile finds it missing from
    // the queue and tries again while it is upcoming.
    logError("Failed to schedule new reminder locally", LogError::of(e));
  }
  if (weak.expired()) co_return std::nullopt;

  // The answer is awaited a bounded time: acknowledged or still queued (offline) counts as
  // saved; a refusal, now or later, takes the reminder out again and tells the user.
  auto write = deps_.db->set(kCollection, id, reminder.toJson(), false);
  // An own reference, so the timers outlast the wait even if the service does not.
  auto timers = deps_.timers;
  // Named first: g++ 12 mishandles temporaries inside co_await expressions.
  RefusalHandler onRefusal = [weak, reminder](std::exception_ptr error) {
    auto self = weak.lock();
    if (!self) return;
    self->logError("Failed to persist reminder", LogError::of(error), std::nullopt,
                   Json{{"id", reminder.id()}});
    self->forgetRefused(reminder);
  };
  std::string label = "createReminder " + id;
  auto waiting = awaitServerWrite(write, label, onRefusal, *timers, deps_.createWait);
  const ServerWriteOutcome outcome = co_await std::move(waiting);
  // A refusal yields no reminder; the handler above does the undoing. An answer that has not come
  // in time is not a refusal and returns the reminder.
  if (weak.expired() || outcome == ServerWriteOutcome::rejected) co_return std::nullopt;
  logInfo("Reminder created", Json{{"id", id}, {"fireAt", isoUtc(reminder.fireAtMs())}});
  co_return reminder;
}

// Undoes createReminder's local steps, then tells the user. The refusal may come long after
// creation, when the reminder has already left the list; then nothing is published, but cache and
// notification are still cleared.
void RemindersService::forgetRefused(const Reminder& reminder) {
  const std::string id = reminder.id();
  std::vector<Reminder> list;
  for (const auto& r : reminders_) {
    if (r.id() != id) list.push_back(r);
  }
  if (list.size() != reminders_.size()) publish(std::move(list));
  cacheRemove(id);
  std::weak_ptr<RemindersService> weak = weak_from_this();
  detachTask(weak, "RemindersService.cancel", deps_.scheduler->cancel(id));
  if (deps_.onRefused) deps_.onRefused(reminder);
}

// Changes the list and cache first, then the notification, then the cloud. Unlike creation it does
// not wait for the cloud's answer: a refused edit is logged and stays in the list, and the caller
// has the updated reminder by then.
QCoro::Task<std::optional<Reminder>> RemindersService::updateReminder(
    Reminder reminder, std::string title, ZonedTime target, ReminderLeadTime leadTime,
    std::string displayTimeZone, bool cloudEnabled, std::string note) {
  std::weak_ptr<RemindersService> weak = weak_from_this();
  if (!uid()) {
    logWarning("Cannot update a reminder while signed out.");
    co_return std::nullopt;
  }
  const std::int64_t targetAtMs = target.instant.time_since_epoch().count();
  const auto minutes = leadTime.minutes();
  Reminder::Changes changes;
  changes.title = std::move(title);
  changes.targetAtMs = targetAtMs;
  changes.fireAtMs = targetAtMs - minutes.value_or(0) * 60'000;
  changes.displayTimeZone = std::move(displayTimeZone);
  changes.cloudEnabled = cloudEnabled;
  // An unset note in the changes does not ask for removal, so blank text needs the separate flag.
  // The lead time below works the same way.
  if (isBlank(note)) {
    changes.clearNote = true;
  } else {
    changes.note = note;
  }
  if (minutes) {
    changes.leadMinutes = minutes;
  } else {
    changes.clearLeadMinutes = true;
  }
  const Reminder updated = reminder.copyWith(changes);
  const std::string id = updated.id();

  std::vector<Reminder> list;
  for (const auto& r : reminders_) list.push_back(r.id() == id ? updated : r);
  publish(std::move(list));
  cacheAdd(updated);

  auto scheduler = deps_.scheduler;
  // Cancelled before scheduling, so if the new notification cannot be queued, none is left to fire
  // at the old time.
  co_await scheduler->cancel(id);
  if (weak.expired()) co_return std::nullopt;
  co_await scheduleLocally(updated);
  if (weak.expired()) co_return std::nullopt;

  std::vector<cloud::FieldUpdate> fields;
  const Json json = updated.toJson();
  // Just the editable fields are sent, so status, owner and creation time in the document stay
  // untouched. A key absent from the JSON is written as null; otherwise a removed note or lead
  // time would live on in the cloud.
  for (const char* key : {"title", "note", "targetAtMs", "leadMinutes", "fireAtMs",
                          "displayTimeZone", "cloudEnabled"}) {
    fields.push_back(
        cloud::FieldUpdate::set({key}, json.contains(key) ? json.at(key) : Json(nullptr)));
  }
  trackServerWrite(deps_.db->update(kCollection, id, std::move(fields)),
                   [weak, id](std::exception_ptr error) {
                     if (auto self = weak.lock()) {
                       self->logError("Failed to persist reminder edit", LogError::of(error),
                                      std::nullopt, Json{{"id", id}});
                     }
                   });
  // Given the reminder as it was before the edit, whose device list says who may still hold the
  // old notification.
  requestCancelFanOut(reminder, id);
  logInfo("Reminder updated", Json{{"id", id}, {"fireAt", isoUtc(updated.fireAtMs())}});
  co_return updated;
}

// The document is kept and marked cancelled rather than deleted. For an id that is not in the list
// the scheduler and cloud are still told, but there is no device list, so no server call follows.
QCoro::Task<void> RemindersService::cancelReminder(std::string id) {
  std::weak_ptr<RemindersService> weak = weak_from_this();
  std::optional<Reminder> before;
  std::vector<Reminder> list;
  for (const auto& r : reminders_) {
    if (r.id() == id) {
      if (!before) before = r;
    } else {
      list.push_back(r);
    }
  }
  publish(std::move(list));
  cacheRemove(id);
  auto scheduler = deps_.scheduler;
  co_await scheduler->cancel(id);
  if (weak.expired()) co_return;
  trackServerWrite(
      deps_.db->update(kCollection, id, {cloud::FieldUpdate::set({"status"}, "cancelled")}),
      [weak, id](std::exception_ptr error) {
        if (auto self = weak.lock()) {
          self->logError("Failed to cancel reminder", LogError::of(error), std::nullopt,
                         Json{{"id", id}});
        }
      });
  requestCancelFanOut(before, id);
}

// Made at the first call to the server, so a service that never needs one creates no client.
ServerApiClient& RemindersService::api() {
  if (!api_) api_ = std::make_unique<ServerApiClient>(deps_.tokenProvider, deps_.serverBaseUrl);
  return *api_;
}

// The device names just decide whether to call: none, or empty ones alone, means no request. The
// request itself carries the reminder id and nothing of the devices.
void RemindersService::requestCancelFanOut(std::optional<Reminder> before, std::string id) {
  std::vector<std::string> devices;
  if (before) {
    for (const auto& device : before->scheduledLocallyBy()) {
      if (!device.empty()) devices.push_back(device);
    }
  }
  if (devices.empty()) return;
  std::weak_ptr<RemindersService> weak = weak_from_this();
  // The values are passed as parameters, not captured: a coroutine keeps its parameters in its
  // frame, while captures would die with the lambda object at the end of this statement.
  auto task = [](std::weak_ptr<RemindersService> weak, std::string id,
                 std::chrono::milliseconds timeout) -> QCoro::Task<void> {
    auto self = weak.lock();
    if (!self) co_return;
    ServerApiClient& api = self->api();
    self.reset();
    Json body = Json::object();
    body["reminderId"] = id;
    try {
      std::string path = "reminders/cancel";
      auto call = api.post(std::move(path), std::move(body), timeout);
      co_await std::move(call);
    } catch (...) {
      if (auto alive = weak.lock()) {
        alive->logWarning(
            "Could not fan out reminder cancellation",
            Json{{"id", id}, {"error", LogError::of(std::current_exception()).message}});
      }
    }
  }(weak, id, deps_.serverTimeout);
  detachTask(weak, "RemindersService.fanOut", std::move(task));
}

// ---- time ----

ZonedTime RemindersService::nextOccurrence(const ZonedTime& target, const Clock& clock) {
  // A target exactly at the present moment does not count as ahead and moves on a day.
  if (target.instant > clock.now()) return target;
  // With no place there is no wall clock to keep, so a plain 24 hours are added.
  if (!target.location) return {target.instant + std::chrono::hours(24), nullptr};
  // The same wall time on the next day at the target's place, across a daylight-saving change.
  const LocalDateTime local = target.location->localAt(target.instant);
  const auto next = local.toLocalTime() + date::days(1);
  // Going back through the place's rules keeps the clock time: from 09:00 on the day before clocks
  // go forward an hour to 09:00 on the next is 23 hours, not 24.
  return {target.location->toInstant(LocalDateTime::fromLocalTime(next)), target.location};
}

// On by default: a missing box and a setting never stored both give true.
bool RemindersService::cloudNotificationsEnabled() const {
  return deps_.settings == nullptr || deps_.settings->getBool("cloud_notifications", true);
}

// ---- taps ----

void RemindersService::queueTap(const Reminder& reminder) {
  const auto user = uid();
  // A notification left from another account opens nothing.
  if (!user || reminder.userId() != *user) {
    logInfo("Ignoring a tapped reminder of another account", Json{{"id", reminder.id()}});
    return;
  }
  // Stored before it is shown, so it waits if no view can open it yet. A newer tap replaces one
  // still waiting.
  pendingTap_ = reminder;
  presentPendingTap();
}

// The tap is taken out before the callback runs, so a nested call does not open it twice. If the
// callback returns false it goes back, unless a newer tap arrived meanwhile.
void RemindersService::presentPendingTap() {
  if (!pendingTap_ || !deps_.presentDetails) return;
  const Reminder tap = *pendingTap_;
  pendingTap_.reset();
  if (!deps_.presentDetails(tap) && !pendingTap_) pendingTap_ = tap;
}

// Handles a launch from a notification like any other tap; queueTap checks the account after the
// wait, against the user signed in by then.
QCoro::Task<void> RemindersService::checkLaunchTap() {
  std::weak_ptr<RemindersService> weak = weak_from_this();
  auto scheduler = deps_.scheduler;
  const std::optional<Reminder> reminder = co_await scheduler->takeLaunchReminder();
  if (weak.expired() || !reminder) co_return;
  queueTap(*reminder);
}

}  // namespace meridale
