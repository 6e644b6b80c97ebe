#pragma once

#include <QString>

#include <optional>
#include <string>

#include <core/model/entity.h>
#include <core/model/reminder.h>
#include <records/clock.h>
#include <reminders/reminders_service.h>
#include <views/time_controls.h>

#include "reminders_ui/reminder_texts.h"

namespace meridale {

// What the set-reminder sheet opens on.
struct SetReminderArgs {
  // The moment and the place it was picked at: picked times are read in its zone, and the zone's
  // name becomes the reminder's display time zone.
  ZonedTime moment;
  // The zone of "your time"; also the own zone of the sheet's time controls.
  ZoneLocationPtr viewerLocation;
  // The person or place the reminder is for; none for the user's own time.
  std::optional<Entity> entity;
  // The reminder being edited; none for a new one.
  std::optional<Reminder> existing;

  // For editing `reminder`: its target in the viewer's zone when it names no entity, else in
  // the entity's zone, else (entity not loaded) in its own display zone.
  static SetReminderArgs forEdit(const Reminder& reminder, std::optional<Entity> entity,
                                 ZoneLocationPtr viewerLocation);
};

// Why a save ended without a reminder.
enum class ReminderSaveOutcome {
  saved,
  busy,               // a save is running already
  permissionRefused,  // notifications not allowed: the permission sheet said why
  noUpcomingTime,     // no day ahead on which the reminder could still fire
  signedOut,
  demoEntity,
  failed,  // the cloud refused it
};

// The set-reminder sheet without its view: the picked moment and the times derived from it, the
// default title, the fields' starting values and the values a save hands to the service. Times
// are recomputed against the clock on every read.
class SetReminderSheetLogic {
 public:
  // `user` is the user's own entity, none while there is none (the sheet then works in the
  // viewer's zone without the user's card).
  SetReminderSheetLogic(SetReminderArgs args, std::optional<Entity> user,
                        ReminderTextFormats formats, bool cloudNotificationsDefault,
                        const Clock& clock = Clock::system());

  const SetReminderArgs& args() const { return args_; }
  bool isEdit() const { return args_.existing.has_value(); }
  const std::optional<Entity>& user() const { return user_; }
  const ReminderTextFormats& formats() const { return formats_; }

  // The seed of the sheet's own time controls.
  TimeControlsInitialState initialControls() const;

  // The last moment chosen on a card, read in the place's zone.
  ZonedTime pickedTime() const;
  // The first occurrence of the picked wall time, on its day or the days after, whose fire time
  // still lies ahead; none when no such day comes (the save then refuses).
  std::optional<ZonedTime> targetAt() const;
  // The target is not the picked time itself.
  bool rolledToTomorrow() const;
  std::optional<TimePoint> fireAt() const;
  // The fire time in the viewer's zone ("" without one).
  QString fireAtText() const;

  // "It's 14:30 for Office" / "It's 14:30 there"; remembered as the last default title.
  QString defaultTitle();
  const QString& lastDefaultTitle() const { return lastDefaultTitle_; }
  const QString& initialTitle() const { return initialTitle_; }
  const QString& initialNote() const { return initialNote_; }

  ReminderLeadTime leadTime() const { return leadTime_; }
  void setLeadTime(ReminderLeadTime value) { leadTime_ = value; }
  bool sendToAllDevices() const { return sendToAllDevices_; }
  void setSendToAllDevices(bool value) { sendToAllDevices_ = value; }

  const std::optional<Entity>& pinnedEntity() const { return pinnedEntity_; }
  TimePoint pinnedInstant() const { return pinnedInstant_; }

  // A card of the sheet's store changed its instant (none: the card cleared it). Returns what
  // the store must be set back to when it was cleared; the instant is taken otherwise, and the
  // title is refreshed when `titleText` is still the last default title (`refreshedTitle`).
  struct TimeChange {
    std::optional<std::pair<ZonedDateTime, std::optional<Entity>>> restore;
    std::optional<QString> refreshedTitle;
  };
  TimeChange onTimeChanged(const std::optional<ZonedDateTime>& instant,
                           const std::optional<Entity>& focalEntity, const QString& titleText);

  // What a save hands to the service; none when no upcoming time is left.
  struct SaveRequest {
    std::string title;
    std::string note;
    ZonedTime target;
    ReminderLeadTime leadTime = ReminderLeadTime::exact;
    std::string displayTimeZone;
    bool cloudEnabled = true;
    std::optional<std::string> entityId;
  };
  std::optional<SaveRequest> saveRequest(const QString& titleText, const QString& noteText);

  // The user-facing text of an outcome without a reminder ("" when there is nothing to say).
  QString messageFor(ReminderSaveOutcome outcome) const;

 private:
  ZonedTime nextDay(const ZonedTime& time) const;

  SetReminderArgs args_;
  std::optional<Entity> user_;
  ReminderTextFormats formats_;
  const Clock* clock_;
  TimePoint pinnedInstant_;
  std::optional<Entity> pinnedEntity_;
  QString lastDefaultTitle_;
  QString initialTitle_;
  QString initialNote_;
  ReminderLeadTime leadTime_ = ReminderLeadTime::exact;
  bool sendToAllDevices_ = true;
};

// Saves through the service: asks nothing about permissions (the caller has), creates or updates
// the reminder, posts the statistic, and says why when no reminder came back.
struct ReminderSaveResult {
  ReminderSaveOutcome outcome = ReminderSaveOutcome::failed;
  std::optional<Reminder> reminder;
};
QCoro::Task<ReminderSaveResult> saveReminderThrough(
    std::shared_ptr<RemindersService> service, std::optional<Reminder> existing,
    std::optional<SetReminderSheetLogic::SaveRequest> request, std::function<bool()> signedIn);

}  // namespace meridale
