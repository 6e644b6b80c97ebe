/*
 * Assembles the reminder scheduler for the desktop from the notification service, the queue box
 * and the realtime timer.
 */
#include "notifications/desktop_scheduler.h"

#include <box_store/box_store.h>

namespace meridale {

std::shared_ptr<LocalNotificationScheduler> makeDesktopNotificationScheduler(
    BoxStore& boxes, std::shared_ptr<PermissionSheets> sheets, std::function<void()> raiseWindow) {
  auto notifications = std::make_shared<FreedesktopNotifications>();
  LocalNotificationScheduler::Dependencies deps;
  deps.notifications = notifications;
  // Without sheets there is no permission helper, and the scheduler then takes the service's
  // availability as the permission.
  if (sheets) {
    deps.permissions = std::make_shared<PermissionUtils>(
        std::make_shared<DesktopPermissionFacility>(notifications), std::move(sheets));
  }
  // Only a pointer is kept, so the box must outlive the scheduler.
  deps.queue = &boxes.openBox(LocalNotificationScheduler::kQueueBox);
  deps.timer = std::make_shared<RealtimeWakeTimer>();
  deps.raiseWindow = std::move(raiseWindow);
  return std::make_shared<LocalNotificationScheduler>(std::move(deps));
}

}  // namespace meridale
