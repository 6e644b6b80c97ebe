/*
 * Turns arguments given in QML into effect values: each method fills one effect's struct, converts
 * it to the common Effect and boxes that in a QVariant, so the variant holds one type throughout.
 */
#include "qml_module/effect_types.h"

namespace meridale {

QVariant Effects::opacity(double opacity) const {
  return QVariant::fromValue(Effect(OpacityEffect{.opacity = opacity}));
}

QVariant Effects::translate(double x, double y, bool fractional) const {
  return QVariant::fromValue(Effect(TranslateEffect{.offset = {x, y}, .fractional = fractional}));
}

QVariant Effects::scale(double scale) const {
  return QVariant::fromValue(Effect(ScaleEffect{.scale = scale}));
}

QVariant Effects::rotation(double radians) const {
  return QVariant::fromValue(Effect(RotationEffect{.angle = radians}));
}

QVariant Effects::align(double x, double y, double heightFactor) const {
  // Of the two size factors QML sets the height's; the width's stays 1.
  return QVariant::fromValue(
      Effect(AlignEffect{.alignment = {x, y}, .widthFactor = 1, .heightFactor = heightFactor}));
}

QVariant Effects::clip() const {
  return QVariant::fromValue(Effect(ClipEffect{}));
}

}  // namespace meridale
