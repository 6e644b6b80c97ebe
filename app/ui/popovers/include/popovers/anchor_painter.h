#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <optional>

#include "popovers/anchored_side.h"
#include "themes/theme_data.h"
#include "ui/decoration.h"

class QPainter;

namespace meridale {

// The body of an anchored pop-over: a rounded box with a small arrow on one edge pointing at the
// anchor, the shadows under both, and an optional border running round box and arrow as one
// outline. The arrow stands outside the box's rectangle.
struct AnchorPainter {
  AnchorEdge edge = AnchorEdge::top;
  std::optional<BorderSide> borderSide;
  QColor fillColor = Qt::white;
  // Where the arrow's base starts along its edge; none: centred. Negative counts from the end.
  std::optional<qreal> anchorOffset;
  QList<BoxShadow> shadows;
  qreal radius = 8;
  qreal arrowDepth = 7;
  qreal arrowWidth = 11;

  // The pop-over's shadow: black at 10 %, blur radius 16 (its offset is not applied).
  static QList<BoxShadow> defaultShadows();

  // Where the arrow's base starts along its edge before it is kept out of the corners.
  qreal unclampedArrowStart(const QSizeF& size) const;
  // The rectangle all arrow coordinates are based on.
  QRectF getAnchorRect(const QSizeF& size) const;
  QPainterPath getAnchorPath(const QSizeF& size, bool inner = false) const;
  QPainterPath getOuterPath(const QRectF& rect) const;
  QPainterPath getInnerPath(const QRectF& rect) const;
  // How far beyond the box the painting reaches (arrow and shadows).
  qreal bleed() const;

  // Paints into a box of `size` with its top-left corner at the painter's origin; `dpr` is the
  // pixel ratio the shadows are blurred for.
  void paint(QPainter& painter, const QSizeF& size, qreal dpr = 1) const;

  bool shouldRepaint(const AnchorPainter& old) const;
};

}  // namespace meridale
