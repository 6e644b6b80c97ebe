#pragma once

#include <QObject>
#include <memory>

#include "window/system_tray.h"

class QMenu;
class QSystemTrayIcon;

namespace meridale {

// The system-tray facility over QSystemTrayIcon. The menu is handed to Qt's icon, so an XEmbed
// tray gets it on a right click and a StatusNotifierItem host over D-Bus (which draws it
// itself); a press of either button still reaches the listeners, which may pop it up too.
class QtSystemTray final : public QObject, public SystemTray {
  Q_OBJECT

 public:
  explicit QtSystemTray(QObject* parent = nullptr);
  ~QtSystemTray() override;

  void setIcon(const QString& path, bool isTemplate) override;
  void setToolTip(const QString& toolTip) override;
  void setContextMenu(std::vector<TrayMenuItem> items) override;
  void popUpContextMenu() override;
  std::optional<QRectF> getBounds() const override;
  void destroy() override;

  QSystemTrayIcon* icon() const { return icon_.get(); }
  QMenu* menu() const { return menu_.get(); }

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace meridale
