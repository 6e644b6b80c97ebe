/*
 * Turns Qt's screens into Display values. They are built anew at each call, so a Display already
 * handed out does not follow later screen changes.
 */
#include "window/qt_screen_retriever.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace meridale {

namespace {

Display displayOf(const QScreen& screen) {
  const QRect geometry = screen.geometry();
  const QRect available = screen.availableGeometry();
  const double ratio = screen.devicePixelRatio();
  Display display;
  display.id = screen.name();
  if (!screen.model().isEmpty()) display.name = screen.model();
  display.size = geometry.size();
  display.visiblePosition = QPointF(available.topLeft());
  display.visibleSize = QSizeF(available.size());
  display.scaleFactor = ratio;
  // The only scaled field; the others stay logical. A 1920 x 1080 screen at (1920, 0) with a ratio
  // of 2 becomes 3840 x 2160 at (3840, 0), which PlatformTrayHelper::displayBoundsOf divides back
  // by scaleFactor.
  display.displayRect = QRectF(geometry.x() * ratio, geometry.y() * ratio, geometry.width() * ratio,
                               geometry.height() * ratio);
  return display;
}

}  // namespace

Display QtScreenRetriever::getPrimaryDisplay() const {
  const QScreen* primary = QGuiApplication::primaryScreen();
  // Without a primary screen the caller gets a default Display, not an error.
  return primary != nullptr ? displayOf(*primary) : Display{};
}

std::vector<Display> QtScreenRetriever::getAllDisplays() const {
  std::vector<Display> displays;
  for (const QScreen* screen : QGuiApplication::screens()) displays.push_back(displayOf(*screen));
  return displays;
}

QPointF QtScreenRetriever::getCursorScreenPoint() const {
  return QCursor::pos();
}

std::optional<Display> QtScreenRetriever::getDisplayUnderMouse() const {
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) return std::nullopt;
  return displayOf(*screen);
}

}  // namespace meridale
