#include "tazel_effects/effect_builders.h"

#include <utility>

namespace meridale {

using namespace std::chrono_literals;

namespace {
EffectWidget* wrap(QWidget* view, Effect end, std::optional<Effect> start = {}) {
  return new EffectWidget(std::move(end), std::move(start), view);
}
std::optional<Effect> opacityFrom(std::optional<double> from) {
  if (!from) return std::nullopt;
  return OpacityEffect{.opacity = *from};
}
}  // namespace

EffectWidget* OpacityEffectExtension::fadeIn(QWidget* view) {
  return wrap(view, OpacityEffect{.opacity = 1}, OpacityEffect{.opacity = 0});
}

EffectWidget* OpacityEffectExtension::fade(QWidget* view, double value) {
  return wrap(view, OpacityEffect{.opacity = value});
}

EffectWidget* OpacityEffectExtension::opacity(QWidget* view, double value,
                                              std::optional<double> from) {
  return wrap(view, OpacityEffect{.opacity = value}, opacityFrom(from));
}

EffectWidget* TranslateEffectExt::slideIn(QWidget* view, Offset offset, bool fractional) {
  return wrap(view, TranslateEffect{.offset = {}, .fractional = fractional},
              TranslateEffect{.offset = offset, .fractional = fractional});
}

EffectWidget* TranslateEffectExt::slideInFromTop(QWidget* view, double value) {
  return slideIn(view, {0, value}, false);
}

EffectWidget* TranslateEffectExt::slideInFromBottom(QWidget* view, bool fractional,
                                                    std::optional<double> value) {
  return slideIn(view, {0, value.value_or(fractional ? 1.0 : 100.0)}, fractional);
}

EffectWidget* TranslateEffectExt::slideInFromLeft(QWidget* view) {
  return slideIn(view, {-1000, 0}, false);
}

EffectWidget* TranslateEffectExt::translateY(QWidget* view, double value,
                                             std::optional<double> from) {
  std::optional<Effect> start;
  if (from) start = TranslateEffect{.offset = {0, *from}};
  return wrap(view, TranslateEffect{.offset = {0, value}}, std::move(start));
}

EffectWidget* ScaleEffectExt::scale(QWidget* view, double value, std::optional<double> from) {
  std::optional<Effect> start;
  if (from) start = ScaleEffect{.scale = *from};
  return wrap(view, ScaleEffect{.scale = value}, std::move(start));
}

EffectWidget* RotationEffectExt::rotate(QWidget* view, double radians) {
  return wrap(view, RotationEffect{.angle = radians});
}

EffectWidget* AlignEffectExt::align(QWidget* view, Alignment alignment, double value,
                                    std::optional<double> fromHeightFactor) {
  std::optional<Effect> start;
  if (fromHeightFactor) {
    start =
        AlignEffect{.alignment = alignment, .widthFactor = 1, .heightFactor = *fromHeightFactor};
  }
  return wrap(view, AlignEffect{.alignment = alignment, .widthFactor = 1, .heightFactor = value},
              std::move(start));
}

EffectWidget* ClipEffectExtension::clip(QWidget* view) {
  return wrap(view, ClipEffect{.clipBehavior = ClipBehavior::antiAlias, .borderRadius = {}});
}

EffectWidget* RollEffectExtension::roll(QWidget* view, RollDirection incoming,
                                        RollDirection outgoing) {
  return wrap(view, RollEffect{.child = view, .incoming = incoming, .outgoing = outgoing});
}

AnimatedEffect* AnimatedEffectExt::oneShot(QWidget* view, std::chrono::microseconds duration,
                                           OneShotOptions options) {
  return new AnimatedEffect(view,
                            {.type = AnimationTriggerType::oneShot,
                             .startState = AnimationStartState::idle,
                             .duration = duration,
                             .curve = options.curve,
                             .repeat = options.repeat,
                             .reverse = options.reverse,
                             .resetValues = false,
                             .delay = options.delay,
                             .animationBehavior = options.animationBehavior},
                            options.scheduler);
}

AnimatedEffect* AnimatedEffectExt::animate(QWidget* view, Curve curve,
                                           std::chrono::microseconds duration, QVariant trigger,
                                           AnimateOptions options) {
  return new AnimatedEffect(view,
                            {.trigger = std::move(trigger),
                             .type = AnimationTriggerType::trigger,
                             .startState = options.startState,
                             .duration = duration,
                             .curve = std::move(curve),
                             .resetValues = options.resetValues,
                             .skipIf = std::move(options.skipIf)},
                            options.scheduler);
}

AnimatedEffect* AnimatedEffectExt::animateAfter(QWidget* view, FrameScheduler* scheduler) {
  return new AnimatedEffect(view,
                            {.trigger = QVariant(false),
                             .type = AnimationTriggerType::afterLast,
                             .startState = AnimationStartState::idle,
                             .duration = 300ms,
                             .curve = Curve::easeOutBack(),
                             .resetValues = true,
                             .delay = 150ms},
                            scheduler);
}

ResetAllAnimationsEffect* AnimatedEffectExt::resetAll(AnimatedEffect* driver) {
  return new ResetAllAnimationsEffect(driver);
}

}  // namespace meridale
