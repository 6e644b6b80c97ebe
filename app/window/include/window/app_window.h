#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "window/platform_tray_helper.h"
#include "window/window_geometry.h"
#include "window/window_manager.h"

namespace meridale {

class Box;
class AppWindow;

// Saves moves and resizes, tracks the focus and hides the tray window when the user leaves it.
// Registered with the window-management facility by `setupWindowManager`.
class AppWindowListener final : public WindowListener {
 public:
  explicit AppWindowListener(AppWindow& window) : window_(window) {}
  void onWindowResized() override;
  void onWindowMoved() override;
  void onWindowFocus() override;
  void onWindowBlur() override;

 private:
  AppWindow& window_;
};

// The application's window operations over the window-management facility: reveal, hide, quit,
// the return to the regular window mode, the set-up at start, and the run-time state the tray
// logic and the views read. One lives for the whole process (its state survives a
// re-initialisation after sign-out).
class AppWindow : public QObject {
  Q_OBJECT
  // Views bind to these.
  Q_PROPERTY(bool windowFocus READ windowFocus NOTIFY windowFocusChanged)
  Q_PROPERTY(int windowToolbarHeight READ windowToolbarHeight NOTIFY windowToolbarHeightChanged)
  // The tray-window mode ("show_in_system_tray"): no drag strip and no window buttons then.
  Q_PROPERTY(bool showInSystemTray READ showInSystemTray NOTIFY showInSystemTrayChanged)

 public:
  // `settings` gives the box "settings", or nullptr while the box store is not open.
  AppWindow(WindowManager& manager, const PlatformTrayHelper& placement,
            std::function<Box*()> settings, QObject* parent = nullptr);
  ~AppWindow() override;

  WindowManager& manager() const { return manager_; }
  const PlatformTrayHelper& placement() const { return placement_; }
  // The box "settings"; throws std::logic_error while the box store is not open.
  Box& settings() const;
  Box* settingsIfOpen() const { return settings_(); }

  // True after the window gained the focus, false after it lost it; true at start.
  bool windowFocus() const { return windowFocus_; }
  void setWindowFocus(bool focused);
  // False while a switch between the window modes moves the window.
  bool trayTransitionSettled() const { return trayTransitionSettled_; }
  void setTrayTransitionSettled(bool settled) { trayTransitionSettled_ = settled; }
  // True while the tray icon's menu is open: the menu takes the focus, which is no sign that the
  // user left the tray window.
  bool trayMenuOpen() const { return trayMenuOpen_; }
  void setTrayMenuOpen(bool open) { trayMenuOpen_ = open; }
  // The title-bar height as the facility reported it at the last `cacheWindowToolbarHeight`.
  int windowToolbarHeight() const { return windowToolbarHeight_; }

  bool showInSystemTray() const;

  // Hands a press-and-move on the title strip to the window manager.
  Q_INVOKABLE void startDragging() { manager_.startDragging(); }

  // Asks the facility for the title-bar height and keeps it.
  void cacheWindowToolbarHeight();

  // The window set-up of the start-up sequence: modes, size, position and the event listener;
  // shows and focuses the window outside the tray-window mode. A saved position that no
  // current screen shows is moved into the nearest screen's work area (the stored value stays
  // until the user moves the window).
  // `firstRun`: no size or place was stored yet (logged).
  void setupWindowManager(bool firstRun = false);
  // The fallback of a set-up that failed: back in the taskbar, revealed.
  void revealRegularWindow();
  // Undoes the set-up's listener: the window's moves and focus no longer reach the application
  // (its end, before the box "settings" goes).
  void stopListening();

  // Focuses, shows and restores the window.
  void revealWindow();
  void revealWindowOnActiveSpace() { revealWindow(); }
  // Hides the window; the application keeps running with its tray icon.
  void closeWindow();
  // Closes the window and ends the application through the exit handler: a hidden window's close
  // alone would leave the event loop running.
  void quitApp();
  // How the application ends (the program's orderly exit); none: closing the window is all.
  void setExitHandler(std::function<void()> exit) { exit_ = std::move(exit); }
  // Back to the regular window mode (sign-out); does nothing while the box store is not open.
  void restoreRegularWindowMode();

  AppWindowListener& listener() { return *listener_; }
  // True (once) when `position` is the move of a clamped saved position at set-up.
  bool takeClampedMove(QPointF position);

 signals:
  void windowFocusChanged();
  void windowToolbarHeightChanged();
  void showInSystemTrayChanged();

 private:
  WindowManager& manager_;
  const PlatformTrayHelper& placement_;
  std::function<Box*()> settings_;
  std::unique_ptr<AppWindowListener> listener_;
  bool windowFocus_ = true;
  bool trayTransitionSettled_ = true;
  bool trayMenuOpen_ = false;
  std::function<void()> exit_;
  int windowToolbarHeight_ = 0;
  std::optional<QPointF> clampedMove_;
  Box* watched_ = nullptr;
  bool shownInTray_ = false;
};

}  // namespace meridale
