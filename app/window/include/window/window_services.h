#pragma once

#include <functional>
#include <memory>

#include "window/app_window.h"
#include "window/platform_tray_helper.h"
#include "window/qt_screen_retriever.h"
#include "window/qt_system_tray.h"
#include "window/qt_window_manager.h"
#include "window/system_manager.h"

class QWindow;

namespace meridale {

class Box;

// The window facilities of the program over its one top-level window, made once per process:
// the window-management, screen and tray facilities, the placement and the window operations.
// A `SystemManager` is made anew at each initialisation over the same tray.
class WindowServices {
 public:
  // `settings` gives the box "settings", or nullptr while the box store is not open.
  WindowServices(QWindow& window, std::function<Box*()> settings);
  ~WindowServices();
  WindowServices(const WindowServices&) = delete;
  WindowServices& operator=(const WindowServices&) = delete;

  QtWindowManager& manager() { return manager_; }
  const ScreenRetriever& screens() const { return screens_; }
  const PlatformTrayHelper& placement() const { return placement_; }
  QtSystemTray& tray() { return tray_; }
  AppWindow& appWindow() { return appWindow_; }

  std::shared_ptr<SystemManager> createSystemManager(SystemManager::Options options);

 private:
  QtWindowManager manager_;
  QtScreenRetriever screens_;
  PlatformTrayHelper placement_;
  QtSystemTray tray_;
  AppWindow appWindow_;
};

}  // namespace meridale
