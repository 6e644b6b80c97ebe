#pragma once

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <optional>

namespace meridale {

// Paints a widget from a grab of itself, through a transform and inside an anti-aliased clip, both
// in the widget's own coordinates. The widget stays where it is, live: it keeps focus and input at
// its place, and each repaint grabs it anew.
class ChildPaintEffect final : public QGraphicsEffect {
 public:
  void setTransform(const QTransform& transform) {
    if (transform == transform_) return;
    transform_ = transform;
    updateBoundingRect();
    update();
  }
  void setClip(std::optional<QPainterPath> clip) {
    clip_ = std::move(clip);
    update();
  }
  bool isIdentity() const { return transform_.isIdentity() && !clip_; }

  QRectF boundingRectFor(const QRectF& rect) const override { return transform_.mapRect(rect); }

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setWorldTransform(transform_, /*combine=*/true);
    if (clip_) {
      // Filling the path with the picture gives soft edges, which a clip region would not.
      painter->setPen(Qt::NoPen);
      painter->setBrush(QBrush(pixmap));
      painter->setBrushOrigin(offset);
      painter->drawPath(*clip_);
    } else {
      painter->drawPixmap(offset, pixmap);
    }
    painter->restore();
  }

 private:
  QTransform transform_;
  std::optional<QPainterPath> clip_;
};

}  // namespace meridale
