#include "card_sky_item.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

#include "shared_pictures.h"

namespace meridale {

namespace {

// Painted skies by look and size, shared by every card and window: about fifty card skies.
SharedPictures& skyPictures() {
  static SharedPictures pictures(8 * 1024 * 1024);
  return pictures;
}

}  // namespace

CardSkyItem::CardSkyItem(QQuickItem* parent) : SkyItem(parent) {
  setAntialiasing(true);
}

void CardSkyItem::setRadius(qreal& field, double value) {
  if (field == value) return;
  field = value;
  emit shapeChanged();
  QQuickPaintedItem::update();
}

void CardSkyItem::paintShape(QPainter& painter, const SkyFrame& frame, QSizeF area) const {
  if (radii_ != CornerRadii::all(0)) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedSuperellipse(QRectF(QPointF(), area), radii_));
  }
  paintFrame(painter, frame, area);
}

void CardSkyItem::appendShapeToKey(QByteArray& key) const {
  appendToKey(key, radii_.topLeft);
  appendToKey(key, radii_.topRight);
  appendToKey(key, radii_.bottomRight);
  appendToKey(key, radii_.bottomLeft);
}

std::optional<CornerRadii> CardSkyItem::shapeRadii() const {
  // Clipped twice, the sky is one picture.
  if (radius() > 0 && radii_ != CornerRadii::all(0)) return std::nullopt;
  return radius() > 0 ? CornerRadii::all(radius()) : radii_;
}

int CardSkyItem::bandRows() const {
  // A card is drawn again by whole rows while a scrub moves (its row's backdrops): the bands
  // of its other pictures, which stay off Qt's pool at that.
  return SharedPictureNode::kBandRows;
}

SharedPictures& CardSkyItem::pictures() const {
  return skyPictures();
}

int CardSkyItem::paintedImages() {
  return skyPictures().painted();
}

}  // namespace meridale
