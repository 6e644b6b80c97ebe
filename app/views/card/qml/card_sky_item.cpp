#include "card_sky_item.h"

#include <QPainter>

namespace meridale {

CardSkyItem::CardSkyItem(QQuickItem* parent) : SkyItem(parent) {
  setAntialiasing(true);
}

void CardSkyItem::setRadius(qreal& field, double value) {
  if (field == value) return;
  field = value;
  emit shapeChanged();
  QQuickPaintedItem::update();
}

void CardSkyItem::paint(QPainter* painter) {
  if (radii_ != CornerRadii::all(0)) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(roundedSuperellipse(QRectF(0, 0, width(), height()), radii_));
  }
  SkyItem::paint(painter);
}

}  // namespace meridale
