/*
 * Draws one vector image over an item's whole area, stretching it when the proportions differ.
 */
#include "drag_hand_item.h"

#include <QPainter>
#include <QSvgRenderer>

namespace meridale {

namespace {
QSvgRenderer& hand() {
  // Parsed at the first paint, then shared by every item.
  static QSvgRenderer renderer(QStringLiteral(":/assets/vectors/drag_hand.svg"));
  return renderer;
}
}  // namespace

DragHandItem::DragHandItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
}

void DragHandItem::paint(QPainter* painter) {
  hand().render(painter, QRectF(QPointF(0, 0), size()));
}

}  // namespace meridale
