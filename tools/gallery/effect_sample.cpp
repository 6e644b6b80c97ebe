/*
 * Wraps the first declared child in an effect chosen by kind, drives it from a manually advanced
 * scheduler and stops it at the requested value. The work is split in two: completion builds the
 * effect and its driver, and settling plays it once the item is in a window. Either event may come
 * last, so both lead to the settling step, which a flag limits to one run.
 */
#include "effect_sample.h"

#include <numbers>

#include "tazel_effects/effect_builders.h"

namespace meridale {

using namespace std::chrono_literals;

EffectSample::EffectSample(QQuickItem* parent)
    : QQuickItem(parent), frames_(std::make_unique<FrameScheduler>(FrameScheduler::Manual{})) {}

// Members are destroyed before the QQuickItem base deletes its children, so leaving the children
// to the base would let them outlive frames_. The list is a copy, since each delete changes the
// real one.
EffectSample::~EffectSample() {
  // The driver runs on this sample's scheduler: it goes first.
  const auto children = childItems();
  for (QQuickItem* child : children) delete child;
}

void EffectSample::componentComplete() {
  QQuickItem::componentComplete();
  const QList<QQuickItem*> items = childItems();
  if (items.isEmpty()) return;
  QQuickItem* content = items.first();
  QQuickItem* other = items.size() > 1 ? items.at(1) : nullptr;
  if (other != nullptr) other->setVisible(false);

  EffectWidget* view = nullptr;
  if (kind_ == "fade") {
    view = OpacityEffectExtension::fadeIn(content);
  } else if (kind_ == "slide") {
    view = TranslateEffectExt::slideInFromBottom(content, /*fractional=*/true);
  } else if (kind_ == "scale") {
    view = ScaleEffectExt::scale(content, 1, 0.5);
  } else if (kind_ == "rotate") {
    view = new EffectWidget(RotationEffect{.angle = std::numbers::pi / 6},
                            RotationEffect{.angle = 0}, content, this);
  } else if (kind_ == "align") {
    view =
        ClipEffectExtension::clip(AlignEffectExt::align(content, Alignment::bottomCenter(), 1, 0));
  } else if (kind_ == "roll") {
    view = RollEffectExtension::roll(content, RollDirection::up, RollDirection::up);
  }
  // With an unknown kind driver_ stays null, and settle() then does nothing.
  if (view == nullptr) {
    qWarning("EffectSample: no kind %s", qPrintable(kind_));
    return;
  }
  // One second with a linear curve makes elapsed seconds equal to the driver's value: 0.25 is
  // reached after 250 ms.
  driver_ = AnimatedEffectExt::animate(view, Curve::linear(), 1s, 0, {.scheduler = frames_.get()});
  view_ = view;
  other_ = other;
  setImplicitSize(content->width(), content->height());
  setClip(true);
  if (window() != nullptr) settle();
}

void EffectSample::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange && data.window != nullptr && isComponentComplete()) settle();
}

// Once shown, the driver runs once and stops at the sample's value.
void EffectSample::settle() {
  // The flag is set only past these checks, so a call that comes too early leaves a later one free
  // to try again.
  if (settled_ || driver_ == nullptr || !driver_->state().mounted()) return;
  settled_ = true;
  driver_->setTrigger(1);
  if (kind_ == "roll" && other_ != nullptr) {
    // The second item rolls in over the first.
    view_->setEnd(
        RollEffect{.child = other_, .incoming = RollDirection::up, .outgoing = RollDirection::up});
  }
  // The advance is value_ in seconds plus one frame interval, so a value of 0 still moves the
  // scheduler by one frame.
  frames_->advanceFrames(
      std::chrono::duration_cast<FrameScheduler::Duration>(std::chrono::duration<double>(value_)) +
      frames_->frameInterval());
}

}  // namespace meridale
