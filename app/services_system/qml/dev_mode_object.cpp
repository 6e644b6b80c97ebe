/*
 * Reads go straight to the process-wide flag, and the notifier kept in notifier_ turns each change
 * of it into enabledChanged.
 */
#include "dev_mode_object.h"

#include "services_system/dev_mode.h"

namespace meridale {

DevModeObject::DevModeObject(QObject* parent) : QObject(parent) {
  notifier_ = appDevMode().addNotifier([this] { emit enabledChanged(); });
}

bool DevModeObject::enabled() const {
  return appDevMode().value();
}

void DevModeObject::toggle() {
  toggleDebugMode();
}

}  // namespace meridale
