/*
 * Computes where a window belongs on a display, either centred or next to the tray. Displays come
 * from the ScreenRetriever, while the optional shell queries supply a cursor position and the
 * taskbar. For a place near the tray, the edge is resolved first, then the icon's position is
 * taken or estimated, and last the window is set against that edge and clamped along it. Edge and
 * tray calculations compare the work area with the full bounds, so both have to be in the same
 * logical pixels.
 */
#include "window/platform_tray_helper.h"

#include <algorithm>
#include <cmath>

#include "window/window_manager.h"

namespace meridale {

namespace {

// Left and top inclusive, right and bottom exclusive.
bool contains(const QRectF& rect, QPointF point) {
  // Half-open, so a point on a shared border belongs to one screen only: x = 1920 lies on the
  // screen that starts at 1920, not on the one from 0 to 1920.
  return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
         point.y() < rect.bottom();
}

}  // namespace

QString trayEdgeName(TrayEdge edge) {
  switch (edge) {
    case TrayEdge::up:
      return QStringLiteral("up");
    case TrayEdge::right:
      return QStringLiteral("right");
    case TrayEdge::down:
      return QStringLiteral("down");
    case TrayEdge::left:
      return QStringLiteral("left");
  }
  return {};
}

PlatformTrayHelper::PlatformTrayHelper(const ScreenRetriever& screens, ShellQueries shell)
    : screens_(screens), shell_(std::move(shell)) {}

// Uses displayRect as it is, with no scaling. Without one, the rectangle starts at the visible
// position, or at (0, 0) if that is missing too.
QRectF PlatformTrayHelper::boundsOf(const Display& display) {
  if (display.displayRect) return *display.displayRect;
  return {display.visiblePosition.value_or(QPointF(0, 0)), display.size};
}

// Brings displayRect to logical pixels: 3840 x 2160 at a factor of 2 becomes 1920 x 1080. A factor
// of zero or below is never divided by; such a display falls through to boundsOf.
QRectF PlatformTrayHelper::displayBoundsOf(const Display& display) {
  const double factor = display.scaleFactor.value_or(1.0);
  if (display.displayRect && factor > 0 && factor != 1.0) {
    const QRectF& r = *display.displayRect;
    return QRectF(QPointF(r.left() / factor, r.top() / factor),
                  QPointF(r.right() / factor, r.bottom() / factor));
  }
  return boundsOf(display);
}

// Needs both position and size. If either is missing the full bounds stand in, which makes the
// insets zero.
QRectF PlatformTrayHelper::visibleBoundsOf(const Display& display) {
  if (display.visiblePosition && display.visibleSize) {
    return {*display.visiblePosition, *display.visibleSize};
  }
  return displayBoundsOf(display);
}

Display PlatformTrayHelper::displayForPoint(QPointF point, const std::vector<Display>& displays,
                                            const Display& primary) {
  // The first match wins where displays overlap, so the order of the list matters; a point in no
  // display gives the primary one.
  for (const Display& display : displays) {
    if (contains(boundsOf(display), point)) return display;
  }
  return primary;
}

Display PlatformTrayHelper::displayContainingCursor() const {
  return displayForPoint(screens_.getCursorScreenPoint(), screens_.getAllDisplays(),
                         screens_.getPrimaryDisplay());
}

Display PlatformTrayHelper::screenWithMouseOrFallback() const {
  if (std::optional<Display> under = screens_.getDisplayUnderMouse()) return *under;
  return displayContainingCursor();
}

Display PlatformTrayHelper::getCurrentDisplay() const {
  const std::optional<QPointF> cursor =
      shell_.cursorPosition ? shell_.cursorPosition() : std::nullopt;
  // An unset query and a query without an answer are treated alike.
  if (!cursor) return screenWithMouseOrFallback();
  return displayForPoint(*cursor, screens_.getAllDisplays(), screens_.getPrimaryDisplay());
}

QPointF PlatformTrayHelper::getCursorPosition() const {
  return screens_.getCursorScreenPoint();
}

// Takes the edge where the work area is cut back furthest. With full bounds of 1920 x 1080 and a
// work area of 1920 x 1040 from the same corner, the insets are 0, 0, 0 and 40, so the result is
// down.
TrayEdge PlatformTrayHelper::resolveTrayEdgeByInsets(const Display& display) {
  const QRectF work = visibleBoundsOf(display);
  const QRectF full = displayBoundsOf(display);
  const std::pair<TrayEdge, double> insets[] = {
      {TrayEdge::left, work.left() - full.left()},
      {TrayEdge::up, work.top() - full.top()},
      {TrayEdge::right, full.right() - work.right()},
      {TrayEdge::down, full.bottom() - work.bottom()},
  };
  auto best = insets[0];
  for (const auto& inset : insets) {
    if (inset.second > best.second) best = inset;  // a tie keeps the earlier edge
  }
  // An inset of one pixel or less does not count as a taskbar, and the bottom edge is assumed.
  return best.second > 1.0 ? best.first : TrayEdge::down;
}

// The shell's answer goes first because a taskbar that reserves no space leaves no inset to
// measure.
TrayEdge PlatformTrayHelper::resolveTrayEdge(const Display& display) const {
  if (shell_.taskbar) {
    if (std::optional<TaskbarInfo> taskbar = shell_.taskbar()) return taskbar->edge;
  }
  return resolveTrayEdgeByInsets(display);
}

// Describes the strip between the work area and the full bounds. For a bottom bar with a 1920 x
// 1040 work area on a 1920 x 1080 screen, that is 1920 x 40 at (0, 1040). The thickness is zero
// when no space is reserved.
SystemTrayInfo PlatformTrayHelper::getSystemTray(const Display& display) const {
  const TrayEdge edge = resolveTrayEdge(display);
  const QRectF work = visibleBoundsOf(display);
  const QRectF full = displayBoundsOf(display);
  const double width = full.width();
  const double height = full.height();
  switch (edge) {
    case TrayEdge::up: {
      const double thickness = std::abs(work.top() - full.top());
      return {QSizeF(width, thickness), QPointF(work.left(), work.top() - thickness), edge,
              display};
    }
    case TrayEdge::right:
      return {QSizeF(std::abs(full.right() - work.right()), height),
              QPointF(work.right(), work.top()), edge, display};
    case TrayEdge::down:
      return {QSizeF(width, std::abs(full.bottom() - work.bottom())),
              QPointF(work.left(), work.bottom()), edge, display};
    case TrayEdge::left: {
      const double thickness = std::abs(work.left() - full.left());
      return {QSizeF(thickness, height), QPointF(work.left() - thickness, work.top()), edge,
              display};
    }
  }
  return {QSizeF(), QPointF(), edge, display};
}

// Assumes the icons sit at the right end of a horizontal bar and at the lower end of a vertical
// one, and returns that corner of the screen.
QPointF PlatformTrayHelper::estimateTrayIconPosition(const Display& display, TrayEdge edge) {
  const QRectF work = visibleBoundsOf(display);
  const QRectF full = displayBoundsOf(display);
  switch (edge) {
    case TrayEdge::up:
      return {work.right(), full.top()};
    case TrayEdge::right:
      return {full.right(), work.bottom()};
    case TrayEdge::down:
      return {work.right(), full.bottom()};
    case TrayEdge::left:
      return {full.left(), work.bottom()};
  }
  return {};
}

QSizeF PlatformTrayHelper::fitToDisplay(const Display& display, QSizeF wanted) {
  const QRectF area = visibleBoundsOf(display);
  // Written as a negated comparison so that NaN is caught along with zero and negative sizes; the
  // wanted size is then returned unchanged.
  if (!(area.width() > 0) || !(area.height() > 0)) return wanted;
  // The floor of 1 keeps the upper limit above the lower one when the area is narrower than two
  // margins, since std::clamp requires ordered limits.
  return {std::clamp(wanted.width(), 0.0, std::max(area.width() - 2 * kMargin, 1.0)),
          std::clamp(wanted.height(), 0.0, std::max(area.height() - 2 * kMargin, 1.0))};
}

QPointF PlatformTrayHelper::calculateWindowPosition(const Display& display,
                                                    std::optional<QPointF> icon,
                                                    QSizeF size) const {
  const TrayEdge edge = resolveTrayEdge(display);
  const QPointF at = icon.value_or(estimateTrayIconPosition(display, edge));
  return resolveWindowPosition(edge, at, visibleBoundsOf(display), size);
}

// Only the coordinate along the bar follows the icon; the other one sits flush with the work area.
// For a bottom bar, an area ending at 1040 and a height of 600 give a top of 440.
QPointF PlatformTrayHelper::resolveWindowPosition(TrayEdge edge, QPointF icon, const QRectF& area,
                                                  QSizeF size) {
  switch (edge) {
    case TrayEdge::up:
    case TrayEdge::down: {
      const double left = alignToTrayIcon(icon.x(), area.right(), area.left(), size.width());
      return {left, edge == TrayEdge::up ? area.top() : area.bottom() - size.height()};
    }
    case TrayEdge::left:
    case TrayEdge::right: {
      const double top = alignToTrayIcon(icon.y(), area.bottom(), area.top(), size.height());
      return {edge == TrayEdge::left ? area.left() : area.right() - size.width(), top};
    }
  }
  return {};
}

double PlatformTrayHelper::alignToTrayIcon(double centre, double farEnd, double nearEnd,
                                           double extent) {
  const double lowest = nearEnd + kMargin;
  const double highest = farEnd - kMargin - extent;
  // The window does not fit between the margins, so it starts at the near end. This also keeps the
  // limits of std::clamp in order.
  if (highest < lowest) return nearEnd;
  // With an area from 0 to 1920, an extent of 400 and an icon at 1900, the centred start would be
  // 1700; the limit of 1520 less the margin is used instead.
  return std::clamp(centre - extent / 2, lowest, highest);
}

// An 800 x 600 window in a 1920 x 1040 area at the origin lands at (560, 220). Nothing is clamped,
// so a window larger than the area starts above or to the left of it.
QPointF PlatformTrayHelper::centredPositionOn(const Display& display, QSizeF size) {
  const QRectF area = display.visiblePosition && display.visibleSize
                          ? QRectF(*display.visiblePosition, *display.visibleSize)
                          : boundsOf(display);
  return {area.left() + (area.width() - size.width()) / 2,
          area.top() + (area.height() - size.height()) / 2};
}

// Uses the window's size at the time of the call, so a new size has to be set beforehand.
void PlatformTrayHelper::centreWindowOn(WindowManager& window, const Display& display,
                                        bool animate) const {
  window.setPosition(centredPositionOn(display, window.getSize()), animate);
}

}  // namespace meridale
