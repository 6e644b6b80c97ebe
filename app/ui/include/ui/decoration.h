#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

#include "themes/theme_data.h"
#include "ui/superellipse.h"

class QPainter;

namespace meridale {

enum class DecorationShape { rectangle, circle, superellipse, stadium };

// What the kit paints under (or over) a control: a fill and a border on one shape. A rectangle
// uses `radii` as plain arcs, a superellipse as continuous-curvature corners; a circle and a
// stadium ignore them.
struct Decoration {
  QColor color = Qt::transparent;
  std::optional<BorderSide> border;
  DecorationShape shape = DecorationShape::superellipse;
  CornerRadii radii;
  bool operator==(const Decoration&) const = default;
};

// The outline of `shape` in `rect`.
QPainterPath decorationPath(const QRectF& rect, const Decoration& decoration);
// Paints `decoration` anti-aliased into `rect`; the border lies inside the shape.
void paintDecoration(QPainter& painter, const QRectF& rect, const Decoration& decoration);

// The kit's standard shape: the rounded superellipse with 16 on every corner and no border,
// unless told otherwise.
Decoration roundedSuperellipseBorder(CornerRadii radii = {},
                                     std::optional<BorderSide> side = std::nullopt);

// Defaults of preferences read by several views.
struct Defaults {
  // "tag_clock_mode": "average" or "median".
  static constexpr char tagClockMode[] = "average";
};

}  // namespace meridale
