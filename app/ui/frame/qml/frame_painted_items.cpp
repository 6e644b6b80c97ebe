/*
 * Paints two QML items by hand: an image filled with a single colour through its alpha, and a
 * bordered card with a shadow. The setters ignore equal values, otherwise store the new one,
 * signal it and call update(), which schedules a later paint from the stored values.
 */
#include "frame/frame_painted_items.h"

#include <QPainter>
#include <QQuickWindow>

#include "frame/frame_palette.h"
#include "ui/decoration.h"

namespace meridale {

TintedImage::TintedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void TintedImage::setSource(const QString& source) {
  if (source_ == source) return;
  source_ = source;
  // The tint needs an alpha channel to work on. A file that cannot be loaded leaves a null image,
  // for which paint() draws nothing.
  image_ = QImage(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  emit changed();
  update();
}

void TintedImage::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit changed();
  update();
}

void TintedImage::paint(QPainter* painter) {
  if (image_.isNull()) return;
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
  // Scaled in device pixels to stay sharp: a 24 by 24 item at ratio 1.5 asks for 36 by 36.
  const QSize size(qRound(width() * dpr), qRound(height() * dpr));
  if (size.isEmpty()) return;
  QImage tinted = image_.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter ink(&tinted);
  // SourceIn keeps the image's alpha and replaces its colours with the fill.
  ink.setCompositionMode(QPainter::CompositionMode_SourceIn);
  ink.fillRect(tinted.rect(), color_);
  ink.end();
  // Set after the fill, which works in raw pixels; from here the 36 pixel image measures 24 units,
  // as the centring below expects.
  tinted.setDevicePixelRatio(dpr);
  const QSizeF shown = tinted.deviceIndependentSize();
  painter->drawImage(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                     tinted);
}

ElevatedCard::ElevatedCard(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void ElevatedCard::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit changed();
  update();
}

void ElevatedCard::setBorderColor(const QColor& color) {
  if (borderColor_ == color) return;
  borderColor_ = color;
  emit changed();
  update();
}

void ElevatedCard::setRadius(qreal radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  emit changed();
  update();
}

void ElevatedCard::paint(QPainter* painter) {
  // The inset leaves room for the shadow inside the item; an item no larger than twice the margin
  // paints nothing.
  const QRectF card =
      boundingRect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
  if (card.isEmpty()) return;
  Decoration decoration =
      roundedSuperellipseBorder(CornerRadii::all(radius_), BorderSide{borderColor_, 1});
  decoration.color = color_;
  decoration.shadows = elevation12Shadows();
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
  paintDecoration(*painter, card, decoration, dpr);
}

}  // namespace meridale
