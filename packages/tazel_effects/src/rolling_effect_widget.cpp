#include "tazel_effects/rolling_effect_widget.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

#include "tazel_effects/roll_layers.h"

namespace meridale {

RollingEffectWidget::RollingEffectWidget(QWidget* child, RollDirection incoming,
                                         RollDirection outgoing, double travelFactor,
                                         QWidget* parent)
    : QWidget(parent),
      incoming_(incoming),
      outgoing_(outgoing),
      travelFactor_(travelFactor),
      query_(this, [this] { queryChanged(); }) {
  child_ = child;
  if (child_ != nullptr) {
    child_->setParent(this);
    setSizePolicy(child_->sizePolicy());
    child_->show();
  }
  shownSize_ = targetSize_ = contentSize();
  query_.resolve();
  placeChildren();
}

RollingEffectWidget::~RollingEffectWidget() = default;

QSize RollingEffectWidget::contentSize() const {
  return child_ != nullptr ? child_->sizeHint().expandedTo(child_->minimumSizeHint()) : QSize(0, 0);
}

void RollingEffectWidget::setChild(QWidget* child) {
  if (child == child_) return;
  if (previous_ != nullptr && previous_ != child) previous_->hide();
  previous_ = child_;
  hasPrevious_ = true;
  child_ = child;
  if (child_ != nullptr) {
    child_->setParent(this);
    setSizePolicy(child_->sizePolicy());
    child_->show();
    child_->raise();
  }
  followChildSize();
  placeChildren();
}

void RollingEffectWidget::setDirections(RollDirection incoming, RollDirection outgoing,
                                        double travelFactor) {
  incoming_ = incoming;
  outgoing_ = outgoing;
  travelFactor_ = travelFactor;
  placeChildren();
}

void RollingEffectWidget::queryChanged() {
  placeChildren();
}

void RollingEffectWidget::followChildSize() {
  const QSize target = contentSize();
  if (target == targetSize_) return;
  targetSize_ = target;
  fromSize_ = shownSize_;
  const auto query = query_.query();
  sizeDuration_ = query ? query->duration : FrameScheduler::Duration::zero();
  sizeCurve_ = query ? query->curve : Curve::linear();
  sizeTicker_.reset();
  if (sizeDuration_ <= FrameScheduler::Duration::zero()) {
    shownSize_ = targetSize_;
    updateGeometry();
    return;
  }
  sizeTicker_ = std::make_unique<Ticker>(query_.frameScheduler(), [this](auto elapsed) {
    const double t = std::min(
        1.0, std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(sizeDuration_));
    const double k = sizeCurve_.transform(t);
    auto mix = [k](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * k)); };
    shownSize_ = {std::max(0, mix(fromSize_.width(), targetSize_.width())),
                  std::max(0, mix(fromSize_.height(), targetSize_.height()))};
    if (t >= 1.0) sizeTicker_->stop();
    updateGeometry();
  });
  sizeTicker_->start();
}

QSize RollingEffectWidget::sizeHint() const {
  return shownSize_;
}

QSize RollingEffectWidget::minimumSizeHint() const {
  return child_ != nullptr ? child_->minimumSizeHint().boundedTo(shownSize_) : QSize(0, 0);
}

void RollingEffectWidget::placeChildren() {
  const auto query = query_.query();
  const double v = query ? query->value : 1.0;
  const auto layers = RollLayers::at(v, hasPrevious_, incoming_, outgoing_, travelFactor_);

  // The content takes its natural size, or the view's where its policy lets it grow; centred.
  auto placed = [this](QWidget* w) {
    const QSize hint = w->sizeHint().expandedTo(w->minimumSizeHint());
    const QSizePolicy policy = w->sizePolicy();
    const int cw = policy.horizontalPolicy() & QSizePolicy::GrowFlag ? width() : hint.width();
    const int ch = policy.verticalPolicy() & QSizePolicy::GrowFlag ? height() : hint.height();
    return QRect((width() - cw) / 2, (height() - ch) / 2, cw, ch);
  };
  auto moved = [](QRect r, const Offset& by) {
    return r.translated(static_cast<int>(std::lround(by.x * r.width())),
                        static_cast<int>(std::lround(by.y * r.height())));
  };

  if (child_ != nullptr) child_->setGeometry(moved(placed(child_), layers.incoming));
  if (previous_ != nullptr && previous_ != child_) {
    // Once it has rolled all the way out it leaves the tab order too.
    const bool visible = std::clamp(v, 0.0, 1.0) < 1.0;
    previous_->setGeometry(moved(placed(previous_), layers.outgoing));
    previous_->setVisible(visible);
    if (child_ != nullptr) previous_->stackUnder(child_);
  }
}

bool RollingEffectWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::LayoutRequest:
      followChildSize();
      placeChildren();
      break;
    case QEvent::ParentChange:
    case QEvent::Show:
      if (query_.resolve()) placeChildren();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void RollingEffectWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeChildren();
}

}  // namespace meridale
