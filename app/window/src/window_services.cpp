/*
 * Builds the window's parts on one another; a SystemManager created here keeps references to these
 * members, so it must be gone before the services are destroyed.
 */
#include "window/window_services.h"

namespace meridale {

WindowServices::WindowServices(QWindow& window, std::function<Box*()> settings)
    : manager_(window),
      placement_(screens_),
      appWindow_(manager_, placement_, std::move(settings)) {}

WindowServices::~WindowServices() = default;

std::shared_ptr<SystemManager> WindowServices::createSystemManager(SystemManager::Options options) {
  return std::make_shared<SystemManager>(appWindow_, createTrayIconBackend(tray_, screens_),
                                         std::move(options));
}

}  // namespace meridale
