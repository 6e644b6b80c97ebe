#pragma once

#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace meridale {

// What the tray icon tells its listeners.
class SystemTrayListener {
 public:
  virtual ~SystemTrayListener() = default;
  virtual void onTrayIconMouseDown() {}
  virtual void onTrayIconMouseUp() {}
  virtual void onTrayIconRightMouseDown() {}
  virtual void onTrayIconRightMouseUp() {}
  virtual void onTrayMenuItemClick(int itemId) { (void)itemId; }
  // The context menu opened: popped up by us, or by the desktop's tray host on its own (a
  // StatusNotifierItem host draws the menu itself).
  virtual void onTrayMenuOpened() {}
  // The context menu went away, with or without a click on one of its items.
  virtual void onTrayMenuClosed() {}
};

// One item of the tray icon's context menu. `id` comes from the facility (`nextMenuItemId`).
struct TrayMenuItem {
  int id = 0;
  QString label;
  bool enabled = true;
  std::function<void()> onClick;
};

// The system-tray facility: one icon in the desktop's tray with its context menu.
class SystemTray {
 public:
  virtual ~SystemTray() = default;

  // The icon from an image file (SVG or bitmap); a template image follows the panel's colours
  // where the desktop supports that.
  virtual void setIcon(const QString& path, bool isTemplate) = 0;
  virtual void setToolTip(const QString& toolTip) = 0;
  // The menu of the icon, handed to the desktop's tray host, which may open it by itself; a
  // later call replaces it (new labels).
  virtual void setContextMenu(std::vector<TrayMenuItem> items) = 0;
  // Opens the context menu at the pointer without raising the application's window, unless it
  // is open already.
  virtual void popUpContextMenu() = 0;
  // The icon's rectangle on the virtual desktop, or nothing when the desktop does not say.
  virtual std::optional<QRectF> getBounds() const = 0;
  virtual void destroy() = 0;

  int nextMenuItemId() { return ++lastMenuItemId_; }

  // Runs the click handler of the menu item with that id; false when there is none.
  bool clickMenuItem(int itemId);

  void addListener(SystemTrayListener* listener);
  void removeListener(SystemTrayListener* listener);

 protected:
  const std::vector<TrayMenuItem>& menuItems() const { return menuItems_; }
  void storeMenuItems(std::vector<TrayMenuItem> items) { menuItems_ = std::move(items); }
  template <typename Event>
  void notifyListeners(Event event) {
    const std::vector<SystemTrayListener*> listeners = listeners_;
    for (SystemTrayListener* listener : listeners) event(*listener);
  }

 private:
  int lastMenuItemId_ = 0;
  std::vector<TrayMenuItem> menuItems_;
  std::vector<SystemTrayListener*> listeners_;
};

}  // namespace meridale
