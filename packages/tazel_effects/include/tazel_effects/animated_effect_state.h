#pragma once

#include <QVariant>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frames/frame_scheduler.h"
#include "tazel_effects/animation_controller.h"
#include "tazel_effects/curve.h"
#include "tazel_effects/effect_query.h"

namespace meridale {

enum class AnimationTriggerType { oneShot, trigger, afterLast };
enum class AnimationStartState { idle, playImmediately, useCurrentValues };
enum class AnimationBehavior { normal, preserve };

std::string toString(AnimationTriggerType type);
std::string toString(AnimationStartState state);

// The settings of a driver (everything but its child).
struct AnimatedEffectConfig {
  QVariant trigger;  // null: none
  AnimationTriggerType type = AnimationTriggerType::oneShot;
  AnimationStartState startState = AnimationStartState::idle;
  std::chrono::microseconds duration{0};
  Curve curve;
  std::int64_t repeat = 0;  // further runs after the first; -1 for ever
  bool reverse = false;
  bool resetValues = false;
  std::chrono::microseconds delay{0};
  std::function<std::optional<bool>()> skipIf;
  std::optional<AnimationBehavior> animationBehavior;
};

class ResetAllAnimationsEffectState;

// The state of a driver: when it runs, repeats, reverses and hands over to the driver above it.
// How it sees the tree around it (the driver and the reset-all above it) is given by the view
// that owns it.
class AnimatedEffectState {
 public:
  using Duration = FrameScheduler::Duration;

  struct Tree {
    std::function<AnimatedEffectState*()> driverAbove;
    std::function<ResetAllAnimationsEffectState*()> resetAllAbove;
  };

  AnimatedEffectState(FrameScheduler& scheduler, AnimatedEffectConfig config);
  ~AnimatedEffectState();

  AnimatedEffectState(const AnimatedEffectState&) = delete;
  AnimatedEffectState& operator=(const AnimatedEffectState&) = delete;

  void setTree(Tree tree) { tree_ = std::move(tree); }
  // Called whenever the published query may have changed.
  void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

  // The driver is first shown: one-shot drivers and those that play at once start.
  void mount();
  // The driver left the tree: nothing runs for it any more.
  void unmount();
  bool mounted() const { return mounted_; }
  // The driver was rebuilt with new settings: a changed trigger starts a run.
  void update(AnimatedEffectConfig config);

  void drive();
  void reset();
  void onAnimationStatusChanged();

  const AnimatedEffectConfig& config() const { return config_; }
  EffectQuery query();
  double controllerValue() { return controller().value(); }
  AnimationController& controller();
  std::int64_t repeatTimes() const { return repeatTimes_.value_or(config_.repeat); }
  FrameScheduler& scheduler() const { return scheduler_; }

 private:
  void run();
  bool skipping() const;

  FrameScheduler& scheduler_;
  AnimatedEffectConfig config_;
  Tree tree_;
  std::function<void()> onChanged_;
  std::unique_ptr<AnimationController> controller_;
  std::optional<std::int64_t> repeatTimes_;
  bool reverseNext_ = false;
  bool mounted_ = false;
  std::set<FrameScheduler::CallbackId> pendingDelays_;
};

// Sits above a chain of drivers; when the chain has finished, sets them all back to 0 and
// restarts the innermost one if it runs once on its own.
class ResetAllAnimationsEffectState {
 public:
  // The drivers below, depth first, each before the drivers inside it.
  explicit ResetAllAnimationsEffectState(std::function<std::vector<AnimatedEffectState*>()> below)
      : driversBelow_(std::move(below)) {}

  void reset();
  AnimatedEffectState* findLeafAnimatedEffectState() const;

 private:
  std::function<std::vector<AnimatedEffectState*>()> driversBelow_;
};

}  // namespace meridale
