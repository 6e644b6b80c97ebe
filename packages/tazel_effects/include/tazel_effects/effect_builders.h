/*
 * Wraps a view step by step: each builder takes the item made so far and returns a new one around
 * it, so calls nest from the inside out. Effect builders set what is shown, driver builders supply
 * the progress. An effect view follows the nearest driver above it, so a driver must be applied
 * after the effects it should move.
 */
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
  static EffectWidget* fadeIn(QQuickItem* view);
  static EffectWidget* fade(QQuickItem* view, double value);
  static EffectWidget* opacity(QQuickItem* view, double value, std::optional<double> from = {});
};

struct TranslateEffectExt {
  // With fractional set, an offset of (0, 1) is one full height of the view; without it, one
  // pixel.
  static EffectWidget* slideIn(QQuickItem* view, Offset offset, bool fractional);
  static EffectWidget* slideInFromTop(QQuickItem* view, double value);
  // 100 pixels below by default, or one full height when fractional.
  static EffectWidget* slideInFromBottom(QQuickItem* view, bool fractional = false,
                                         std::optional<double> value = {});
  static EffectWidget* slideInFromLeft(QQuickItem* view);
  static EffectWidget* translateY(QQuickItem* view, double value, std::optional<double> from = {});
};

struct ScaleEffectExt {
  static EffectWidget* scale(QQuickItem* view, double value, std::optional<double> from = {});
};

struct RotationEffectExt {
  static EffectWidget* rotate(QQuickItem* view, double radians);
};

struct AlignEffectExt {
  static EffectWidget* align(QQuickItem* view, Alignment alignment, double value,
                             std::optional<double> fromHeightFactor = {});
};

struct ClipEffectExtension {
  static EffectWidget* clip(QQuickItem* view);
};

struct RollEffectExtension {
  // Contents are told apart by item pointer, so a later end rolls only if it holds a different
  // item.
  static EffectWidget* roll(QQuickItem* view, RollDirection incoming, RollDirection outgoing);
};

// Inputs of the driver builders beyond the required ones.
struct OneShotOptions {
  // A default Curve is linear, so this has to be named for a one-shot driver to ease without
  // options.
  Curve curve = Curve::easeInOut();
  std::chrono::microseconds delay{0};
  // Counts the runs after the first: 2 gives three runs in all, -1 never ends.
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
  static AnimatedEffect* oneShot(QQuickItem* view, std::chrono::microseconds duration,
                                 OneShotOptions options = {});
  // A null trigger means none; a changed one starts a run when the driver is updated.
  static AnimatedEffect* animate(QQuickItem* view, Curve curve, std::chrono::microseconds duration,
                                 QVariant trigger, AnimateOptions options = {});
  static AnimatedEffect* animateAfter(QQuickItem* view, FrameScheduler* scheduler = nullptr);
  // Belongs around the outermost driver of a chain, because it resets only the drivers below it.
  static ResetAllAnimationsEffect* resetAll(AnimatedEffect* driver);
};

}  // namespace meridale
