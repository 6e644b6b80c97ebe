#include "ui/decoration.h"

#include <QPainter>
#include <algorithm>

#include "ui/blurred_mask.h"

namespace meridale {

QPainterPath decorationPath(const QRectF& rect, const Decoration& decoration) {
  QPainterPath path;
  switch (decoration.shape) {
    case DecorationShape::rectangle: {
      const auto& r = decoration.radii;
      if (r.topLeft <= 0 && r.topRight <= 0 && r.bottomRight <= 0 && r.bottomLeft <= 0) {
        path.addRect(rect);
      } else {
        // Qt rounds all corners alike; per-corner radii are rare enough to take the largest.
        const qreal radius =
            std::min({std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft}),
                      rect.width() / 2, rect.height() / 2});
        path.addRoundedRect(rect, radius, radius);
      }
      break;
    }
    case DecorationShape::circle: {
      const qreal d = std::min(rect.width(), rect.height());
      path.addEllipse(QRectF(rect.center() - QPointF(d / 2, d / 2), QSizeF(d, d)));
      break;
    }
    case DecorationShape::stadium: {
      const qreal radius = std::min(rect.width(), rect.height()) / 2;
      path.addRoundedRect(rect, radius, radius);
      break;
    }
    case DecorationShape::superellipse:
      path = roundedSuperellipse(rect, decoration.radii);
      break;
  }
  return path;
}

void paintGradient(QPainter& painter, const QRectF& rect, const QPainterPath& path,
                   const VerticalGradient& gradient) {
  if (gradient.colors.isEmpty()) return;
  QLinearGradient brush(QPointF(rect.center().x(), rect.top()),
                        QPointF(rect.center().x(), rect.bottom()));
  const auto n = gradient.colors.size();
  for (qsizetype i = 0; i < n; ++i) {
    const qreal at = gradient.stops.size() == n ? gradient.stops[i]
                     : n == 1                   ? 0.0
                                                : static_cast<qreal>(i) / static_cast<qreal>(n - 1);
    brush.setColorAt(std::clamp(at, 0.0, 1.0), gradient.colors[i]);
  }
  painter.fillPath(path, brush);
}

namespace {

QByteArray shapeKey(const QRectF& rect, const Decoration& d) {
  return QByteArray::number(static_cast<int>(d.shape)) + ':' + QByteArray::number(rect.width()) +
         'x' + QByteArray::number(rect.height()) + ':' + QByteArray::number(d.radii.topLeft) + ',' +
         QByteArray::number(d.radii.topRight) + ',' + QByteArray::number(d.radii.bottomRight) +
         ',' + QByteArray::number(d.radii.bottomLeft);
}

}  // namespace

void paintDecoration(QPainter& painter, const QRectF& rect, const Decoration& decoration,
                     qreal dpr) {
  if (rect.isEmpty()) return;
  const bool gradient = decoration.gradient && !decoration.gradient->colors.isEmpty();
  const bool fill = gradient || decoration.color.alpha() > 0;
  const bool border =
      decoration.border && decoration.border->width > 0 && decoration.border->color.alpha() > 0;
  if (!fill && !border && decoration.shadows.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const BoxShadow& shadow : decoration.shadows) {
    if (shadow.color.alpha() == 0) continue;
    const QRectF grown =
        QRectF(QPointF(0, 0), rect.size())
            .adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    const QPainterPath path = decorationPath(grown, decoration);
    const qreal sigma = shadowSigma(shadow.blurRadius);
    const QPointF at = rect.topLeft() + shadow.offset;
    if (sigma <= 0) {
      painter.fillPath(path.translated(at), shadow.color);
      continue;
    }
    const QByteArray key = shapeKey(grown, decoration) + '+' + QByteArray::number(shadow.spread);
    const auto mask = BlurredMaskCache::shared().mask(key, path, sigma, dpr);
    paintBlurredMask(painter, *mask, shadow.color, at);
  }
  if (fill) {
    const QPainterPath path = decorationPath(rect, decoration);
    if (gradient) {
      paintGradient(painter, rect, path, *decoration.gradient);
    } else {
      painter.fillPath(path, decoration.color);
    }
  }
  if (border) {
    const qreal half = decoration.border->width / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(decoration.border->color, decoration.border->width));
    painter.drawPath(decorationPath(rect.adjusted(half, half, -half, -half), decoration));
  }
  painter.restore();
}

Decoration roundedSuperellipseBorder(CornerRadii radii, std::optional<BorderSide> side) {
  Decoration out;
  out.shape = DecorationShape::superellipse;
  out.radii = radii;
  out.border = side;
  return out;
}

}  // namespace meridale
