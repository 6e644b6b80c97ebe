/*
 * Holds the process-wide developer flag, which starts off and lives only in memory; assigning a
 * new value notifies its observers.
 */
#include "services_system/dev_mode.h"

#include <tazel_logger/tazel_logger.h>

namespace meridale {

QProperty<bool>& appDevMode() {
  static QProperty<bool> value(false);
  return value;
}

void toggleDebugMode() {
  TazelLogger::info("Toggling dev mode");
  appDevMode() = !appDevMode().value();
}

}  // namespace meridale
