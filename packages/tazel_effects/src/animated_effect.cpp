/*
 * Wraps an animation state in a Qt Quick item and republishes its progress to the views below. A
 * setter edits a copy of the settings, the state takes them over, and what changes comes back
 * through stateChanged(), which informs listeners and bindings when the query differs from the
 * last published one. The state has no link to the item tree: init() gives it callbacks that
 * search upward at the time of the call, so they stay right after reparenting. A second item
 * gathers the drivers below it so that they can be reset together.
 */
#include "tazel_effects/animated_effect.h"

#include <utility>

namespace meridale {

namespace {

template <typename T>
T* nearestAbove(const QQuickItem* item) {
  for (QQuickItem* i = item->parentItem(); i != nullptr; i = i->parentItem()) {
    if (auto* found = dynamic_cast<T*>(i)) return found;
  }
  return nullptr;
}

// Goes through the children in order, a parent before what it holds, and on past each driver
// found. With A holding B holding C the list is A, B, C, which puts the innermost driver of a
// single chain last; the reset relies on that.
void collectDrivers(const QQuickItem* item, std::vector<AnimatedEffectState*>& out) {
  for (QQuickItem* child : item->childItems()) {
    if (auto* driver = dynamic_cast<AnimatedEffect*>(child)) out.push_back(&driver->state());
    collectDrivers(child, out);
  }
}

}  // namespace

AnimatedEffect::AnimatedEffect(QQuickItem* parent)
    : SingleChildItem(parent),
      state_(std::make_unique<AnimatedEffectState>(
          FrameScheduler::shared(), AnimatedEffectConfig{.curve = Curve::linear()})) {
  init();
}

AnimatedEffect::AnimatedEffect(QQuickItem* child, AnimatedEffectConfig config,
                               FrameScheduler* scheduler, QQuickItem* parent)
    : SingleChildItem(parent),
      state_(std::make_unique<AnimatedEffectState>(
          scheduler != nullptr ? *scheduler : FrameScheduler::shared(), std::move(config))) {
  init();
  setChild(child);
  // The base constructor sets the parent before this class's itemChange() can be reached, so an
  // item made straight into a window has to try mounting here.
  mountWhenShown();
}

void AnimatedEffect::init() {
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
  // query() also creates the controller and thereby fixes its start value. It runs before the
  // callback is set, so the first value counts as published without being announced.
  published_ = state_->query();
  state_->setOnChanged([this] { stateChanged(); });
}

AnimatedEffect::~AnimatedEffect() {
  // Stop before the effect views below are told their driver is gone.
  state_->unmount();
}

void AnimatedEffect::rebuild(AnimatedEffectConfig config) {
  state_->update(std::move(config));
  emit settingsChanged();
}

template <typename Change>
void AnimatedEffect::change(Change&& apply) {
  AnimatedEffectConfig config = state_->config();
  apply(config);
  if (isComponentComplete()) {
    rebuild(std::move(config));
  } else {
    // Still being made: the settings are the driver's first ones, not a rebuild.
    state_ = std::make_unique<AnimatedEffectState>(state_->scheduler(), std::move(config));
    // The old state's controller took its start value in init(), so a startState set now would
    // come too late for it. The new state needs its callbacks and published_ set again.
    init();
    emit settingsChanged();
  }
}

void AnimatedEffect::setTrigger(QVariant trigger) {
  change([&](AnimatedEffectConfig& c) { c.trigger = std::move(trigger); });
}
void AnimatedEffect::setType(TriggerType type) {
  change([&](AnimatedEffectConfig& c) { c.type = static_cast<AnimationTriggerType>(type); });
}
void AnimatedEffect::setStartState(StartState state) {
  change([&](AnimatedEffectConfig& c) { c.startState = static_cast<AnimationStartState>(state); });
}
// Whole milliseconds, cut toward zero: a duration of 1500 microseconds reads as 1.
int AnimatedEffect::duration() const {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(state_->config().duration).count());
}
void AnimatedEffect::setDuration(int milliseconds) {
  change([&](AnimatedEffectConfig& c) { c.duration = std::chrono::milliseconds(milliseconds); });
}
void AnimatedEffect::setCurve(const QString& name) {
  const Curve* curve = Curve::named(name.toStdString());
  if (curve == nullptr) {
    qWarning("AnimatedEffect: no curve named %s", qPrintable(name));
    return;
  }
  change([&](AnimatedEffectConfig& c) { c.curve = *curve; });
}
void AnimatedEffect::setRepeat(qint64 repeat) {
  change([&](AnimatedEffectConfig& c) { c.repeat = repeat; });
}
void AnimatedEffect::setReverse(bool reverse) {
  change([&](AnimatedEffectConfig& c) { c.reverse = reverse; });
}
void AnimatedEffect::setResetValues(bool resetValues) {
  change([&](AnimatedEffectConfig& c) { c.resetValues = resetValues; });
}
int AnimatedEffect::delay() const {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(state_->config().delay).count());
}
void AnimatedEffect::setDelay(int milliseconds) {
  change([&](AnimatedEffectConfig& c) { c.delay = std::chrono::milliseconds(milliseconds); });
}

void AnimatedEffect::componentComplete() {
  SingleChildItem::componentComplete();
  mountWhenShown();
}

void AnimatedEffect::itemChange(ItemChange change, const ItemChangeData& data) {
  SingleChildItem::itemChange(change, data);
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) mountWhenShown();
  // The views below now have this driver, or another one, above them.
  if (change == ItemParentHasChanged || change == ItemChildAddedChange) {
    EffectQueryDependent::resolveAllBelow(this);
  }
}

void AnimatedEffect::mountWhenShown() {
  // Hiding the item later doesn't unmount it, and showing it again returns at the first test, so
  // mounting doesn't start a second run.
  if (state_->mounted() || !isComponentComplete() || window() == nullptr || !isVisible()) return;
  state_->mount();
}

void AnimatedEffect::stateChanged() {
  const EffectQuery next = state_->query();
  if (!EffectQuery::updateShouldNotify(next, published_)) return;
  // Stored before anyone is told, so that a change made by a listener is compared with this value
  // and not with the older one.
  published_ = next;
  notifyListeners();
  emit valueChanged();
}

ResetAllAnimationsEffect::ResetAllAnimationsEffect(QQuickItem* parent)
    : SingleChildItem(parent), state_([this] {
        std::vector<AnimatedEffectState*> drivers;
        collectDrivers(this, drivers);
        return drivers;
      }) {}

ResetAllAnimationsEffect::ResetAllAnimationsEffect(AnimatedEffect* child, QQuickItem* parent)
    : ResetAllAnimationsEffect(parent) {
  setChild(child);
}

}  // namespace meridale
