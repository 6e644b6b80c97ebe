/*
 * Chooses a well's fill from its state and lays it over an optional base colour. The order of the
 * checks is the priority: disabled, pressed, focus, then hover.
 */
#include "ui/well_fill.h"

namespace meridale {
namespace {

QColor pick(const QColor& override, const QColor& own, const QColor& theme) {
  if (override.isValid()) return override;
  if (own.isValid()) return own;
  return theme;
}

QColor sourceOver(QColor top, const QColor& base) {
  const float ta = top.alphaF();
  const float ba = base.alphaF();
  // Half-opaque white over opaque black gives a = 1 and 0.5 in each channel; dividing by a undoes
  // the alpha weighting.
  const float a = ta + ba * (1 - ta);
  if (a <= 0) return QColor(Qt::transparent);
  auto mix = [&](float t, float b) { return (t * ta + b * ba * (1 - ta)) / a; };
  return QColor::fromRgbF(mix(top.redF(), base.redF()), mix(top.greenF(), base.greenF()),
                          mix(top.blueF(), base.blueF()), a);
}

}  // namespace

QColor wellStateColor(const WellState& state, const WellColors& colors) {
  if (!state.enabled) return QColor(Qt::transparent);
  if (state.pressed) return pick(colors.override, colors.pressed, colors.themeSplash);
  if (state.showFocus) return pick(colors.override, colors.focus, colors.themeFocus);
  if (state.hovered) return pick(colors.override, colors.hover, colors.themeHover);
  return QColor(Qt::transparent);
}

QColor wellFill(const WellState& state, const WellColors& colors) {
  QColor color = wellStateColor(state, colors);
  if (!colors.base.isValid()) return color;
  if (color.rgba() == 0) return colors.base;
  // Must follow the check above: transparent black raised to alpha 0.25 would darken the base.
  color.setAlphaF(0.25f);
  return sourceOver(color, colors.base);
}

}  // namespace meridale
