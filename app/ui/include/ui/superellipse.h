#pragma once

#include <QPainterPath>
#include <QRectF>

namespace meridale {

// Corner radii, clockwise from the top left.
struct CornerRadii {
  qreal topLeft = 16;
  qreal topRight = 16;
  qreal bottomRight = 16;
  qreal bottomLeft = 16;

  static CornerRadii all(qreal r) { return {r, r, r, r}; }
  bool operator==(const CornerRadii&) const = default;
};

// How far a corner of radius r reaches along each of its two sides.
inline constexpr qreal kSuperellipseCornerExtent = 1.528665;

// The rounded superellipse: a rounded rectangle whose corners have continuous curvature. Each
// corner is three cubics spanning 1.528665 r along each side; the outer two start with zero
// curvature where they leave the straight edge, so no kink shows where a plain arc would start.
// A radius too large for its sides shrinks until both corners of a side fit.
QPainterPath roundedSuperellipse(const QRectF& rect, const CornerRadii& radii);

}  // namespace meridale
