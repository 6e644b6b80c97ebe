/*
 * Computes the geometry of a header that stays painted while scrolling uses up its layout space,
 * and picks a spacing with the platform's value ahead of the general one.
 */
#include "ui/layout_helpers.h"

#include <algorithm>

namespace meridale {

SliverGeometry pinnedHeaderGeometry(const SliverConstraints& c, qreal extent) {
  const qreal paint = std::min(extent, c.remainingPaintExtent - c.overlap);
  // With extent 50, 30 left to paint, no overlap and scroll offset 10, paint is 30 and layout 20.
  const qreal layout = std::max<qreal>(0, paint - c.scrollOffset);
  SliverGeometry g;
  g.scrollExtent = extent;
  g.paintExtent = paint;
  g.paintOrigin = c.overlap;
  g.layoutExtent = layout;
  g.maxPaintExtent = extent;
  g.maxScrollObstructionExtent = extent;
  g.hitTestExtent = paint;
  g.cacheExtent = layout;
  g.visible = paint > 0;
  g.hasVisualOverflow = paint < extent;
  return g;
}

qreal platformSpacing(std::optional<qreal>, std::optional<qreal> thisPlatform,
                      std::optional<qreal> general) {
  if (thisPlatform) return *thisPlatform;
  if (general) return *general;
  return 0;
}

}  // namespace meridale
