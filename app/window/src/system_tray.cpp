/*
 * Keeps the tray's listeners, without nulls or duplicates, and runs menu actions by item id.
 */
#include "window/system_tray.h"

#include <algorithm>

namespace meridale {

bool SystemTray::clickMenuItem(int itemId) {
  for (const TrayMenuItem& item : menuItems_) {
    if (item.id == itemId) {
      if (item.enabled && item.onClick) item.onClick();
      // True means the id was found, even if the item is disabled or has no action.
      return true;
    }
  }
  return false;
}

void SystemTray::addListener(SystemTrayListener* listener) {
  if (listener != nullptr &&
      std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void SystemTray::removeListener(SystemTrayListener* listener) {
  std::erase(listeners_, listener);
}

}  // namespace meridale
