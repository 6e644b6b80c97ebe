#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include <notifications/local_notification_scheduler.h>
#include <records/clock.h>
#include <reminders/reminders_service.h>

#include "reminders_ui/reminder_texts.h"

namespace meridale {

class Box;

// What the reminder views reach of the application: set by the program once the reminders
// service exists (and by tests and the gallery). Views hold no service longer than one call.
struct RemindersViewServices {
  std::weak_ptr<RemindersService> service;
  std::weak_ptr<LocalNotificationScheduler> scheduler;
  const Clock* clock = &Clock::system();
  Box* settings = nullptr;  // the box "settings"
  // Whether a user is signed in; none: the central store's uid.
  std::function<bool()> signedIn;

  static void set(RemindersViewServices services);
  static const RemindersViewServices& current();

  bool isSignedIn() const;
  bool cloudNotificationsDefault() const;
  // The texts of the nearest localisation scope above `context` (English without one), the
  // user's clock format and digits.
  ReminderTextFormats formatsFor(const QObject* context) const;
};

}  // namespace meridale
