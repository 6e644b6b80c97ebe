#include "sky_item.h"

#include <QPainter>
#include <QTime>

#include <cmath>

#include "frames/frame_scheduler.h"
#include "frames/ticker.h"
#include "views/sky_painter.h"

namespace meridale {

SkyItem::SkyItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

SkyItem::~SkyItem() = default;

void SkyItem::setFrameScheduler(FrameScheduler& scheduler) {
  ticker_.reset();
  scheduler_ = &scheduler;
  if (animator_ && animator_->running()) {
    animator_->settle();
    QQuickPaintedItem::update();
  }
}

void SkyItem::setTransition(Transition value) {
  update(transition_, value);
}

bool SkyItem::animating() const {
  return animator_ && animator_->running();
}

SkyAnimator::Stamp SkyItem::stamp() const {
  FrameScheduler& scheduler = scheduler_ ? *scheduler_ : FrameScheduler::shared();
  return std::chrono::duration_cast<SkyAnimator::Stamp>(scheduler.now());
}

SkyTransition SkyItem::effectiveTransition() const {
  switch (transition_) {
    case None:
      return SkyTransition::none();
    case Interpolated:
      return SkyTransition::interpolated();
    case Automatic:
      break;
  }
  return phase_ >= 0 || grayscale_ ? SkyTransition::none() : SkyTransition::interpolated();
}

SkyTarget SkyItem::currentTarget() const {
  if (phase_ >= 0) return SkyPhaseTarget{static_cast<SkyPhase>(phase_)};
  double h = hour_;
  if (std::isnan(h)) {
    const QTime now = QTime::currentTime();
    h = now.hour() + now.minute() / 60.0;
  }
  auto given = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
  return SkyHourTarget{h, SkySolarEvents::from(given(noon_), given(sunrise_), given(sunset_))};
}

void SkyItem::resolve() {
  if (!animator_) return;  // the first paint takes the target
  animator_->setTransition(effectiveTransition());
  animator_->apply(currentTarget(), stamp());
  if (!animator_->running()) return;
  if (!ticker_) {
    ticker_ = std::make_unique<Ticker>(scheduler_ ? *scheduler_ : FrameScheduler::shared(),
                                       [this](auto) { onTick(); });
  }
  if (!ticker_->isActive()) ticker_->start();
}

void SkyItem::onTick() {
  animator_->tick(stamp());
  QQuickPaintedItem::update();
  // Stopping inside the tick is safe: the ticker only cancels its next frame.
  if (!animator_->running() && ticker_) ticker_->stop();
}

template <typename T>
void SkyItem::update(T& field, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    if (field == value || (std::isnan(field) && std::isnan(value))) return;
  } else {
    if (field == value) return;
  }
  field = value;
  resolve();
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
  SkyFrame frame = animator_ ? animator_->frame() : skyFrameFor(currentTarget());
  if (grayscale_) frame.starOpacity = 0.3;
  return frame;
}

void SkyItem::paint(QPainter* painter) {
  if (!animator_) animator_.emplace(currentTarget(), effectiveTransition());
  const SkyFrame frame = currentFrame();
  const QSizeF area = size();
  paintSkyGradient(*painter, area, frame.gradient, enforceMinHeight_, minHeight_, grayscale_);
  paintSkyStars(*painter, area, frame.starOpacity);
}

}  // namespace meridale
