#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include <core/model/entity.h>
#include <core/model/reminder.h>
#include <core/time/time_zone_location.h>
#include <l10n/app_localizations.h>
#include <records/clock.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

namespace meridale {

// The catalogue, dates and digits one view writes its texts with.
struct ReminderTextFormats {
  AppLocalizations l10n;
  AppDateFormat dates;
  AppNumberFormat numbers;

  // English, 24-hour, Latin digits: for code that runs outside a view.
  static ReminderTextFormats english(bool use24HourFormat = false);
};

// The last segment of a zone id, underscores as spaces: "America/New_York" → "New York"; an id
// without "/" ("UTC") is shown whole.
QString reminderZoneLabel(const std::string& displayTimeZone);

// " · 1 hour before" for lead minutes of 1 or more, else empty.
QString reminderLeadSuffix(std::optional<std::int64_t> leadMinutes,
                           const ReminderTextFormats& formats);

// The card's target line: the target time at the reminder's place and its date, with the zone's
// label when the card names a place by name, and the lead time.
QString reminderTargetLine(const Reminder& reminder, const Entity* entity,
                           const ReminderTextFormats& formats);

// Whom the reminder is for: "You" without an entity id, the entity's name for its source, else
// its location's name; "Unknown" when the named entity is not loaded.
QString reminderEntityName(const Reminder& reminder, const Entity* entity,
                           const ReminderTextFormats& formats);

// One line of the details sheet's panel.
struct ReminderDetailRow {
  QString label;
  QString value;
  bool highlight = false;
  friend bool operator==(const ReminderDetailRow&, const ReminderDetailRow&) = default;
};

// The details sheet's rows: the target at the reminder's place and in the device's zone, the
// lead time when there is one, and the delivery.
std::vector<ReminderDetailRow> reminderDetailRows(const Reminder& reminder,
                                                  const TimeZoneLocation& deviceLocation,
                                                  const ReminderTextFormats& formats);

// The pending reminders that still fire after now, in the list's order.
std::vector<Reminder> upcomingReminders(const std::vector<Reminder>& reminders, const Clock& clock);

}  // namespace meridale
