#pragma once

#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

#include "tazel_effects/animated_effect.h"
#include "tazel_effects/effect.h"
#include "tazel_effects/effect_widget.h"

namespace meridale {

// Builders that wrap a view in an effect view. Each returns the new wrapper, which owns `view`.

struct OpacityEffectExtension {
  static EffectWidget* fadeIn(QWidget* view);
  static EffectWidget* fade(QWidget* view, double value);
  static EffectWidget* opacity(QWidget* view, double value, std::optional<double> from = {});
};

struct TranslateEffectExt {
  static EffectWidget* slideIn(QWidget* view, Offset offset, bool fractional);
  static EffectWidget* slideInFromTop(QWidget* view, double value);
  // 100 pixels below by default, or one full height when fractional.
  static EffectWidget* slideInFromBottom(QWidget* view, bool fractional = false,
                                         std::optional<double> value = {});
  static EffectWidget* slideInFromLeft(QWidget* view);
  static EffectWidget* translateY(QWidget* view, double value, std::optional<double> from = {});
};

struct ScaleEffectExt {
  static EffectWidget* scale(QWidget* view, double value, std::optional<double> from = {});
};

struct RotationEffectExt {
  static EffectWidget* rotate(QWidget* view, double radians);
};

struct AlignEffectExt {
  static EffectWidget* align(QWidget* view, Alignment alignment, double value,
                             std::optional<double> fromHeightFactor = {});
};

struct ClipEffectExtension {
  static EffectWidget* clip(QWidget* view);
};

struct RollEffectExtension {
  static EffectWidget* roll(QWidget* view, RollDirection incoming, RollDirection outgoing);
};

// Inputs of the driver builders beyond the required ones.
struct OneShotOptions {
  Curve curve = Curve::easeInOut();
  std::chrono::microseconds delay{0};
  std::int64_t repeat = 0;
  bool reverse = false;
  std::optional<AnimationBehavior> animationBehavior;
  FrameScheduler* scheduler = nullptr;
};
struct AnimateOptions {
  bool resetValues = false;
  std::function<std::optional<bool>()> skipIf;
  AnimationStartState startState = AnimationStartState::idle;
  FrameScheduler* scheduler = nullptr;
};

// Builders that put a driver over a view.
struct AnimatedEffectExt {
  static AnimatedEffect* oneShot(QWidget* view, std::chrono::microseconds duration,
                                 OneShotOptions options = {});
  static AnimatedEffect* animate(QWidget* view, Curve curve, std::chrono::microseconds duration,
                                 QVariant trigger, AnimateOptions options = {});
  static AnimatedEffect* animateAfter(QWidget* view, FrameScheduler* scheduler = nullptr);
  static ResetAllAnimationsEffect* resetAll(AnimatedEffect* driver);
};

}  // namespace meridale
