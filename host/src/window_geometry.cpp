/*
 * Scales a window's position and size from 96 dpi to the given dpi.
 */
#include "host/window_geometry.h"

namespace meridale {

QRect scaledWindowGeometry(QPoint origin, QSize size, int dpi) {
  const double scale = dpi / 96.0;
  // The cast drops the fraction: at 120 dpi, 101 becomes 126.
  const auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
  return {scaled(origin.x()), scaled(origin.y()), scaled(size.width()), scaled(size.height())};
}

}  // namespace meridale
