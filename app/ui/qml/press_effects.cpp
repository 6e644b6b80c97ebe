/*
 * Scales Qt Quick items with springs: one item reacts to being held, the other beats between a
 * peak scale and 1.0. Both build their SpringMotion on first use, starting at the item's present
 * scale, and the spring's callback copies its value into setScale(). In the first, the property
 * setters and input handlers all lead to retarget(), which decides whether the spring has to move.
 * In the second, a generation counter tells callbacks of the current pulse chain from those of an
 * earlier one.
 */
#include "ui/press_effects.h"

#include <QMouseEvent>

namespace meridale {

Pressable::Pressable(QQuickItem* parent) : QQuickItem(parent) {
  setTransformOrigin(Center);
  // Lets a press that lands on a child item reach childMouseEventFilter() as well.
  setFiltersChildMouseEvents(true);
  setAcceptedMouseButtons(Qt::LeftButton);
}

void Pressable::setScheduler(FrameScheduler* scheduler) {
  scheduler_ = scheduler;
  // The next motion() call builds a new spring on this scheduler, starting from the scale reached
  // so far.
  motion_.reset();
}

SpringMotion& Pressable::motion() {
  if (!motion_) {
    FrameScheduler& frames = scheduler_ ? *scheduler_ : FrameScheduler::shared();
    motion_ =
        std::make_unique<SpringMotion>(frames, SpringDescription::withDuration(kSpringSeconds),
                                       scale(), [this] { setScale(motion_->value()); });
  }
  return *motion_;
}

void Pressable::setDepth(qreal depth) {
  if (depth_ == depth) return;
  depth_ = depth;
  emit changed();
  retarget();
}

void Pressable::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // A control that turns inactive while held springs back.
  if (!active_) held_ = false;
  emit changed();
  retarget();
}

void Pressable::press() {
  if (!active_ || held_) return;
  held_ = true;
  emit changed();
  retarget();
}

void Pressable::release() {
  if (!held_) return;
  held_ = false;
  emit changed();
  retarget();
}

void Pressable::retarget() {
  // An item already at its target gets no spring until it first has to move.
  if (motion_ == nullptr && target() == scale()) return;
  // A spring already heading for this target is left alone, so its run does not start over.
  if (motion().target() != target()) motion().animateTo(target());
}

bool Pressable::childMouseEventFilter(QQuickItem*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
      press();
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::UngrabMouse:
      release();
      break;
    default:
      break;
  }
  // False lets the child handle the event too. If the same press also arrives at
  // mousePressEvent(), press() finds held_ set and does nothing.
  return false;
}

void Pressable::mousePressEvent(QMouseEvent* event) {
  if (!active_) {
    event->ignore();
    return;
  }
  press();
  event->accept();
}

void Pressable::mouseReleaseEvent(QMouseEvent*) {
  release();
}

void Pressable::mouseUngrabEvent() {
  release();
}

Nudge::Nudge(QQuickItem* parent) : QQuickItem(parent) {
  setTransformOrigin(Center);
}

Nudge::~Nudge() {
  ++generation_;
  cancelTimer();
  motion_.reset();
}

void Nudge::setScheduler(FrameScheduler* scheduler) {
  scheduler_ = scheduler;
  motion_.reset();
}

FrameScheduler& Nudge::scheduler() const {
  return scheduler_ ? *scheduler_ : FrameScheduler::shared();
}

SpringMotion& Nudge::motion() {
  if (!motion_) {
    motion_ =
        std::make_unique<SpringMotion>(scheduler(), SpringDescription::withDuration(springSeconds_),
                                       scale(), [this] { setScale(motion_->value()); });
  }
  return *motion_;
}

void Nudge::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit changed();
  // Before completion nothing starts; componentComplete() begins the pulse if active_ is still set
  // by then.
  if (!isComponentComplete()) return;
  if (active_) {
    start();
  } else {
    // The old chain has to be outdated before the spring turns back to 1.0, so that none of its
    // callbacks starts another beat.
    ++generation_;
    cancelTimer();
    motion().animateTo(1.0);
  }
}

void Nudge::setPeakScale(qreal scale) {
  if (peakScale_ == scale) return;
  peakScale_ = scale;
  emit changed();
}

void Nudge::setSpringSeconds(qreal seconds) {
  if (springSeconds_ == seconds || seconds <= 0) return;
  springSeconds_ = seconds;
  if (motion_) motion_->setSpring(SpringDescription::withDuration(seconds));
  emit changed();
}

void Nudge::setInterval(int ms) {
  if (interval_ == ms) return;
  interval_ = ms;
  emit changed();
}

void Nudge::componentComplete() {
  QQuickItem::componentComplete();
  if (active_) start();
}

bool Nudge::isCurrent(int generation) const {
  return active_ && generation == generation_;
}

void Nudge::start() {
  pulse(++generation_);
}

void Nudge::pulse(int generation) {
  if (!isCurrent(generation)) return;
  ++pulses_;
  emit changed();
  // One beat is a chain of callbacks: to the peak, back to 1.0, a wait of interval_ milliseconds,
  // then pulse() again with the same generation. Each stage checks the generation, so an outdated
  // chain ends at its next step.
  motion().animateTo(peakScale_, [this, generation] {
    if (!isCurrent(generation)) return;
    motion().animateTo(1.0, [this, generation] {
      if (!isCurrent(generation)) return;
      cancelTimer();
      timer_ = scheduler().callAfter(std::chrono::milliseconds(interval_), [this, generation] {
        // The call has fired, so its id is cleared and cancelTimer() has nothing left to cancel.
        timer_ = 0;
        pulse(generation);
      });
    });
  });
}

void Nudge::cancelTimer() {
  if (timer_ != 0) scheduler().cancelCall(timer_);
  timer_ = 0;
}

}  // namespace meridale
