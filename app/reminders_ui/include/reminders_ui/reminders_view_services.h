#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include <notifications/local_notification_scheduler.h>
#include <records/clock.h>
#include <reminders/reminders_service.h>

#include "reminders_ui/reminder_texts.h"

#include <box_store/box.h>

namespace meridale {

// What the reminder views ask of the program (its view scope), provided once the reminders
// service exists. Views hold no service longer than one call: after a sign-out they find none
// until the next user's is made.
struct RemindersViewServices {
  std::weak_ptr<RemindersService> service;
  std::weak_ptr<LocalNotificationScheduler> scheduler;
  const Clock* clock = &Clock::system();
  QPointer<Box> settings;  // the box "settings"
  // Whether a user is signed in.
  std::function<bool()> signedIn;

  const char* missing() const {
    if (service.expired()) return "service";
    if (scheduler.expired()) return "scheduler";
    if (clock == nullptr) return "clock";
    if (!settings) return "settings";
    if (!signedIn) return "signedIn";
    return nullptr;
  }

  bool isSignedIn() const;
  bool cloudNotificationsDefault() const;
  // The texts of the nearest localisation scope above `context` (English without one), the
  // user's clock format and digits.
  ReminderTextFormats formatsFor(const QObject* context) const;
};

}  // namespace meridale
