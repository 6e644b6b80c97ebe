#pragma once

#include <QGraphicsEffect>
#include <QPainter>
#include <QTransform>

namespace meridale {

// Paints a widget from a grab of itself through a transform in its own coordinates. The widget
// stays where it is, live: it keeps focus and input at its place, and each repaint grabs anew.
class TransformGraphicsEffect final : public QGraphicsEffect {
 public:
  void setTransform(const QTransform& transform) {
    if (transform == transform_) return;
    transform_ = transform;
    updateBoundingRect();
    update();
  }
  const QTransform& transform() const { return transform_; }

  QRectF boundingRectFor(const QRectF& rect) const override { return transform_.mapRect(rect); }

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setWorldTransform(transform_, /*combine=*/true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
  }

 private:
  QTransform transform_;
};

}  // namespace meridale
