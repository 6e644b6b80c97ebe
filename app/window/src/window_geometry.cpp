#include "window/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "box_store/box.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {

namespace {

// A stored number, or nothing for an absent key. A value of another type is ignored with a
// warning: a damaged entry must not keep the window from opening.
std::optional<double> storedNumber(const Box& settings, const char* key) {
  const Json value = settings.get(key);
  if (value.is_null()) return std::nullopt;
  if (value.is_number()) return value.get<double>();
  TazelLogger::warning(std::string("Ignoring the stored window value \"") + key +
                       "\": not a number but " + value.type_name());
  return std::nullopt;
}

std::optional<QPointF> storedPoint(const Box& settings, const char* xKey, const char* yKey) {
  const std::optional<double> x = storedNumber(settings, xKey);
  const std::optional<double> y = storedNumber(settings, yKey);
  if (!x || !y) return std::nullopt;
  return QPointF(*x, *y);
}

void putQuietly(Box& settings, const std::vector<std::pair<std::string, Json>>& entries) {
  try {
    settings.putAll(entries);
  } catch (const std::exception& error) {
    TazelLogger::warning(std::string("Could not save the tray placement: ") + error.what());
  }
}

double distanceTo(const QRectF& rect, QPointF point) {
  const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
  const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
  return dx * dx + dy * dy;
}

}  // namespace

QSizeF getSavedWindowSize(const Box& settings) {
  return {storedNumber(settings, window_keys::windowWidth).value_or(defaultWindowSize.width()),
          storedNumber(settings, window_keys::windowHeight).value_or(defaultWindowSize.height())};
}

std::optional<QPointF> getSavedWindowPosition(const Box& settings) {
  return storedPoint(settings, window_keys::windowX, window_keys::windowY);
}

std::optional<QPointF> getSavedTrayPosition(const Box& settings) {
  return storedPoint(settings, window_keys::trayPositionX, window_keys::trayPositionY);
}

void saveTrayPosition(Box& settings, QPointF position) {
  putQuietly(settings, {{window_keys::trayPositionX, position.x()},
                        {window_keys::trayPositionY, position.y()}});
}

void saveTrayEdge(Box& settings, TrayEdge edge) {
  putQuietly(settings, {{window_keys::systemTrayEdge, static_cast<int>(edge)}});
}

namespace {

// The display whose work area holds `position`, else the nearest one.
const Display& nearestDisplay(QPointF position, const std::vector<Display>& displays) {
  const Display* nearest = &displays.front();
  double best = std::numeric_limits<double>::max();
  for (const Display& display : displays) {
    const QRectF area = PlatformTrayHelper::visibleBoundsOf(display);
    // Right and bottom edges belong to the next screen.
    if (position.x() >= area.left() && position.x() < area.right() && position.y() >= area.top() &&
        position.y() < area.bottom()) {
      return display;
    }
    const double distance = distanceTo(area, position);
    if (distance < best) {
      best = distance;
      nearest = &display;
    }
  }
  return *nearest;
}

// No larger than the area, even where the area is below the window's usual minimum (a large
// scale factor on a small screen): what lies past the screen's edge cannot be reached. A length
// that is no length at all gives the default.
double fitted(double length, double available, double fallback) {
  if (!std::isfinite(length) || length <= 0) length = fallback;
  return available > 0 ? std::min(length, available) : length;
}

}  // namespace

QSizeF fitToScreens(QSizeF size, std::optional<QPointF> position,
                    const std::vector<Display>& displays) {
  if (displays.empty()) return size;
  // Without a position the window opens on the first screen.
  const QRectF area = PlatformTrayHelper::visibleBoundsOf(
      position ? nearestDisplay(*position, displays) : displays.front());
  return {fitted(size.width(), area.width(), defaultWindowSize.width()),
          fitted(size.height(), area.height(), defaultWindowSize.height())};
}

QSizeF minimumSizeOn(QSizeF fittedSize) {
  return {std::min(defaultMinWindowSize.width(), fittedSize.width()),
          std::min(defaultMinWindowSize.height(), fittedSize.height())};
}

QPointF clampToScreens(QPointF position, QSizeF size, const std::vector<Display>& displays) {
  if (displays.empty()) return position;
  const QRectF area = PlatformTrayHelper::visibleBoundsOf(nearestDisplay(position, displays));
  // Kept whole where it fits; a window larger than the area starts at its top-left corner.
  const double x = std::max(area.left(), std::min(position.x(), area.right() - size.width()));
  const double y = std::max(area.top(), std::min(position.y(), area.bottom() - size.height()));
  return {x, y};
}

}  // namespace meridale
