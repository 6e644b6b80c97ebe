#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>

#include <functional>
#include <optional>
#include <string>

#include <core/model/entity.h>
#include <views/time_controls.h>

namespace meridale {

// What the reminder sheet is opened with: the user's zone, the entity (none for the user's own
// place) and the pinned moment.
struct SetReminderRequest {
  QPointer<QQuickItem> context;
  ZoneLocationPtr myLocation;
  std::optional<Entity> entity;
  ZonedDateTime dateTime;
};

// The neighbours "Set Reminder" needs, in the program's view scope once the reminder views
// have their services.
struct SetReminderHooks {
  // Whether notifications are allowed, after asking the user when they are not yet.
  std::function<QCoro::Task<bool>(QPointer<QQuickItem>)> ensurePermission;
  // Opens the reminder sheet and completes when it closes.
  std::function<QCoro::Task<void>(SetReminderRequest)> showSheet;
  // The id of the user's own entity, none without one.
  std::function<std::optional<std::string>()> myEntityId;

  const char* missing() const {
    if (!ensurePermission) return "ensurePermission";
    if (!showSheet) return "showSheet";
    if (!myEntityId) return "myEntityId";
    return nullptr;
  }
};

// The time-control bar's "Set Reminder": a reminder at the pinned moment for `entity` (none:
// the store's focal entity). Nothing opens while live, without permission, or once `context` is
// gone. Answers whether the sheet was opened.
QCoro::Task<bool> runSetReminder(QPointer<QQuickItem> context, QPointer<TimeControlsStore> store,
                                 std::optional<Entity> entity, SetReminderHooks hooks);

}  // namespace meridale
