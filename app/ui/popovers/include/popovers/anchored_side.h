#pragma once

#include <Qt>

namespace meridale {

// The side of its anchor a pop-over sits on, in reading-direction terms.
enum class AnchoredSide { top, bottom, start, end };
// The same after the text direction: start is left in left-to-right text, right otherwise.
enum class ResolvedAnchoredSide { top, bottom, left, right };
// The pop-over edge that carries the arrow.
enum class AnchorEdge { top, bottom, left, right };

constexpr ResolvedAnchoredSide resolveSide(AnchoredSide side, Qt::LayoutDirection direction) {
  const bool rtl = direction == Qt::RightToLeft;
  switch (side) {
    case AnchoredSide::top:
      return ResolvedAnchoredSide::top;
    case AnchoredSide::bottom:
      return ResolvedAnchoredSide::bottom;
    case AnchoredSide::start:
      return rtl ? ResolvedAnchoredSide::right : ResolvedAnchoredSide::left;
    case AnchoredSide::end:
      return rtl ? ResolvedAnchoredSide::left : ResolvedAnchoredSide::right;
  }
  return ResolvedAnchoredSide::bottom;
}

constexpr AnchoredSide oppositeSide(AnchoredSide side) {
  switch (side) {
    case AnchoredSide::top:
      return AnchoredSide::bottom;
    case AnchoredSide::bottom:
      return AnchoredSide::top;
    case AnchoredSide::start:
      return AnchoredSide::end;
    case AnchoredSide::end:
      return AnchoredSide::start;
  }
  return AnchoredSide::bottom;
}

// The arrow points back at the anchor: a pop-over below its anchor has it on its top edge.
constexpr AnchorEdge edgeFacingAnchor(ResolvedAnchoredSide side) {
  switch (side) {
    case ResolvedAnchoredSide::top:
      return AnchorEdge::bottom;
    case ResolvedAnchoredSide::bottom:
      return AnchorEdge::top;
    case ResolvedAnchoredSide::left:
      return AnchorEdge::right;
    case ResolvedAnchoredSide::right:
      return AnchorEdge::left;
  }
  return AnchorEdge::top;
}

}  // namespace meridale
