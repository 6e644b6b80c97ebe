#include "reminders_ui/reminders_view_services.h"

#include <box_store/box.h>
#include <l10n/locale_lookup.h>
#include <services/app_manager_object.h>

namespace meridale {
namespace {

RemindersViewServices& slot() {
  static RemindersViewServices services;
  return services;
}

}  // namespace

void RemindersViewServices::set(RemindersViewServices services) {
  if (services.clock == nullptr) services.clock = &Clock::system();
  slot() = std::move(services);
}

const RemindersViewServices& RemindersViewServices::current() {
  return slot();
}

bool RemindersViewServices::isSignedIn() const {
  if (signedIn) return signedIn();
  return !AppManagerObject::instance()->uid().isEmpty();
}

bool RemindersViewServices::cloudNotificationsDefault() const {
  if (auto reminders = service.lock()) return reminders->cloudNotificationsEnabled();
  return settings == nullptr || settings->getBool("cloud_notifications", true);
}

ReminderTextFormats RemindersViewServices::formatsFor(const QObject* context) const {
  return {AppLocalizations::of(context), AppDateFormat::of(context, settings),
          AppNumberFormat::of(context, settings)};
}

}  // namespace meridale
