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

void CardSkyItem::paint(QPainter* painter) {
  const SkyFrame frame = frameToPaint();
  painter->setOpacity(paintedOpacity());
  paintShape(*painter, frame, size());
}

int CardSkyItem::paintedImages() {
  return skyPictures().painted();
}

QSGNode* CardSkyItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<SharedPictureNode*>(old);
  const QSizeF area = size();
  const double opacity = paintedOpacity();
  QQuickWindow* shown = window();
  if (shown == nullptr || area.isEmpty() || opacity <= 0) {
    delete node;
    return nullptr;
  }
  const qreal dpr = shown->effectiveDevicePixelRatio();
  const QSize pixels(static_cast<int>(std::ceil(area.width() * dpr)),
                     static_cast<int>(std::ceil(area.height() * dpr)));
  const SkyFrame frame = frameToPaint();
  // The look in 8-bit colours: skies that differ by less paint alike.
  QByteArray key;
  key.reserve(96);
  for (const SkyColor& color : frame.gradient.colors()) appendToKey(key, color.toArgb());
  appendToKey(key, static_cast<int>(std::lround(frame.starOpacity * 1000)));
  appendToKey(key, pixels.width());
  appendToKey(key, pixels.height());
  appendToKey(key, dpr);
  appendToKey(key, radii_.topLeft);
  appendToKey(key, radii_.topRight);
  appendToKey(key, radii_.bottomRight);
  appendToKey(key, radii_.bottomLeft);
  appendToKey(key, radius());
  appendToKey(key, grayscale());
  appendToKey(key, enforceMinHeight());
  appendToKey(key, minHeight());
  appendToKey(key, flatColor().isValid() ? flatColor().rgba() : 0u);
  appendToKey(key, flatColor().isValid());

  if (node == nullptr) node = new SharedPictureNode(shown);
  node->show(skyPictures(), shown, key, pixels, dpr, QRectF(QPointF(), area),
             [&](QPainter& painter) { paintShape(painter, frame, area); });
  node->setOpacity(opacity);
  return node;
}

}  // namespace meridale
