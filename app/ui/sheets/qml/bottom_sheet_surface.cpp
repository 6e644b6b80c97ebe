/*
 * Paints the sheet's background by handing a superellipse decoration, built afresh from the
 * current radius and colour on each paint, to the shared decoration painter; a setter asks for a
 * repaint only when its value really changes.
 */
#include "sheets/bottom_sheet_surface.h"

#include <QPainter>

#include "ui/decoration.h"

namespace meridale {

BottomSheetSurface::BottomSheetSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void BottomSheetSurface::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit changed();
  update();
}

void BottomSheetSurface::setRadius(qreal radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  emit changed();
  update();
}

void BottomSheetSurface::paint(QPainter* painter) {
  Decoration decoration = roundedSuperellipseBorder(CornerRadii::all(radius_));
  decoration.color = color_;
  paintDecoration(*painter, QRectF(0, 0, width(), height()), decoration);
}

}  // namespace meridale
