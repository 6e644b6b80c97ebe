#include "services_system/dev_mode.h"

#include <iostream>

namespace meridale {

QProperty<bool>& appDevMode() {
  static QProperty<bool> value(false);
  return value;
}

void toggleDebugMode() {
  std::cout << "Toggling dev mode" << std::endl;
  appDevMode() = !appDevMode().value();
}

}  // namespace meridale
