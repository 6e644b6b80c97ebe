#include "tazel_effects/animated_effect.h"

#include <QShowEvent>

#include <utility>

namespace meridale {

namespace {

template <typename W>
W* nearestAbove(const QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* found = dynamic_cast<W*>(w)) return found;
  }
  return nullptr;
}

void collectDrivers(const QObject* object, std::vector<AnimatedEffectState*>& out) {
  for (QObject* child : object->children()) {
    if (auto* driver = dynamic_cast<AnimatedEffect*>(child)) out.push_back(&driver->state());
    collectDrivers(child, out);
  }
}

}  // namespace

AnimatedEffect::AnimatedEffect(QWidget* child, AnimatedEffectConfig config,
                               FrameScheduler* scheduler, QWidget* parent)
    : SingleChildWidget(child, parent),
      state_(std::make_unique<AnimatedEffectState>(
          scheduler != nullptr ? *scheduler : FrameScheduler::shared(), std::move(config))) {
  state_->setTree({
      .driverAbove = [this]() -> AnimatedEffectState* {
        auto* above = nearestAbove<AnimatedEffect>(this);
        return above != nullptr ? &above->state() : nullptr;
      },
      .resetAllAbove = [this]() -> ResetAllAnimationsEffectState* {
        auto* above = nearestAbove<ResetAllAnimationsEffect>(this);
        return above != nullptr ? &above->state() : nullptr;
      },
  });
  published_ = state_->query();
  state_->setOnChanged([this] { stateChanged(); });
}

AnimatedEffect::~AnimatedEffect() {
  // Stop before the effect views below are told their driver is gone.
  state_->unmount();
}

void AnimatedEffect::rebuild(AnimatedEffectConfig config) {
  state_->update(std::move(config));
}

void AnimatedEffect::setTrigger(QVariant trigger) {
  AnimatedEffectConfig config = state_->config();
  config.trigger = std::move(trigger);
  rebuild(std::move(config));
}

void AnimatedEffect::showEvent(QShowEvent* event) {
  SingleChildWidget::showEvent(event);
  if (!state_->mounted()) state_->mount();
}

void AnimatedEffect::stateChanged() {
  const EffectQuery next = state_->query();
  if (!EffectQuery::updateShouldNotify(next, published_)) return;
  published_ = next;
  notifyListeners();
}

ResetAllAnimationsEffect::ResetAllAnimationsEffect(AnimatedEffect* child, QWidget* parent)
    : SingleChildWidget(child, parent), state_([this] {
        std::vector<AnimatedEffectState*> drivers;
        collectDrivers(this, drivers);
        return drivers;
      }) {}

}  // namespace meridale
