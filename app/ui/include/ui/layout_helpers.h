#pragma once

#include <QtGlobal>

#include <optional>

namespace meridale {

// Where a scrolling list stands for one of its pieces: how far it is scrolled past the piece's
// start, how much of the viewport earlier pinned pieces cover, and how much room is left below.
struct SliverConstraints {
  qreal scrollOffset = 0;
  qreal overlap = 0;
  qreal remainingPaintExtent = 0;
};

struct SliverGeometry {
  qreal scrollExtent = 0;
  qreal paintExtent = 0;
  qreal paintOrigin = 0;
  qreal layoutExtent = 0;
  qreal maxPaintExtent = 0;
  qreal maxScrollObstructionExtent = 0;
  qreal hitTestExtent = 0;
  qreal cacheExtent = 0;
  bool visible = false;
  bool hasVisualOverflow = false;
  bool operator==(const SliverGeometry&) const = default;
};

// A header `extent` tall that stays at the top of the viewport (below `overlap`) while the list
// scrolls under it: it paints its full extent, cut only by the room left, while the space it
// takes in the list shrinks to nothing.
SliverGeometry pinnedHeaderGeometry(const SliverConstraints& constraints, qreal extent);

// The gap on this system (Windows gaps): the gap for this platform, else the general one, else 0.
qreal platformSpacing(std::optional<qreal> otherPlatforms, std::optional<qreal> thisPlatform,
                      std::optional<qreal> general);

// The height of the spacer at the bottom of scrolling pages: at least 24.
inline qreal thumbReachHeight(qreal minHeight = 0) {
  return minHeight > 24 ? minHeight : 24;
}

}  // namespace meridale
