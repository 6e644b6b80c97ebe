#include "ui/sun_painter.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>
#include <utility>

namespace meridale {
namespace {

constexpr qreal kPad = 3 * SunPainter::kSigma;

// The sun's drawing surface: the item's box grown by the halo's reach.
class SunCanvas : public QQuickPaintedItem {
 public:
  SunCanvas(SunPainter* sun) : QQuickPaintedItem(sun), sun_(sun) { setAntialiasing(true); }
  void paint(QPainter* painter) override {
    const qreal dpr = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1;
    sun_->paintSun(*painter, QPointF(width() / 2, height() / 2), dpr);
  }

 private:
  SunPainter* sun_;
};

}  // namespace

SunPainter::SunPainter(QQuickItem* parent) : QQuickItem(parent), canvas_(new SunCanvas(this)) {
  canvas_->setPosition(QPointF(-kPad, -kPad));
}

void SunPainter::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit colorChanged();
  canvas_->update();
}

void SunPainter::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  canvas_->setSize(QSizeF(newGeometry.width() + 2 * kPad, newGeometry.height() + 2 * kPad));
}

void SunPainter::paintSun(QPainter& painter, QPointF centre, qreal dpr) {
  const qreal radius = width() / 2;
  if (radius <= 0) return;
  if (!halo_ || haloRadius_ != radius || haloDpr_ != dpr) {
    QPainterPath disc;
    disc.addEllipse(QPointF(radius, radius), radius, radius);
    BlurredMask sun = blurPath(disc, kSigma, dpr);
    // Solid style: the disc itself stays sharp over its own halo. Drawn into the mask once, so a
    // paint is one image (an antialiased disc per paint costs more than the whole halo).
    {
      QPainter p(&sun.alpha);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(dpr, dpr);
      p.translate(-sun.origin);
      p.fillPath(disc, Qt::black);
    }
    halo_ = std::make_shared<const BlurredMask>(std::move(sun));
    haloRadius_ = radius;
    haloDpr_ = dpr;
    ++blurs_;
    tinted_ = QImage();
  }
  if (tinted_.isNull() || tintedRgb_ != color_.rgba()) {
    tintBlurredMask(*halo_, color_, tinted_);
    tintedRgb_ = color_.rgba();
    ++tints_;
  }
  painter.drawImage(centre - QPointF(radius, radius) + halo_->origin, tinted_);
}

}  // namespace meridale
