/*
 * Blends two effects of one kind and gives the resting form of an effect. Effect holds one of
 * several kinds in a variant: lerp() and idle() visit it and pass the work to the kind, which
 * mixes its numbers field by field and takes flags from the target. Opacity and corner radius keep
 * the progress within 0 to 1, while scale and angle follow it past 1, as an overshooting curve
 * needs.
 */
#include "tazel_effects/effect.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace meridale {

namespace {
double mix(double a, double b, double t) {
  return a + (b - a) * t;
}
double clamp01(double t) {
  return std::clamp(t, 0.0, 1.0);
}
}  // namespace

OpacityEffect OpacityEffect::lerp(const OpacityEffect& other, double value) const {
  return {.opacity = mix(opacity, other.opacity, clamp01(value))};
}

TranslateEffect TranslateEffect::lerp(const TranslateEffect& other, double value) const {
  // The offsets are mixed as plain numbers and the target's unit is used, so both ends must give
  // theirs in the same unit.
  return {.offset = Offset::lerp(offset, other.offset, value),
          .fractional = other.fractional,
          .transformHitTests = other.transformHitTests};
}

TranslateEffect TranslateEffect::idle(TextDirection) const {
  return {.offset = {}, .fractional = fractional};
}

ScaleEffect ScaleEffect::lerp(const ScaleEffect& other, double value) const {
  // An axis is mixed only if both ends set it; otherwise the target's entry holds from the start.
  // From 1 to 2 at 0.25 gives 1.25, from unset to 2 gives 2 at once.
  auto axis = [&](const std::optional<double>& a, const std::optional<double>& b) {
    if (a && b) return std::optional<double>(mix(*a, *b, value));
    return b;
  };
  return {.scale = mix(scale, other.scale, value),
          .scaleX = axis(scaleX, other.scaleX),
          .scaleY = axis(scaleY, other.scaleY),
          .alignment = Alignment::lerp(alignment, other.alignment, value),
          .origin = Offset::lerp(origin, other.origin, value),
          .transformHitTests = other.transformHitTests};
}

RotationEffect RotationEffect::lerp(const RotationEffect& other, double value) const {
  return {.angle = mix(angle, other.angle, value),
          .origin = Offset::lerp(origin, other.origin, value),
          .alignment = Alignment::lerp(alignment, other.alignment, value)};
}

AlignEffect AlignEffect::lerp(const AlignEffect& other, double value) const {
  // Overshoot may push a factor below zero: from 1 to 0 at 1.1 the mix is -0.1, which is held at
  // 0.
  return {.alignment = Alignment::lerp(alignment, other.alignment, value),
          .widthFactor = std::max(0.0, mix(widthFactor, other.widthFactor, value)),
          .heightFactor = std::max(0.0, mix(heightFactor, other.heightFactor, value))};
}

AlignEffect AlignEffect::idle(TextDirection direction) const {
  return {
      .alignment = direction == TextDirection::rtl ? Alignment::topRight() : Alignment::topLeft(),
      .widthFactor = 1,
      .heightFactor = 1};
}

ClipEffect ClipEffect::lerp(const ClipEffect& other, double value) const {
  return {.clipBehavior = other.clipBehavior,
          .borderRadius = BorderRadius::lerp(borderRadius, other.borderRadius, clamp01(value))};
}

Effect Effect::lerp(const Effect& other, double value) const {
  // Checked first because std::get below throws bad_variant_access when the kinds differ.
  if (!sameKindAs(other)) {
    throw std::invalid_argument("Effect.lerp: cannot interpolate " + std::string(kindName()) +
                                " toward " + std::string(other.kindName()));
  }
  return std::visit(
      [&](const auto& self) -> Effect {
        using K = std::decay_t<decltype(self)>;
        return self.lerp(std::get<K>(other.kind_), value);
      },
      kind_);
}

Effect Effect::idle(TextDirection direction) const {
  return std::visit([&](const auto& self) -> Effect { return self.idle(direction); }, kind_);
}

std::string_view Effect::kindName() const {
  // Indexed by the variant's position, so the order here must follow its alternatives.
  static constexpr std::string_view names[] = {"OpacityEffect",  "TranslateEffect", "ScaleEffect",
                                               "RotationEffect", "AlignEffect",     "ClipEffect",
                                               "RollEffect"};
  return names[kind_.index()];
}

std::size_t Effect::hash() const {
  return hashCombine(kind_.index(),
                     std::visit([](const auto& self) { return self.hash(); }, kind_));
}

}  // namespace meridale
