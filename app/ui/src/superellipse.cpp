#include "ui/superellipse.h"

#include <algorithm>
#include <array>

namespace meridale {
namespace {

// One corner at the origin with its sides along +x and +y and r = 1, from the x side to the y
// side.
constexpr std::array<QPointF, 9> kCorner = {{
    {1.528665, 0},
    {1.08849296, 0},
    {0.86840694, 0},
    {0.63149379, 0.07491139},
    {0.37282383, 0.16905956},
    {0.16905956, 0.37282383},
    {0.07491139, 0.63149379},
    {0, 0.86840694},
    {0, 1.08849296},
}};
constexpr QPointF kCornerEnd{0, 1.528665};

// Appends the corner at `origin`, where `ux` points along the side we come from (backwards) and
// `uy` along the side we go to.
void corner(QPainterPath& path, QPointF origin, QPointF ux, QPointF uy, qreal r, bool first) {
  auto at = [&](QPointF p) { return origin + ux * (p.x() * r) + uy * (p.y() * r); };
  if (first) {
    path.moveTo(at(kCorner[0]));
  } else {
    path.lineTo(at(kCorner[0]));
  }
  path.cubicTo(at(kCorner[1]), at(kCorner[2]), at(kCorner[3]));
  path.cubicTo(at(kCorner[4]), at(kCorner[5]), at(kCorner[6]));
  path.cubicTo(at(kCorner[7]), at(kCorner[8]), at(kCornerEnd));
}

}  // namespace

QPainterPath roundedSuperellipse(const QRectF& rect, const CornerRadii& radii) {
  QPainterPath path;
  if (rect.isEmpty()) return path;
  const qreal w = rect.width();
  const qreal h = rect.height();
  auto fit = [](qreal r, qreal a, qreal b, qreal sideA, qreal sideB) {
    // Two neighbouring corners share each side.
    const qreal limitA =
        sideA / ((std::max(r, 0.0) + std::max(a, 0.0)) * kSuperellipseCornerExtent);
    const qreal limitB =
        sideB / ((std::max(r, 0.0) + std::max(b, 0.0)) * kSuperellipseCornerExtent);
    return std::max(0.0, r * std::min({1.0, limitA, limitB}));
  };
  const qreal tl =
      radii.topLeft > 0 ? fit(radii.topLeft, radii.topRight, radii.bottomLeft, w, h) : 0;
  const qreal tr =
      radii.topRight > 0 ? fit(radii.topRight, radii.topLeft, radii.bottomRight, w, h) : 0;
  const qreal br =
      radii.bottomRight > 0 ? fit(radii.bottomRight, radii.bottomLeft, radii.topRight, w, h) : 0;
  const qreal bl =
      radii.bottomLeft > 0 ? fit(radii.bottomLeft, radii.bottomRight, radii.topLeft, w, h) : 0;
  // Clockwise from the top edge: each corner comes in along one side and leaves along the next.
  corner(path, rect.topRight(), {-1, 0}, {0, 1}, tr, true);
  corner(path, rect.bottomRight(), {0, -1}, {-1, 0}, br, false);
  corner(path, rect.bottomLeft(), {1, 0}, {0, -1}, bl, false);
  corner(path, rect.topLeft(), {0, 1}, {1, 0}, tl, false);
  path.closeSubpath();
  return path;
}

}  // namespace meridale
