#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>

#include "records/value.h"
#include "tazel_effects/geometry.h"

class QQuickItem;

namespace meridale {

// The effect kinds. Each is an immutable value that interpolates toward another of its kind
// (`lerp`) and names the value that leaves the child unchanged (`idle`).

struct OpacityEffect : ValueEquality<OpacityEffect> {
  double opacity = 1;

  OpacityEffect lerp(const OpacityEffect& other, double value) const;
  OpacityEffect idle(TextDirection = TextDirection::ltr) const { return {}; }
  auto props() const { return std::tie(opacity); }
};

struct TranslateEffect : ValueEquality<TranslateEffect> {
  Offset offset;
  bool fractional = false;
  bool transformHitTests = false;

  TranslateEffect lerp(const TranslateEffect& other, double value) const;
  TranslateEffect idle(TextDirection = TextDirection::ltr) const;
  auto props() const { return std::tie(offset, fractional, transformHitTests); }
};

struct ScaleEffect : ValueEquality<ScaleEffect> {
  double scale = 1;
  std::optional<double> scaleX;
  std::optional<double> scaleY;
  Alignment alignment = Alignment::center();
  Offset origin;
  bool transformHitTests = true;

  ScaleEffect lerp(const ScaleEffect& other, double value) const;
  ScaleEffect idle(TextDirection = TextDirection::ltr) const { return {}; }
  auto props() const {
    return std::tie(scale, scaleX, scaleY, alignment, origin, transformHitTests);
  }
};

struct RotationEffect : ValueEquality<RotationEffect> {
  double angle = 0;  // radians, clockwise on screen
  Offset origin;
  Alignment alignment = Alignment::center();

  RotationEffect lerp(const RotationEffect& other, double value) const;
  RotationEffect idle(TextDirection = TextDirection::ltr) const { return {}; }
  auto props() const { return std::tie(angle, origin, alignment); }
};

struct AlignEffect : ValueEquality<AlignEffect> {
  Alignment alignment;
  double widthFactor = 1;
  double heightFactor = 1;

  AlignEffect lerp(const AlignEffect& other, double value) const;
  // The top start corner (top left, or top right in right-to-left text), full size.
  AlignEffect idle(TextDirection direction = TextDirection::ltr) const;
  auto props() const { return std::tie(alignment, widthFactor, heightFactor); }
};

enum class ClipBehavior { hardEdge, antiAlias };

struct ClipEffect : ValueEquality<ClipEffect> {
  ClipBehavior clipBehavior = ClipBehavior::antiAlias;
  BorderRadius borderRadius;

  ClipEffect lerp(const ClipEffect& other, double value) const;
  ClipEffect idle(TextDirection = TextDirection::ltr) const { return {.borderRadius = {}}; }
  auto props() const { return std::tie(clipBehavior, borderRadius); }
};

enum class RollDirection { up, right, down, left };

struct RollEffect : ValueEquality<RollEffect> {
  QQuickItem* child = nullptr;  // the rolled view; a different view is a different content
  RollDirection incoming = RollDirection::up;
  RollDirection outgoing = RollDirection::up;
  double travelFactor = 2.0;
  bool flag = false;

  // The rolling view takes its progress from the query itself, so interpolating only picks the
  // pair that reaches the view: always the newer one, so a swap starts its roll at once.
  RollEffect lerp(const RollEffect& other, double) const { return other; }
  RollEffect idle(TextDirection = TextDirection::ltr) const { return *this; }
  auto props() const { return std::tie(child, incoming, outgoing, travelFactor, flag); }
};

// Any effect. Two effects are equal when they are of the same kind with equal props.
class Effect {
 public:
  using Kind = std::variant<OpacityEffect, TranslateEffect, ScaleEffect, RotationEffect,
                            AlignEffect, ClipEffect, RollEffect>;

  // The neutral opacity: the child as it is.
  Effect() : kind_(OpacityEffect{}) {}
  template <typename K>
  requires std::is_constructible_v<Kind, K> Effect(K kind)
      : kind_(std::move(kind)) {}  // NOLINT: effects convert implicitly from a kind

  // Throws std::invalid_argument for an effect of another kind.
  Effect lerp(const Effect& other, double value) const;
  Effect idle(TextDirection direction = TextDirection::ltr) const;
  bool sameKindAs(const Effect& other) const { return kind_.index() == other.kind_.index(); }
  std::string_view kindName() const;

  const Kind& kind() const { return kind_; }
  template <typename K>
  const K* as() const {
    return std::get_if<K>(&kind_);
  }

  std::size_t hash() const;
  friend bool operator==(const Effect&, const Effect&) = default;

 private:
  Kind kind_;
};

}  // namespace meridale
