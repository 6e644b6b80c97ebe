#include "sky_item.h"

#include <QPainter>
#include <QTime>

#include <cmath>

#include "views/sky_painter.h"

namespace meridale {

SkyItem::SkyItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

template <typename T>
void SkyItem::update(T& field, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    if (field == value || (std::isnan(field) && std::isnan(value))) return;
  } else {
    if (field == value) return;
  }
  field = value;
  emit skyChanged();
  QQuickPaintedItem::update();
}

void SkyItem::setHour(double value) {
  update(hour_, value);
}
void SkyItem::setSunrise(double value) {
  update(sunrise_, value);
}
void SkyItem::setNoon(double value) {
  update(noon_, value);
}
void SkyItem::setSunset(double value) {
  update(sunset_, value);
}
void SkyItem::setPhase(int value) {
  update(phase_, value >= 0 && value <= 6 ? value : -1);
}
void SkyItem::setEnforceMinHeight(bool value) {
  update(enforceMinHeight_, value);
}
void SkyItem::setMinHeight(double value) {
  update(minHeight_, value);
}
void SkyItem::setGrayscale(bool value) {
  update(grayscale_, value);
}

SkyFrame SkyItem::currentFrame() const {
  SkyFrame frame = SkyFrame::forPhase(SkyPhase::night);
  if (phase_ >= 0) {
    frame = SkyFrame::forPhase(static_cast<SkyPhase>(phase_));
  } else {
    double h = hour_;
    if (std::isnan(h)) {
      const QTime now = QTime::currentTime();
      h = now.hour() + now.minute() / 60.0;
    }
    auto given = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
    frame = SkyTimeline::of(SkySolarEvents::from(given(noon_), given(sunrise_), given(sunset_)))
                ->frameAt(h);
  }
  if (grayscale_) frame.starOpacity = 0.3;
  return frame;
}

void SkyItem::paint(QPainter* painter) {
  const SkyFrame frame = currentFrame();
  const QSizeF area = size();
  paintSkyGradient(*painter, area, frame.gradient, enforceMinHeight_, minHeight_, grayscale_);
  paintSkyStars(*painter, area, frame.starOpacity);
}

}  // namespace meridale
