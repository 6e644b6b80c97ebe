/*
 * Computes where a dropdown menu sits, how far its list is scrolled and how its parts fade and
 * grow, as plain functions of their arguments. menuRouteLayout() settles the horizontal place and
 * the height cap and takes the top from getMenuLimits(), which also gives the scroll offset that
 * brings the selected row towards the middle. The animation functions take a progress from 0 to 1:
 * an opening fades the menu in, then grows the background, then fades the rows in one by one.
 */
#include "dropdown/dropdown_layout.h"

#include <algorithm>
#include <numeric>

namespace meridale {

qreal getItemOffset(int index, qreal topPadding, const std::vector<qreal>& rowHeights) {
  if (rowHeights.empty() || index <= 0) return topPadding;
  // An index past the end sums all the rows instead of running over.
  const auto end = rowHeights.begin() + std::min<std::size_t>(index, rowHeights.size());
  return topPadding + std::accumulate(rowHeights.begin(), end, 0.0);
}

MenuLimits getMenuLimits(const QRectF& buttonRect, qreal availableHeight, int index,
                         const std::vector<qreal>& rowHeights, const DropdownGeometry& geometry) {
  const qreal maxHeight =
      std::min(availableHeight - 2 * geometry.itemHeight, geometry.menuMaxHeight);
  const qreal buttonTop = buttonRect.top();
  const qreal buttonBottom = std::min(buttonRect.bottom(), availableHeight);
  const qreal itemOffset = getItemOffset(index, geometry.listPaddingTop, rowHeights);
  const qreal topLimit = std::min(geometry.itemHeight, buttonTop);
  const qreal bottomLimit = std::max(availableHeight, buttonBottom);
  qreal menuTop = buttonBottom - geometry.offset.y();
  qreal preferredHeight =
      geometry.fieldHeight + geometry.listPaddingTop + geometry.listPaddingBottom;
  if (!rowHeights.empty()) {
    preferredHeight += std::accumulate(rowHeights.begin(), rowHeights.end(), 0.0);
  }
  const qreal menuHeight = std::max(0.0, std::min(maxHeight, preferredHeight));
  qreal menuBottom = menuTop + menuHeight;
  // The top is corrected first and the bottom last, so the bottom edge wins. As the height is at
  // most the area less two items, a menu pushed up from the bottom of 700 with items of 36 still
  // starts at 72 or lower.
  if (menuTop < topLimit) {
    menuTop = std::min(buttonTop, topLimit);
    menuBottom = menuTop + menuHeight;
  }
  if (menuBottom > bottomLimit) menuTop = std::max(buttonBottom, bottomLimit) - menuHeight;
  qreal scrollOffset = 0;
  if (preferredHeight > maxHeight) {
    // The list shows what the field leaves of the menu.
    const qreal listHeight = std::max(0.0, menuHeight - geometry.fieldHeight);
    const qreal listContent = preferredHeight - geometry.fieldHeight;
    const qreal selectedHeight =
        index >= 0 && static_cast<std::size_t>(index) < rowHeights.size() ? rowHeights[index] : 0;
    // Puts the middle of the selected row at the middle of the list; the next line stops at the
    // end of the content.
    scrollOffset = std::max(0.0, itemOffset - listHeight / 2 + selectedHeight / 2);
    scrollOffset = std::min(scrollOffset, std::max(0.0, listContent - listHeight));
  }
  return {menuTop, scrollOffset};
}

QRectF menuRouteLayout(const QRectF& buttonRect, qreal areaWidth, qreal availableHeight,
                       int selectedIndex, const std::vector<qreal>& rowHeights,
                       DropdownDirection direction, Qt::LayoutDirection textDirection,
                       const DropdownGeometry& geometry) {
  // A button reaching below the area (under an on-screen keyboard) counts as ending there.
  QRectF button = buttonRect;
  if (button.bottom() > availableHeight) button.setBottom(std::max(button.top(), availableHeight));
  const qreal width = std::min(areaWidth, geometry.menuWidth);
  const qreal maxHeight =
      std::min(std::max(availableHeight - 2 * geometry.itemHeight, 0.0), geometry.menuMaxHeight);
  bool alignRight = direction == DropdownDirection::right;
  if (direction == DropdownDirection::textDirection) alignRight = textDirection == Qt::RightToLeft;
  qreal x = alignRight ? button.right() - width + geometry.offset.x()
                       : button.left() + geometry.offset.x();
  // A right-aligned menu of 280 under a button ending at 200 would start at -80 and is held at 0.
  // The upper bound is kept from going negative because std::clamp needs ordered bounds.
  x = std::clamp(x, 0.0, std::max(0.0, areaWidth - width));
  const MenuLimits limits =
      getMenuLimits(button, availableHeight, selectedIndex, rowHeights, geometry);
  // The height is the cap, not the height the rows need.
  return {x, limits.top, width, maxHeight};
}

qreal menuFadeOpacity(qreal t, bool opening) {
  if (opening) return std::clamp(t / 0.25, 0.0, 1.0);
  // Closing: gone once the animation has fallen to 0.75.
  return std::clamp((t - 0.75) / 0.25, 0.0, 1.0);
}

qreal menuResize(qreal t, bool opening) {
  if (opening) return std::clamp((t - 0.25) / 0.25, 0.0, 1.0);
  return t > 0 ? 1.0 : 0.0;
}

std::pair<qreal, qreal> rowFadeInterval(int index, int count) {
  const qreal unit = 0.5 / (count + 1.5);
  const qreal start = std::clamp(0.5 + (index + 1) * unit, 0.0, 1.0);
  const qreal end = std::clamp(start + 1.5 * unit, 0.0, 1.0);
  return {start, end};
}

qreal rowOpacity(qreal t, int index, int count) {
  const auto [start, end] = rowFadeInterval(index, count);
  // Clamping can leave an interval without length; a step avoids dividing by zero.
  if (end <= start) return t >= end ? 1.0 : 0.0;
  return std::clamp((t - start) / (end - start), 0.0, 1.0);
}

qreal menuBackgroundBottom(qreal height, qreal resize, qreal itemHeight) {
  const qreal b0 = std::min(itemHeight, height);
  return b0 + (height - b0) * resize;
}

}  // namespace meridale
