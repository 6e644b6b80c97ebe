#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "window/system_tray.h"

namespace meridale {

class AppWindow;
class Box;
class TimerSource;
class TimerHandle;
class ScreenRetriever;
struct Display;

enum class TrayIconClick { left, right };

// "TrayIconClick.left", "TrayIconClick.right".
QString trayIconClickText(TrayIconClick click);

// One entry of the tray icon's menu.
struct TrayMenuEntry {
  QString label;
  std::function<void()> action;
};

// Listens to the tray facility for the application: presses of the icon's buttons become
// `TrayIconClick`s (a click acts on the press), menu clicks run their entry's action.
class TrayManagerBackend final : public SystemTrayListener {
 public:
  using Callback = std::function<void(TrayIconClick)>;

  // Neither the tray facility nor the screens are owned.
  TrayManagerBackend(SystemTray& tray, const ScreenRetriever& screens)
      : tray_(tray), screens_(screens) {}
  ~TrayManagerBackend() override;

  // The icon, the tooltip "Meridale" and one menu item per entry.
  void init(const std::vector<TrayMenuEntry>& entries, Callback callback);
  // Replaces the menu's items (their labels in another language).
  void setEntries(const std::vector<TrayMenuEntry>& entries);
  // Told when the context menu has opened, and when it has gone away.
  void setMenuOpenedCallback(std::function<void()> callback) { menuOpened_ = std::move(callback); }
  void setMenuClosedCallback(std::function<void()> callback) { menuClosed_ = std::move(callback); }
  // The icon's bounds when usable: not empty, centred on some screen.
  std::optional<QRectF> getIconBounds() const;
  void popUpContextMenu();
  void destroy();

  void onTrayIconMouseDown() override;
  void onTrayIconRightMouseDown() override;
  void onTrayMenuItemClick(int itemId) override;
  void onTrayMenuOpened() override;
  void onTrayMenuClosed() override;

 private:
  SystemTray& tray_;
  const ScreenRetriever& screens_;
  Callback callback_;
  std::function<void()> menuOpened_;
  std::function<void()> menuClosed_;
  bool listening_ = false;
};

// The tray icon file: the program's icon, drawn by us.
QString trayIconPath();

// A new backend over the tray facility, the only backend on this desktop.
std::unique_ptr<TrayManagerBackend> createTrayIconBackend(SystemTray& tray,
                                                          const ScreenRetriever& screens);

// Owns the tray icon and its menu and switches between the regular window mode and the
// tray-window mode (the window docked next to the tray icon, without a taskbar entry and
// without window buttons, hidden when it loses the focus).
class SystemManager {
 public:
  // How long after its menu closed a window counts as not given the focus back.
  static constexpr std::chrono::milliseconds kMenuFocusSettle{300};

  struct Options {
    // The box "general", for "is_first_run"; nullptr reads the default (true).
    std::function<Box*()> generalBox;
    // Goes to a location of the router ("/settings").
    std::function<void(const QString&)> goTo;
    std::shared_ptr<TimerSource> timers;
    // "Check for updates..." and "What's new in Meridale" of the menu; absent: no such entry.
    std::function<void()> checkForUpdates;
    std::function<void()> showWhatsNew;
  };

  SystemManager(AppWindow& window, std::unique_ptr<TrayManagerBackend> backend, Options options);
  ~SystemManager();

  // Loads the saved tray position and builds the menu in the persisted language; the menu
  // follows each later change of the language.
  QCoro::Task<void> init();
  // Removes the tray icon.
  QCoro::Task<void> dispose();

  void onSystemTrayEvent(TrayIconClick click);
  // The left click in the tray-window mode: hides the window when it is shown and focused now.
  QCoro::Task<void> onToggleWindow();
  // The menu's "Toggle Window": the menu took the focus when it opened, so the window counts as
  // focused when it was so at that moment.
  QCoro::Task<void> onToggleWindowFromMenu();
  QCoro::Task<void> onShowPreferences();
  // Enters (true) or leaves (false) the tray-window mode. When the switch fails, the stored
  // mode and the window (taskbar entry, buttons, always on top) go back to how they were and
  // the failure reaches the caller.
  QCoro::Task<void> toggleSystemTrayMode(bool show);
  QCoro::Task<void> moveWindowToSystemTray(bool animate, const Display& display);
  QCoro::Task<std::optional<QPointF>> trayIconPosition(std::optional<QPointF> fallback = {});
  // The user's own always-on-top preference.
  bool isAlwaysOnTop() const;

  QPointF trayPosition() const { return trayPosition_; }
  TrayManagerBackend& backend() { return *backend_; }

 private:
  QCoro::Task<void> dropBorrowedAlwaysOnTop();
  QCoro::Task<void> toggleWindow(bool shownAndFocused);
  std::vector<TrayMenuEntry> buildMenu();
  void popUpMenu();
  void onMenuOpened();
  void onMenuClosed();

  AppWindow& window_;
  std::unique_ptr<TrayManagerBackend> backend_;
  Options options_;
  QPointF trayPosition_;
  // Whether the window was shown and focused when the menu last opened.
  bool focusAtMenuOpen_ = false;
  // Whether one of the menu's items ran since it last opened.
  bool menuItemRan_ = false;
  std::shared_ptr<TimerHandle> menuClosedCheck_;
  // Holds the listening to the language's key while the icon is there.
  std::unique_ptr<QObject> languageListening_;
  // Cleared when the manager goes, for the switches still waiting on a timer.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace meridale
