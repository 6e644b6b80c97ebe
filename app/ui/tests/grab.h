#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <cmath>

namespace meridale {

// Window grabs in logical coordinates: at pixel ratio 2 a logical pixel is four device pixels,
// so the same probes hold at either ratio (the suite also runs with QT_SCALE_FACTOR=2). The
// software scene graph's grabs do not carry their ratio: the application's is taken then.
inline qreal grabRatio(const QImage& grab) {
  return grab.devicePixelRatio() != 1 ? grab.devicePixelRatio() : qGuiApp->devicePixelRatio();
}

inline QRgb logicalPixel(const QImage& grab, int x, int y) {
  const qreal r = grabRatio(grab);
  return grab.pixel(static_cast<int>(std::floor(x * r)), static_cast<int>(std::floor(y * r)));
}

inline QColor logicalPixelColor(const QImage& grab, int x, int y) {
  return QColor::fromRgba(logicalPixel(grab, x, y));
}

inline QImage logicalCopy(const QImage& grab, const QRect& area) {
  const qreal r = grabRatio(grab);
  return grab.copy(QRect(static_cast<int>(area.x() * r), static_cast<int>(area.y() * r),
                         static_cast<int>(area.width() * r), static_cast<int>(area.height() * r)));
}

}  // namespace meridale
