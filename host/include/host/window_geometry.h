#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace meridale {

// The window's place and size in physical pixels: logical units scaled by dpi / 96, each product
// truncated toward zero.
QRect scaledWindowGeometry(QPoint origin, QSize size, int dpi);

}  // namespace meridale
