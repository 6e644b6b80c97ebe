/*
 * Puts new wrapper items around an existing view to give it an effect or an animation driver. Each
 * builder creates its wrapper under the view's current parent and passes the view on as its child,
 * so the view must not be null. A later wrapper sits outside the earlier ones: with the effects
 * applied first and the driver after them, the driver is above the effects, where an upward search
 * finds it. An effect built without a start carries only its target.
 */
#include "tazel_effects/effect_builders.h"

#include <utility>

namespace meridale {

using namespace std::chrono_literals;

namespace {
// The wrapper takes the view's place in the item tree.
EffectWidget* wrap(QQuickItem* view, Effect end, std::optional<Effect> start = {}) {
  // parentItem() is read before the constructor runs, while the view is still in its old place.
  return new EffectWidget(std::move(end), std::move(start), view, view->parentItem());
}
std::optional<Effect> opacityFrom(std::optional<double> from) {
  // No value means no start at all, which differs from a start of 0.
  if (!from) return std::nullopt;
  return OpacityEffect{.opacity = *from};
}
}  // namespace

EffectWidget* OpacityEffectExtension::fadeIn(QQuickItem* view) {
  return wrap(view, OpacityEffect{.opacity = 1}, OpacityEffect{.opacity = 0});
}

EffectWidget* OpacityEffectExtension::fade(QQuickItem* view, double value) {
  return wrap(view, OpacityEffect{.opacity = value});
}

EffectWidget* OpacityEffectExtension::opacity(QQuickItem* view, double value,
                                              std::optional<double> from) {
  return wrap(view, OpacityEffect{.opacity = value}, opacityFrom(from));
}

EffectWidget* TranslateEffectExt::slideIn(QQuickItem* view, Offset offset, bool fractional) {
  // Both ends carry the same fractional flag, since lerp() mixes the offsets without converting
  // units.
  return wrap(view, TranslateEffect{.offset = {}, .fractional = fractional},
              TranslateEffect{.offset = offset, .fractional = fractional});
}

EffectWidget* TranslateEffectExt::slideInFromTop(QQuickItem* view, double value) {
  // The value is used with its sign: y grows downward, so a start above the resting place takes a
  // negative one.
  return slideIn(view, {0, value}, false);
}

EffectWidget* TranslateEffectExt::slideInFromBottom(QQuickItem* view, bool fractional,
                                                    std::optional<double> value) {
  // Without a value the start is 1 in fractional mode and 100 otherwise; a given value is used as
  // it stands in either mode.
  return slideIn(view, {0, value.value_or(fractional ? 1.0 : 100.0)}, fractional);
}

EffectWidget* TranslateEffectExt::slideInFromLeft(QQuickItem* view) {
  return slideIn(view, {-1000, 0}, false);
}

EffectWidget* TranslateEffectExt::translateY(QQuickItem* view, double value,
                                             std::optional<double> from) {
  std::optional<Effect> start;
  if (from) start = TranslateEffect{.offset = {0, *from}};
  return wrap(view, TranslateEffect{.offset = {0, value}}, std::move(start));
}

EffectWidget* ScaleEffectExt::scale(QQuickItem* view, double value, std::optional<double> from) {
  std::optional<Effect> start;
  if (from) start = ScaleEffect{.scale = *from};
  return wrap(view, ScaleEffect{.scale = value}, std::move(start));
}

EffectWidget* RotationEffectExt::rotate(QQuickItem* view, double radians) {
  return wrap(view, RotationEffect{.angle = radians});
}

EffectWidget* AlignEffectExt::align(QQuickItem* view, Alignment alignment, double value,
                                    std::optional<double> fromHeightFactor) {
  std::optional<Effect> start;
  if (fromHeightFactor) {
    // Alignment and width factor equal those of the target, so just the height changes: from 0 to
    // 1 at 0.5 gives a height factor of 0.5.
    start =
        AlignEffect{.alignment = alignment, .widthFactor = 1, .heightFactor = *fromHeightFactor};
  }
  return wrap(view, AlignEffect{.alignment = alignment, .widthFactor = 1, .heightFactor = value},
              std::move(start));
}

EffectWidget* ClipEffectExtension::clip(QQuickItem* view) {
  return wrap(view, ClipEffect{.clipBehavior = ClipBehavior::antiAlias, .borderRadius = {}});
}

EffectWidget* RollEffectExtension::roll(QQuickItem* view, RollDirection incoming,
                                        RollDirection outgoing) {
  return wrap(view, RollEffect{.child = view, .incoming = incoming, .outgoing = outgoing});
}

AnimatedEffect* AnimatedEffectExt::oneShot(QQuickItem* view, std::chrono::microseconds duration,
                                           OneShotOptions options) {
  // Type oneShot makes mount() start the run, so idle here only means that the value begins at 0.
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
                            options.scheduler, view->parentItem());
}

AnimatedEffect* AnimatedEffectExt::animate(QQuickItem* view, Curve curve,
                                           std::chrono::microseconds duration, QVariant trigger,
                                           AnimateOptions options) {
  // Waits after mounting until update() sees a different trigger. playImmediately also runs on
  // mounting, and useCurrentValues begins at the end value 1.
  return new AnimatedEffect(view,
                            {.trigger = std::move(trigger),
                             .type = AnimationTriggerType::trigger,
                             .startState = options.startState,
                             .duration = duration,
                             .curve = std::move(curve),
                             .resetValues = options.resetValues,
                             .skipIf = std::move(options.skipIf)},
                            options.scheduler, view->parentItem());
}

AnimatedEffect* AnimatedEffectExt::animateAfter(QQuickItem* view, FrameScheduler* scheduler) {
  // The trigger is a fixed value, so the run starts when a driver below hands over at its end. It
  // finishes about 450 ms later: 150 ms of delay and 300 ms of motion.
  return new AnimatedEffect(view,
                            {.trigger = QVariant(false),
                             .type = AnimationTriggerType::afterLast,
                             .startState = AnimationStartState::idle,
                             .duration = 300ms,
                             .curve = Curve::easeOutBack(),
                             .resetValues = true,
                             .delay = 150ms},
                            scheduler, view->parentItem());
}

ResetAllAnimationsEffect* AnimatedEffectExt::resetAll(AnimatedEffect* driver) {
  // Belongs around the outermost driver of a sequence: a driver that ends looks for an afterLast
  // one above it before it turns to this item.
  return new ResetAllAnimationsEffect(driver, driver->parentItem());
}

}  // namespace meridale
