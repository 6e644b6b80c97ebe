#pragma once

#include <home/time_control_reminder.h>

class QQuickItem;

namespace meridale {

class Reminder;

// The reminder sheets the program opens itself: the home page's "Set Reminder" and the details
// of a tapped reminder. The QML module implements them and gives them out with
// reminderSheetViews() (qml_module/app_qml_module.h).
class ReminderSheetViews {
 public:
  virtual ~ReminderSheetViews() = default;

  // What the time-control bar's "Set Reminder" uses: the notification permission of the
  // current scheduler, the set-reminder sheet until it closes, the user's own entity id.
  virtual SetReminderHooks setReminderHooks() const = 0;
  // The details sheet of `reminder` over `view`, which must be in a view tree of the engine;
  // false when none could be shown.
  virtual bool showDetails(QQuickItem* view, const Reminder& reminder) const = 0;
};

}  // namespace meridale
