#include "ui/decoration.h"

#include <QPainter>
#include <algorithm>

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

void paintDecoration(QPainter& painter, const QRectF& rect, const Decoration& decoration) {
  if (rect.isEmpty()) return;
  const bool fill = decoration.color.alpha() > 0;
  const bool border =
      decoration.border && decoration.border->width > 0 && decoration.border->color.alpha() > 0;
  if (!fill && !border) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (fill) {
    painter.setBrush(decoration.color);
    painter.drawPath(decorationPath(rect, decoration));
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
