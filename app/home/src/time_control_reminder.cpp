#include "home/time_control_reminder.h"

#include <utility>

namespace meridale {

QCoro::Task<bool> runSetReminder(QPointer<QQuickItem> context, QPointer<TimeControlsStore> store,
                                 std::optional<Entity> entity, SetReminderHooks hooks) {
  if (!store) co_return false;
  const auto dateTime = store->customDateTime();
  if (!entity) entity = store->focalEntity();
  if (!dateTime) co_return false;
  // Without a way to ask, notifications count as not allowed.
  bool allowed = false;
  if (hooks.ensurePermission) {
    auto asked = hooks.ensurePermission(context);
    allowed = co_await std::move(asked);
  }
  if (!context || !store || !allowed) co_return false;
  // A reminder for the user's own place carries no entity.
  const auto mine = hooks.myEntityId ? hooks.myEntityId() : std::nullopt;
  if (entity && mine && entity->id() == *mine) entity.reset();
  if (!hooks.showSheet) co_return false;
  SetReminderRequest request{context, store->myLocation(), std::move(entity), *dateTime};
  auto sheet = hooks.showSheet(std::move(request));
  co_await std::move(sheet);
  co_return true;
}

}  // namespace meridale
