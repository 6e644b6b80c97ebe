/*
 * Turns reminders into the words shown on cards and in detail views, and picks out those still
 * upcoming. The functions keep no state of their own: the caller looks up the entity, passes null
 * when there is none, and supplies the formats for language, dates and numbers. The target time is
 * read in the reminder's display zone, which need not be the device's.
 */
#include "reminders_ui/reminder_texts.h"

#include <l10n/locale_lookup.h>
#include <utils/enum_labels.h>

namespace meridale {
namespace {

QString dateTimeText(const ZonedDateTime& at, const ReminderTextFormats& formats) {
  return formats.dates.time(at) + u" \u00B7 "_qs + formats.dates.weekdayMonthDay(at);
}

// A null entity, a missing name and an empty name all count as having none. Callers rely on true
// meaning that both the entity and its displayName can be dereferenced.
bool hasOwnName(const Entity* entity) {
  if (entity == nullptr) return false;
  const auto name = entity->displayName();
  return name && !name->empty();
}

}  // namespace

ReminderTextFormats ReminderTextFormats::english(bool use24HourFormat) {
  return {lookupAppLocalizations(AppLocale("en")),
          AppDateFormat("en", use24HourFormat, NumberingSystem::latin),
          AppNumberFormat("en", NumberingSystem::latin)};
}

// Keeps what follows the last slash and turns underscores into spaces:
// "America/Argentina/Buenos_Aires" becomes "Buenos Aires". A name without a slash, such as "UTC",
// stays whole.
QString reminderZoneLabel(const std::string& displayTimeZone) {
  QString label = QString::fromStdString(displayTimeZone);
  const auto slash = label.lastIndexOf(u'/');
  if (slash >= 0) label = label.mid(slash + 1);
  return label.replace(u'_', u' ');
}

QString reminderLeadSuffix(std::optional<std::int64_t> leadMinutes,
                           const ReminderTextFormats& formats) {
  // A missing, zero or negative lead gives an empty text. The separator belongs to the suffix, so
  // the caller can append the result without checking it.
  if (!leadMinutes || *leadMinutes < 1) return {};
  return u" \u00B7 "_qs +
         localizedLabel(ReminderLeadTime::fromMinutes(leadMinutes), formats.l10n, formats.numbers);
}

QString reminderTargetLine(const Reminder& reminder, const Entity* entity,
                           const ReminderTextFormats& formats) {
  const ZonedDateTime target = reminder.displayLocation()->at(reminder.targetAt());
  const QString time = formats.dates.time(target);
  const QString date = formats.dates.weekdayMonthDay(target);
  // The zone is added just for an entity with its own name; one without is already shown by its
  // place in reminderEntityName.
  QString line = hasOwnName(entity) ? formats.l10n.remindersTargetTimeWithZone(
                                          date, time, reminderZoneLabel(reminder.displayTimeZone()))
                                    : formats.l10n.remindersTargetTime(date, time);
  return line + reminderLeadSuffix(reminder.leadMinutes(), formats);
}

// The order decides: no entity id means the user, an id without an entity is unknown, then the
// entity's own name is tried, then its place. The null check must come before entity is
// dereferenced below.
QString reminderEntityName(const Reminder& reminder, const Entity* entity,
                           const ReminderTextFormats& formats) {
  if (!reminder.entityId()) return formats.l10n.remindersYouLabel();
  if (entity == nullptr) return formats.l10n.commonUnknown();
  if (hasOwnName(entity)) return QString::fromStdString(*entity->displayName());
  return entity->userLocation() ? QString::fromStdString(entity->userLocation()->name())
                                : formats.l10n.commonUnknown();
}

std::vector<ReminderDetailRow> reminderDetailRows(const Reminder& reminder,
                                                  const TimeZoneLocation& deviceLocation,
                                                  const ReminderTextFormats& formats) {
  const auto& l10n = formats.l10n;
  const TimePoint target = reminder.targetAt();
  std::vector<ReminderDetailRow> rows;
  // The first two rows show one instant twice, in the reminder's zone and on the device's clock.
  rows.push_back({l10n.servicesUiInTimeZone(reminderZoneLabel(reminder.displayTimeZone())),
                  dateTimeText(reminder.displayLocation()->at(target), formats), false});
  rows.push_back(
      {l10n.servicesUiYourTime(), dateTimeText(deviceLocation.at(target), formats), false});
  // A reminder that fires exactly on time has no row for the lead, so the list holds three or four
  // rows.
  if (reminder.leadMinutes().value_or(0) > 0) {
    // The lead time's own label, the same in every language.
    static const auto english = ReminderTextFormats::english();
    rows.push_back({l10n.servicesUiNotified(),
                    localizedLabel(reminder.leadTime(), english.l10n, english.numbers), true});
  }
  rows.push_back(
      {l10n.servicesUiDelivery(),
       reminder.cloudEnabled() ? l10n.servicesUiAllDevices() : l10n.servicesUiThisDeviceOnly(),
       false});
  return rows;
}

// Copies the matches in the order given, without sorting, so the caller's order is the one
// displayed.
std::vector<Reminder> upcomingReminders(const std::vector<Reminder>& reminders,
                                        const Clock& clock) {
  std::vector<Reminder> upcoming;
  for (const auto& reminder : reminders) {
    if (reminder.isUpcoming(clock)) upcoming.push_back(reminder);
  }
  return upcoming;
}

}  // namespace meridale
