#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <Qt>

#include <utility>
#include <vector>

namespace meridale {

// How the open menu lines up with its button.
enum class DropdownDirection { textDirection, left, right };

// The menu's numbers (the control's defaults).
struct DropdownGeometry {
  qreal itemHeight = 36;
  qreal menuWidth = 280;
  qreal menuMaxHeight = 360;
  qreal listPaddingTop = 4;
  qreal listPaddingBottom = 4;
  QPointF offset{0, -4};
  // The search field above the list: part of the menu's height, not of the list's scroll.
  qreal fieldHeight = 0;
};

// Where the menu's top edge goes and how far its list starts scrolled for a row.
struct MenuLimits {
  qreal top = 0;
  qreal scrollOffset = 0;
  bool operator==(const MenuLimits&) const = default;
};

// The top padding plus the heights of the rows before `index`.
qreal getItemOffset(int index, qreal topPadding, const std::vector<qreal>& rowHeights);

// Opens below the button (pushed up only as far as the bottom edge requires, the search field
// counted) and scrolls the list under the field so that row `index` sits in the middle of what
// the list shows, as far as the list's ends allow. Heights come from
// all rows, whatever the search shows, so typing never moves the top edge.
MenuLimits getMenuLimits(const QRectF& buttonRect, qreal availableHeight, int index,
                         const std::vector<qreal>& rowHeights,
                         const DropdownGeometry& geometry = {});

// The menu's rectangle in an area `areaWidth` × `availableHeight`: its width, its largest height
// (its actual height is the content's, up to that), and its top-left corner.
QRectF menuRouteLayout(const QRectF& buttonRect, qreal areaWidth, qreal availableHeight,
                       int selectedIndex, const std::vector<qreal>& rowHeights,
                       DropdownDirection direction, Qt::LayoutDirection textDirection,
                       const DropdownGeometry& geometry = {});

// The opening's phases over the route's animation t (0 closed, 1 open): the whole menu's
// opacity, the background's growth, and the interval over which row `index` of `count` fades in.
qreal menuFadeOpacity(qreal t, bool opening);
qreal menuResize(qreal t, bool opening);
std::pair<qreal, qreal> rowFadeInterval(int index, int count);
qreal rowOpacity(qreal t, int index, int count);
// The bottom of the painted background of a menu `height` high at growth r.
qreal menuBackgroundBottom(qreal height, qreal resize, qreal itemHeight = 36);

}  // namespace meridale
