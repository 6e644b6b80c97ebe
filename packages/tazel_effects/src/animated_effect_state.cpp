/*
 * Decides when an animation runs, in which direction, how often, and what follows it. Mounting, a
 * changed trigger, a repeat and a hand-over from another driver all enter through drive(), which
 * waits out the delay and then calls run(). When a run ends, the remaining repeats are used up
 * first, then an afterLast driver above is started, and failing that the reset state above sends
 * its drivers back to the beginning. Delayed calls hold a raw this pointer, so unmount() has to
 * cancel them before the state goes.
 */
#include "tazel_effects/animated_effect_state.h"

#include <utility>

namespace meridale {

std::string toString(AnimationTriggerType type) {
  switch (type) {
    case AnimationTriggerType::oneShot:
      return "AnimationTriggerType.oneShot";
    case AnimationTriggerType::trigger:
      return "AnimationTriggerType.trigger";
    case AnimationTriggerType::afterLast:
      return "AnimationTriggerType.afterLast";
  }
  return {};
}

std::string toString(AnimationStartState state) {
  switch (state) {
    case AnimationStartState::idle:
      return "AnimationStartState.idle";
    case AnimationStartState::playImmediately:
      return "AnimationStartState.playImmediately";
    case AnimationStartState::useCurrentValues:
      return "AnimationStartState.useCurrentValues";
  }
  return {};
}

AnimatedEffectState::AnimatedEffectState(FrameScheduler& scheduler, AnimatedEffectConfig config)
    : scheduler_(scheduler), config_(std::move(config)) {}

AnimatedEffectState::~AnimatedEffectState() {
  unmount();
  // The controller goes before the ticker it holds; both go with this state.
  controller_.reset();
}

bool AnimatedEffectState::skipping() const {
  if (!config_.skipIf) return false;
  return config_.skipIf().value_or(false);
}

// Made on first use, with the start value chosen at that moment; a startState changed afterwards
// doesn't move it.
AnimationController& AnimatedEffectState::controller() {
  if (!controller_) {
    const bool atEnd = config_.startState == AnimationStartState::useCurrentValues || skipping();
    // Platform reduced motion has no counterpart here, so the behaviour only rides along.
    controller_ = std::make_unique<AnimationController>(scheduler_, config_.duration,
                                                        atEnd ? 1.0 : 0.0, [this] {
                                                          if (onChanged_) onChanged_();
                                                        });
  }
  return *controller_;
}

EffectQuery AnimatedEffectState::query() {
  return {.value = config_.curve.transform(controller().value()),
          .resetValues = config_.resetValues,
          .duration = config_.duration,
          .curve = config_.curve};
}

void AnimatedEffectState::mount() {
  if (mounted_) return;
  // Set before drive(), because run() does nothing while this is false.
  mounted_ = true;
  if (config_.type == AnimationTriggerType::oneShot ||
      config_.startState == AnimationStartState::playImmediately) {
    drive();
  }
}

void AnimatedEffectState::unmount() {
  mounted_ = false;
  for (auto id : pendingDelays_) scheduler_.cancelCall(id);
  pendingDelays_.clear();
  if (controller_) controller_->stop();
}

void AnimatedEffectState::update(AnimatedEffectConfig config) {
  // Both comparisons need the old settings, so they come before the move.
  const bool triggerChanged = !(config.trigger == config_.trigger);
  const bool notify = !(config.curve == config_.curve) ||
                      config.resetValues != config_.resetValues ||
                      config.duration != config_.duration;
  config_ = std::move(config);
  controller().setDuration(config_.duration);
  if (notify && onChanged_) onChanged_();
  if (triggerChanged) drive();
}

void AnimatedEffectState::drive() {
  if (config_.delay > Duration::zero()) {
    // Each drive waits on its own; a second drive during a delay makes a second, later run.
    auto id = std::make_shared<FrameScheduler::CallbackId>(0);
    *id = scheduler_.callAfter(config_.delay, [this, id] {
      pendingDelays_.erase(*id);
      run();
    });
    pendingDelays_.insert(*id);
    return;
  }
  run();
}

void AnimatedEffectState::run() {
  if (!mounted_) return;
  // Jumps to the end without an end callback, so a skipped run starts no repeat and no hand-over.
  if (skipping()) {
    controller().setValue(1.0);
    return;
  }
  // Directions alternate: with reverse on and a repeat of 1, the first run goes from 0 to 1 and
  // the second back to 0.
  if (config_.reverse && reverseNext_) {
    reverseNext_ = false;
    controller().reverse([this] { onAnimationStatusChanged(); });
  } else {
    reverseNext_ = config_.reverse;
    controller().forward(0.0, [this] { onAnimationStatusChanged(); });
  }
}

void AnimatedEffectState::onAnimationStatusChanged() {
  const auto status = controller().status();
  if (status != AnimationStatus::completed && status != AnimationStatus::dismissed) return;
  if (!repeatTimes_) repeatTimes_ = config_.repeat;
  // -1 repeats for ever and isn't counted down. A repeat of 2 gives three runs: the first, then
  // two that take the count to 0.
  if (*repeatTimes_ == -1 || *repeatTimes_ > 0) {
    if (*repeatTimes_ != -1) --*repeatTimes_;
    drive();
    return;
  }
  if (*repeatTimes_ != 0 || !mounted_) return;
  AnimatedEffectState* above = tree_.driverAbove ? tree_.driverAbove() : nullptr;
  if (above != nullptr && above->config().type == AnimationTriggerType::afterLast) {
    above->drive();
    return;
  }
  if (ResetAllAnimationsEffectState* resetAll =
          tree_.resetAllAbove ? tree_.resetAllAbove() : nullptr) {
    resetAll->reset();
  }
}

void AnimatedEffectState::reset() {
  repeatTimes_ = config_.repeat;
  controller().setValue(0.0);
}

// Resets each driver on the way, which the name doesn't tell, and returns the last one listed, or
// null if there are none.
AnimatedEffectState* ResetAllAnimationsEffectState::findLeafAnimatedEffectState() const {
  AnimatedEffectState* leaf = nullptr;
  for (AnimatedEffectState* state : driversBelow_()) {
    state->reset();
    leaf = state;
  }
  return leaf;
}

void ResetAllAnimationsEffectState::reset() {
  AnimatedEffectState* leaf = findLeafAnimatedEffectState();
  // A oneShot leaf starts the chain again, and its end leads back here through the afterLast
  // drivers above, so the sequence loops.
  if (leaf != nullptr && leaf->config().type == AnimationTriggerType::oneShot) leaf->drive();
}

}  // namespace meridale
