/*
 * Draws a card's shadows into an item larger than the card, so the blur has room outside the
 * edges. New shadows or radii run through rebuild, which turns the QML values into one decoration
 * and works out the margin they need. Painting takes that margin off again to find the card, so
 * the item has to be sized with the current reach.
 */
#include "card_shadow_item.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

#include <ui/blurred_mask.h>

namespace meridale {

CardShadowItem::CardShadowItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  decoration_.color = Qt::transparent;
}

void CardShadowItem::setShadows(const QVariantList& value) {
  if (shadows_ == value) return;
  shadows_ = value;
  rebuild();
}

void CardShadowItem::setRadii(const QVariantList& value) {
  if (radii_ == value) return;
  radii_ = value;
  rebuild();
}

void CardShadowItem::rebuild() {
  decoration_.shadows.clear();
  reach_ = 0;
  for (const QVariant& entry : shadows_) {
    const QVariantMap map = entry.toMap();
    BoxShadow shadow;
    shadow.color = map.value("color").value<QColor>();
    shadow.offset = QPointF(map.value("x").toDouble(), map.value("y").toDouble());
    shadow.blurRadius = map.value("blur").toDouble();
    shadow.spread = map.value("spread").toDouble();
    decoration_.shadows.append(shadow);
    // The neediest shadow sets the margin, as a Gaussian has all but faded at three sigmas. With a
    // sigma of 5, spread 2 and offset (0, 4) a shadow needs 15 + 2 + 4 + 1 = 22.
    reach_ = std::max(reach_,
                      3 * shadowSigma(shadow.blurRadius) + std::abs(shadow.spread) +
                          std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y())) + 1);
  }
  CornerRadii radii = CornerRadii::all(0);
  // A list of any other length counts as square corners.
  if (radii_.size() == 4) {
    radii = {radii_[0].toDouble(), radii_[1].toDouble(), radii_[2].toDouble(),
             radii_[3].toDouble()};
  }
  decoration_.radii = radii;
  decoration_.shape =
      radii == CornerRadii::all(0) ? DecorationShape::rectangle : DecorationShape::superellipse;
  emit changed();
  update();
}

void CardShadowItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  update();
}

void CardShadowItem::paint(QPainter* painter) {
  if (decoration_.shadows.isEmpty()) return;
  // The item is the card grown by the shadows' reach on every side.
  const QRectF card(reach_, reach_, width() - 2 * reach_, height() - 2 * reach_);
  if (card.width() <= 0 || card.height() <= 0) return;
  paintDecoration(*painter, card, decoration_,
                  window() ? window()->effectiveDevicePixelRatio() : 1.0);
}

}  // namespace meridale
