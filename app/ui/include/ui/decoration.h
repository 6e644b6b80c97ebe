#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

#include <optional>

#include "themes/theme_data.h"
#include "ui/call_to_action.h"
#include "ui/superellipse.h"

class QPainter;

namespace meridale {

enum class DecorationShape { rectangle, circle, superellipse, stadium };

// A shadow of the decoration's shape: moved by `offset`, grown by `spread`, blurred with the
// sigma of `blurRadius` (see shadowSigma).
struct BoxShadow {
  QColor color;
  QPointF offset;
  qreal blurRadius = 0;
  qreal spread = 0;
  bool operator==(const BoxShadow&) const = default;
};

// What the kit paints under (or over) a control: shadows, a fill (a colour, or a vertical
// gradient instead of it) and a border on one shape. A rectangle uses `radii` as plain arcs, a
// superellipse as continuous-curvature corners; a circle and a stadium ignore them.
struct Decoration {
  QColor color = Qt::transparent;
  std::optional<VerticalGradient> gradient;
  QList<BoxShadow> shadows;
  std::optional<BorderSide> border;
  DecorationShape shape = DecorationShape::superellipse;
  CornerRadii radii;
  bool operator==(const Decoration&) const = default;
};

// The outline of `shape` in `rect`.
QPainterPath decorationPath(const QRectF& rect, const Decoration& decoration);
// Paints `decoration` anti-aliased into `rect`: shadows (blurred once per size and cached), the
// fill, then the border inside the shape. `dpr` is the pixel ratio the shadows are blurred at.
void paintDecoration(QPainter& painter, const QRectF& rect, const Decoration& decoration,
                     qreal dpr = 1);
// Paints a vertical gradient over `path` (top centre to bottom centre of `rect`).
void paintGradient(QPainter& painter, const QRectF& rect, const QPainterPath& path,
                   const VerticalGradient& gradient);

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
