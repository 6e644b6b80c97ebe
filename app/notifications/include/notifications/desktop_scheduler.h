#pragma once

#include <functional>
#include <memory>

#include "notifications/local_notification_scheduler.h"

namespace meridale {

class BoxStore;

// The scheduler as the start-up builds it on this desktop: the freedesktop notification service
// on the session bus, the realtime wake timer, the queue in the box "notifications" of `boxes`,
// and the permission checks with `sheets` (QmlPermissionSheets in the application).
std::shared_ptr<LocalNotificationScheduler> makeDesktopNotificationScheduler(
    BoxStore& boxes, std::shared_ptr<PermissionSheets> sheets, std::function<void()> raiseWindow);

}  // namespace meridale
