/*
 * Paints a search result's background, either one flat colour or a sky. The setters store a value
 * and, when it really changed, emit the one shared signal and ask for a repaint, which works out
 * the whole sky from the current fields.
 */
#include "search_sky_item.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>

#include <ui/superellipse.h>
#include <views/sky_animator.h>
#include <views/sky_painter.h>

namespace meridale {

SearchSkyItem::SearchSkyItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

// NaN stands for a time not given and never equals itself, so two NaNs are tested for apart;
// otherwise setting a missing time again would emit and repaint.
void SearchSkyItem::set(double& field, double value) {
  if (field == value || (std::isnan(field) && std::isnan(value))) return;
  field = value;
  emit changed();
  update();
}

void SearchSkyItem::setHour(double value) {
  set(hour_, value);
}
void SearchSkyItem::setSunrise(double value) {
  set(sunrise_, value);
}
void SearchSkyItem::setNoon(double value) {
  set(noon_, value);
}
void SearchSkyItem::setSunset(double value) {
  set(sunset_, value);
}
void SearchSkyItem::setMinHeight(double value) {
  set(minHeight_, value);
}
void SearchSkyItem::setRadius(double value) {
  set(radius_, value);
}
void SearchSkyItem::setFlatColor(const QColor& value) {
  if (value == flatColor_) return;
  flatColor_ = value;
  emit changed();
  update();
}

void SearchSkyItem::paint(QPainter* painter) {
  const QSizeF area = size();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setClipPath(roundedSuperellipse(QRectF(QPointF(), area), CornerRadii::all(radius_)));
  if (flatColor_.isValid()) {
    painter->fillRect(QRectF(QPointF(), area), flatColor_);
    return;
  }
  // Missing sun times are passed on as nullopt, while a missing hour is drawn as noon.
  const auto given = [](double v) { return std::isnan(v) ? std::nullopt : std::optional(v); };
  const double hour = std::isnan(hour_) ? 12.0 : hour_;
  const SkyFrame frame = skyFrameFor(
      SkyHourTarget{hour, SkySolarEvents::from(given(noon_), given(sunrise_), given(sunset_))});
  paintSkyGradient(*painter, area, frame.gradient, true, minHeight_, false);
  paintSkyStars(*painter, area, frame.starOpacity);
}

}  // namespace meridale
