#include "window/qt_system_tray.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

namespace meridale {

namespace {

// An SVG drawn at the sizes trays and window lists ask for.
QIcon iconFromFile(const QString& path) {
  if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) return QIcon(path);
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return {};
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QtSystemTray::QtSystemTray(QObject* parent) : QObject(parent) {}

QtSystemTray::~QtSystemTray() = default;

void QtSystemTray::setIcon(const QString& path, bool /*isTemplate: no such look on X11*/) {
  if (!icon_) {
    icon_ = std::make_unique<QSystemTrayIcon>();
    // Both buttons act on the press. The second press of a quick pair comes as a double click.
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                notifyListeners([](SystemTrayListener& l) { l.onTrayIconMouseDown(); });
              } else if (reason == QSystemTrayIcon::Context) {
                notifyListeners([](SystemTrayListener& l) { l.onTrayIconRightMouseDown(); });
              }
            });
  }
  icon_->setIcon(iconFromFile(path));
  if (menu_ && icon_->contextMenu() != menu_.get()) icon_->setContextMenu(menu_.get());
  icon_->show();
}

void QtSystemTray::setToolTip(const QString& toolTip) {
  if (icon_) icon_->setToolTip(toolTip);
}

void QtSystemTray::setContextMenu(std::vector<TrayMenuItem> items) {
  std::unique_ptr<QMenu> old = std::move(menu_);
  menu_ = std::make_unique<QMenu>();
  connect(menu_.get(), &QMenu::aboutToShow, this,
          [this] { notifyListeners([](SystemTrayListener& l) { l.onTrayMenuOpened(); }); });
  connect(menu_.get(), &QMenu::aboutToHide, this,
          [this] { notifyListeners([](SystemTrayListener& l) { l.onTrayMenuClosed(); }); });
  for (const TrayMenuItem& item : items) {
    QAction* action = menu_->addAction(item.label);
    action->setEnabled(item.enabled);
    const int id = item.id;
    connect(action, &QAction::triggered, this, [this, id] {
      notifyListeners([id](SystemTrayListener& l) { l.onTrayMenuItemClick(id); });
    });
  }
  storeMenuItems(std::move(items));
  if (icon_) icon_->setContextMenu(menu_.get());
  // Later: the old menu may be the one whose item is running this.
  if (old) {
    old->close();
    old->disconnect(this);
    old.release()->deleteLater();
  }
}

void QtSystemTray::popUpContextMenu() {
  // An XEmbed tray's right click has shown the menu already.
  if (menu_ && !menu_->isVisible()) menu_->popup(QCursor::pos());
}

std::optional<QRectF> QtSystemTray::getBounds() const {
  if (!icon_ || !icon_->isVisible()) return std::nullopt;
  return QRectF(icon_->geometry());
}

void QtSystemTray::destroy() {
  if (icon_) icon_->setContextMenu(nullptr);
  if (menu_) {
    menu_->close();
    menu_.release()->deleteLater();
  }
  if (icon_) icon_->hide();
  icon_.reset();
  storeMenuItems({});
}

}  // namespace meridale
