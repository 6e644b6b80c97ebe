/*
 * Answers the reminder views' questions about sign-in, delivery default and formats.
 */
#include "reminders_ui/reminders_view_services.h"

#include <box_store/box.h>
#include <l10n/locale_lookup.h>

namespace meridale {

bool RemindersViewServices::isSignedIn() const {
  return signedIn();
}

bool RemindersViewServices::cloudNotificationsDefault() const {
  if (auto reminders = service.lock()) return reminders->cloudNotificationsEnabled();
  // With the service gone the stored setting decides; without settings the answer is true.
  return !settings || settings->getBool("cloud_notifications", true);
}

ReminderTextFormats RemindersViewServices::formatsFor(const QObject* context) const {
  return {AppLocalizations::of(context), AppDateFormat::of(context, settings),
          AppNumberFormat::of(context, settings)};
}

}  // namespace meridale
