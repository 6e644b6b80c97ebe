/*
 * Paints a picture cropped to a circle and a progress arc over it. Every setter goes through set,
 * which stores a changed value, emits the shared changed signal and asks for a repaint. paint
 * keeps a scaled copy of the picture between calls, so that progress updates need not scale it
 * again.
 */
#include "upload/upload_progress_ring.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace meridale {

UploadProgressRing::UploadProgressRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

template <typename T>
void UploadProgressRing::set(T& field, const T& value) {
  // Setting an equal value ends here, so it causes neither a signal nor a repaint.
  if (field == value) return;
  field = value;
  emit changed();
  update();
}

void UploadProgressRing::setPicture(const QImage& picture) {
  // The scaled copy belongs to the old picture; left in place, it could still pass the size test
  // in paint.
  scaled_ = QImage();
  set(picture_, picture);
}
void UploadProgressRing::setPictureRadius(qreal radius) {
  set(pictureRadius_, radius);
}
void UploadProgressRing::setValue(qreal value) {
  set(value_, value);
}
void UploadProgressRing::setColor(const QColor& color) {
  set(color_, color);
}
void UploadProgressRing::setStrokeWidth(qreal width) {
  set(strokeWidth_, width);
}

void UploadProgressRing::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre(width() / 2, height() / 2);
  if (!picture_.isNull() && pictureRadius_ > 0) {
    // The picture covers the circle, cropped to its middle; scaled once per size.
    const int side = static_cast<int>(std::ceil(2 * pictureRadius_));
    if (scaled_.isNull() || scaled_.width() < side || scaled_.height() < side) {
      scaled_ =
          picture_.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    const QRectF circle(centre.x() - pictureRadius_, centre.y() - pictureRadius_,
                        2 * pictureRadius_, 2 * pictureRadius_);
    QPainterPath clip;
    clip.addEllipse(circle);
    // Saved and restored around the clip, which would otherwise cut off the arc too.
    painter->save();
    painter->setClipPath(clip);
    // The middle square of the copy: with radius 50 a 400x200 picture is scaled to 200x100, and
    // the source starts at x 50, y 0.
    const QRectF source((scaled_.width() - side) / 2.0, (scaled_.height() - side) / 2.0, side,
                        side);
    painter->drawImage(circle, scaled_, source);
    painter->restore();
  }
  if (value_ < 0) return;
  // A stroke lies half on each side of its path, so without the inset its outer half would fall
  // outside the item.
  const qreal half = strokeWidth_ / 2;
  const QRectF box = QRectF(0, 0, width(), height()).adjusted(half, half, -half, -half);
  if (box.isEmpty()) return;
  QPen pen(color_, strokeWidth_);
  pen.setCapStyle(Qt::FlatCap);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
  const int span = static_cast<int>(std::lround(std::clamp(value_, 0.0, 1.0) * 360 * 16));
  // The start is twelve o'clock and the minus sign turns clockwise: a value of 0.25 gives a span
  // of -1440, which ends at three o'clock.
  painter->drawArc(box, 90 * 16, -span);
}

}  // namespace meridale
