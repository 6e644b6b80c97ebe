#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include <core/model/entity.h>
#include <core/model/reminder.h>
#include <home/time_control_reminder.h>
#include <sheets/bottom_sheet_route.h>
#include <views/time_controls.h>

#include "reminders_ui/reminder_sheet_views.h"
#include "reminders_ui/set_reminder_sheet_logic.h"

namespace meridale {

class SetReminderSheetState;

// Opens the set-reminder sheet. The route's `finished` carries true (Done, View all), false
// (Cancel) or nothing (closed). Null, with a warning, when no sheet host is found.
class SetReminderBottomSheet {
 public:
  SetReminderBottomSheet() = delete;

  static BottomSheetRoute* show(QQuickItem* context, ZoneLocationPtr viewerLocation,
                                std::optional<Entity> entity, ZonedTime moment,
                                std::optional<Reminder> existing = std::nullopt);
  // For an existing reminder; `entity` is the one it names when loaded.
  static BottomSheetRoute* edit(QQuickItem* context, std::optional<Entity> entity,
                                ZoneLocationPtr location, const Reminder& reminder);
  // The state shown by the last call, while its sheet lives (tests and the gallery).
  static SetReminderSheetState* lastState();
};

// What the time-control bar's "Set Reminder" uses in the program: the notification permission of
// the current scheduler (allowed without one, as the sheet's own save does), the set-reminder
// sheet at the picked moment in the entity's zone (the user's own without an entity) until it
// closes, and the signed-in user's entity id.
SetReminderHooks setReminderSheetHooks();

// The details sheet of a tapped reminder.
class ReminderDetailsBottomSheet {
 public:
  ReminderDetailsBottomSheet() = delete;

  static BottomSheetRoute* show(QQuickItem* context, const Reminder& reminder);
  // What the sheet shows: reminderTitle, note, rows [{label, value, highlight}], texts.
  static QVariantMap contentFor(const Reminder& reminder, const QObject* context);
};

// The sheets above, as the program opens them.
class QuickReminderSheetViews final : public ReminderSheetViews {
 public:
  static const QuickReminderSheetViews& instance();
  SetReminderHooks setReminderHooks() const override { return setReminderSheetHooks(); }
  bool showDetails(QQuickItem* view, const Reminder& reminder) const override {
    return ReminderDetailsBottomSheet::show(view, reminder) != nullptr;
  }
};

// The reminder sheets for views.
class Reminders : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  // The set-reminder sheet at the store's moment (now when none is pinned), for its focal entity
  // unless that is the user's own, with the store's own zone as "your time".
  Q_INVOKABLE meridale::BottomSheetRoute* openSetReminder(QQuickItem* context,
                                                          meridale::TimeControlsStore* store);
  // The texts of the cloud-notifications tile: {title, subtitle}.
  Q_INVOKABLE QVariantMap cloudTileTexts(QObject* context) const;
};

// An entity record from a view: the shared record or its stored JSON map; none otherwise.
std::optional<Entity> entityFromVariant(const QVariant& value);

}  // namespace meridale
