/*
 * Works out when a reminder is due and fires, and saves it. The logic pins one instant, cut to the
 * minute, and computes target and firing time from it and the clock on each call, so answers can
 * change while the sheet is open. onTimeChanged moves the pinned instant, and saveRequest freezes
 * the current choices into a request. saveReminderThrough then creates or updates through the
 * service and turns an empty answer into a reason that messageFor can word.
 */
#include "reminders_ui/set_reminder_sheet_logic.h"

#include <date/date.h>

#include <services/demo_mode.h>
#include <services/detached_task.h>
#include <services_system/stat_service.h>

namespace meridale {
namespace {

std::string trimmed(const QString& text) {
  return text.trimmed().toStdString();
}

// The place's zone, else the viewer's: a moment always has a zone to be read in.
ZoneLocationPtr placeOf(const SetReminderArgs& args) {
  return args.moment.location ? args.moment.location : args.viewerLocation;
}

// The start of the minute that the place's clock shows at `instant`: a reminder names a minute
// ("11:03") and rings at its start, whatever seconds the moment it was set from carried.
TimePoint startOfMinute(TimePoint instant, const ZoneLocationPtr& place) {
  // The seconds are those of the wall clock, because an offset need not be whole minutes. At
  // 11:03:42 local time 42 seconds are taken off. With an offset of 0:19:32, 10:00:00 UTC reads
  // 10:19:32, so 32 seconds go and the clock shows 10:19:00.
  const auto offset = place ? place->offsetAt(instant) : std::chrono::seconds(0);
  const auto wall = instant + offset;
  return instant - (wall - std::chrono::floor<std::chrono::minutes>(wall));
}

}  // namespace

// Chooses the zone in which an existing reminder is edited: the viewer's for the user's own, the
// entity's place when it resolves, otherwise the zone stored with the reminder. That last choice
// also covers a missing entity and a null viewer zone.
SetReminderArgs SetReminderArgs::forEdit(const Reminder& reminder, std::optional<Entity> entity,
                                         ZoneLocationPtr viewerLocation) {
  ZoneLocationPtr zone;
  if (!reminder.entityId()) {
    zone = viewerLocation;
  } else if (entity) {
    try {
      zone = entity->location();
    } catch (const std::exception&) {
      // A place that no longer resolves is shown where the reminder was set.
    }
  }
  if (!zone) zone = reminder.displayLocation();
  // The viewer zone and the entity are moved only here, after the zone was chosen from them.
  return {ZonedTime{reminder.targetAt(), zone}, std::move(viewerLocation), std::move(entity),
          reminder};
}

// pinnedEntity_ is initialised from args_ and user_, so those two must stay declared before it in
// the class.
SetReminderSheetLogic::SetReminderSheetLogic(SetReminderArgs args, std::optional<Entity> user,
                                             ReminderTextFormats formats,
                                             bool cloudNotificationsDefault, const Clock& clock)
    : args_(std::move(args)),
      user_(std::move(user)),
      formats_(std::move(formats)),
      clock_(&clock),
      pinnedEntity_(args_.entity ? args_.entity : user_) {
  // Each zone stands in for the other, so after these two lines either both are set or neither is.
  // This has to precede startOfMinute, which needs the place.
  if (!args_.viewerLocation) args_.viewerLocation = args_.moment.location;
  if (!args_.moment.location) args_.moment.location = args_.viewerLocation;
  pinnedInstant_ = startOfMinute(args_.moment.instant, placeOf(args_));
  const Reminder* existing = args_.existing ? &*args_.existing : nullptr;
  leadTime_ = existing ? existing->leadTime() : ReminderLeadTime::exact;
  initialNote_ =
      existing && existing->note() ? QString::fromStdString(*existing->note()) : QString();
  // Called for an existing reminder too, because it records lastDefaultTitle_: a stored title
  // equal to the default text then keeps following the time. It needs pinnedInstant_ to be set
  // already.
  const QString fresh = defaultTitle();
  initialTitle_ = existing ? QString::fromStdString(existing->title()) : fresh;
  sendToAllDevices_ = existing ? existing->cloudEnabled() : cloudNotificationsDefault;
}

TimeControlsInitialState SetReminderSheetLogic::initialControls() const {
  const ZoneLocationPtr place = placeOf(args_);
  std::optional<ZonedDateTime> custom;
  if (place) custom = place->at(pinnedInstant_);
  return {args_.viewerLocation, custom, pinnedEntity_};
}

ZonedTime SetReminderSheetLogic::pickedTime() const {
  return {pinnedInstant_, placeOf(args_)};
}

ZonedTime SetReminderSheetLogic::nextDay(const ZonedTime& time) const {
  // Without a zone there is no wall clock to keep, so a day is a plain 24 hours.
  if (!time.location) return {time.instant + std::chrono::hours(24), nullptr};
  // The same wall time a day later at the place, across a daylight-saving change.
  const LocalDateTime local = time.location->localAt(time.instant);
  // 09:00 on the day before clocks go forward becomes 09:00 the next day, which is only 23 hours
  // later.
  const auto next = local.toLocalTime() + date::days(1);
  return {time.location->toInstant(LocalDateTime::fromLocalTime(next)), time.location};
}

// Finds the first day on which the reminder can still ring. At 10:00, with 10:20 today as the next
// occurrence and a lead of 30 minutes, it would fire at 09:50, so the target moves to 10:20
// tomorrow. A firing time equal to now is too late as well. Three candidates are tried, the
// occurrence and the two days after it; if none fits there is no target.
std::optional<ZonedTime> SetReminderSheetLogic::targetAt() const {
  const auto lead = std::chrono::minutes(leadTime_.minutes().value_or(0));
  const TimePoint now = clock_->now();
  ZonedTime target = RemindersService::nextOccurrence(pickedTime(), *clock_);
  // A target still ahead can fire before now once the lead time is taken off: such a reminder
  // would never ring, so it moves on by days until it can.
  for (int day = 0; day < 3; ++day) {
    if (target.instant - lead > now) return target;
    target = nextDay(target);
  }
  return std::nullopt;
}

bool SetReminderSheetLogic::rolledToTomorrow() const {
  const auto target = targetAt();
  // Any target other than the pinned instant counts as rolled, and so does having no target at
  // all.
  return !target || target->instant != pinnedInstant_;
}

std::optional<TimePoint> SetReminderSheetLogic::fireAt() const {
  const auto target = targetAt();
  if (!target) return std::nullopt;
  return target->instant - std::chrono::minutes(leadTime_.minutes().value_or(0));
}

QString SetReminderSheetLogic::fireAtText() const {
  const auto fire = fireAt();
  // Shown on the viewer's clock, unlike the title, which names the time at the picked place.
  if (!fire || !args_.viewerLocation) return {};
  return formats_.dates.time(args_.viewerLocation->at(*fire));
}

QString SetReminderSheetLogic::defaultTitle() {
  const ZonedTime picked = pickedTime();
  const QString time =
      picked.location ? formats_.dates.time(picked.location->at(picked.instant)) : QString();
  // The sheet's own entity decides: a reminder for the user's own place is "there".
  const auto& entity = args_.entity;
  const QString name =
      entity && entity->name() ? QString::fromStdString(*entity->name()).trimmed() : QString();
  // Remembering the text is what later lets onTimeChanged recognise a title the user has not
  // touched.
  lastDefaultTitle_ = name.isEmpty() ? formats_.l10n.remindersDefaultTitleThere(time)
                                     : formats_.l10n.remindersDefaultTitleForEntity(name, time);
  return lastDefaultTitle_;
}

// Takes over an instant the controls moved to. Without one, the pinned time and entity are
// returned for the controls to restore, and nothing here changes. The instant is pinned before the
// title is compared, since defaultTitle reads it. A title that differs from the last default was
// typed by the user and is left alone.
SetReminderSheetLogic::TimeChange SetReminderSheetLogic::onTimeChanged(
    const std::optional<ZonedDateTime>& instant, const std::optional<Entity>& focalEntity,
    const QString& titleText) {
  TimeChange change;
  if (!instant) {
    const ZoneLocationPtr place = placeOf(args_);
    if (place) change.restore = std::make_pair(place->at(pinnedInstant_), pinnedEntity_);
    return change;
  }
  pinnedInstant_ = startOfMinute(instant->instant, placeOf(args_));
  // A missing focal entity keeps the one pinned before.
  if (focalEntity) pinnedEntity_ = focalEntity;
  if (titleText == lastDefaultTitle_) change.refreshedTitle = defaultTitle();
  return change;
}

std::optional<SetReminderSheetLogic::SaveRequest> SetReminderSheetLogic::saveRequest(
    const QString& titleText, const QString& noteText) {
  const auto target = targetAt();
  if (!target) return std::nullopt;
  SaveRequest request;
  request.title = trimmed(titleText);
  // A title of nothing but spaces is replaced by the default one, so a request does not carry an
  // empty title.
  if (request.title.empty()) request.title = defaultTitle().toStdString();
  request.note = trimmed(noteText);
  request.target = *target;
  request.leadTime = leadTime_;
  request.displayTimeZone = target->location ? target->location->name() : std::string("UTC");
  request.cloudEnabled = sendToAllDevices_;
  // Taken from the sheet's own entity and not from pinnedEntity_, which may be the user: a
  // reminder for the user carries no entity id.
  if (args_.entity) request.entityId = args_.entity->id();
  return request;
}

QString SetReminderSheetLogic::messageFor(ReminderSaveOutcome outcome) const {
  const auto& l10n = formats_.l10n;
  switch (outcome) {
    case ReminderSaveOutcome::noUpcomingTime:
      return l10n.remindersSaveNoUpcomingTimeError();
    case ReminderSaveOutcome::signedOut:
      return l10n.remindersSaveSignedOutError();
    case ReminderSaveOutcome::demoEntity:
      return l10n.remindersSaveDemoError();
    case ReminderSaveOutcome::failed:
      return l10n.remindersSaveFailedError();
    case ReminderSaveOutcome::saved:
    case ReminderSaveOutcome::busy:
    // These outcomes have no message and fall through to the empty text.
    case ReminderSaveOutcome::permissionRefused:
      break;
  }
  return {};
}

// The parameters are taken by value so that they live in the coroutine's frame and outlast a sheet
// that closes during the wait. A missing request is reported before a missing service.
QCoro::Task<ReminderSaveResult> saveReminderThrough(
    std::shared_ptr<RemindersService> service, std::optional<Reminder> existing,
    std::optional<SetReminderSheetLogic::SaveRequest> request, std::function<bool()> signedIn) {
  if (!request) co_return ReminderSaveResult{ReminderSaveOutcome::noUpcomingTime, std::nullopt};
  if (!service) co_return ReminderSaveResult{ReminderSaveOutcome::failed, std::nullopt};
  std::optional<Reminder> saved;
  if (existing) {
    // An update passes no entity id, unlike a creation: the request's id plays no part in it.
    auto updating =
        service->updateReminder(*existing, request->title, request->target, request->leadTime,
                                request->displayTimeZone, request->cloudEnabled, request->note);
    saved = co_await std::move(updating);
  } else {
    auto creating = service->createReminder(request->title, request->target, request->leadTime,
                                            request->displayTimeZone, request->cloudEnabled,
                                            request->note, request->entityId);
    saved = co_await std::move(creating);
  }
  if (saved) {
    const bool forEntity = saved->entityId().has_value();
    auto posting =
        existing
            ? StatService::logReminderUpdated(saved->cloudEnabled(), forEntity, request->leadTime)
            : StatService::logReminderSet(saved->cloudEnabled(), forEntity, request->leadTime);
    // Detached, so the result reaches the sheet without waiting for the statistic.
    detachTask(std::weak_ptr<RemindersService>(service), "reminder statistic", std::move(posting));
    co_return ReminderSaveResult{ReminderSaveOutcome::saved, saved};
  }
  // The service answers none without saying why: tell the user what kept it.
  if (request->entityId && DemoMode::instance().ownsEntity(*request->entityId)) {
    co_return ReminderSaveResult{ReminderSaveOutcome::demoEntity, std::nullopt};
  }
  if (signedIn && !signedIn()) {
    co_return ReminderSaveResult{ReminderSaveOutcome::signedOut, std::nullopt};
  }
  co_return ReminderSaveResult{ReminderSaveOutcome::failed, std::nullopt};
}

}  // namespace meridale
