/*
 * Paints three quarters of a ring, from twelve o'clock clockwise to nine o'clock, in the set
 * colour and stroke width.
 */
#include "ui/tazel_spinner_arc.h"

#include <QPainter>

namespace meridale {

TazelSpinnerArc::TazelSpinnerArc(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void TazelSpinnerArc::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit changed();
  update();
}

void TazelSpinnerArc::setStrokeWidth(qreal width) {
  if (strokeWidth_ == width) return;
  strokeWidth_ = width;
  emit changed();
  update();
}

void TazelSpinnerArc::paint(QPainter* painter) {
  const qreal half = strokeWidth_ / 2;
  // The pen is centred on its path, so the box shrinks by half a stroke per side: a 20 pixel item
  // with a stroke of 4 gets a 16 pixel box.
  const QRectF box = QRectF(0, 0, width(), height()).adjusted(half, half, -half, -half);
  if (box.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, strokeWidth_);
  pen.setCapStyle(Qt::FlatCap);
  painter->setPen(pen);
  // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
  painter->drawArc(box, 90 * 16, -270 * 16);
}

}  // namespace meridale
