/*
 * Chooses the colours of a button from its variant, its state and a set of theme colours. One
 * function gives the gradients, the others the foreground and the spinner colour, and a platform
 * switch gives the sizes. All of them depend on their arguments alone, so a caller asks again
 * whenever the state changes.
 */
#include "ui/call_to_action.h"

namespace meridale {
namespace {

const QColor kGrey600(0xFF757575u);
const QColor kGrey700(0xFF616161u);
const QColor kGrey800(0xFF424242u);
const QColor kGrey900(0xFF212121u);

QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QColor white(qreal alpha) {
  return withAlpha(QColor(255, 255, 255), alpha);
}

// Leaves the stops empty, which paintGradient reads as evenly spread, here at 0 and 1.
VerticalGradient pair(const QColor& top, const QColor& bottom) {
  return {{top, bottom}, {}};
}

// An invalid colour means that none was set.
QColor orElse(const QColor& color, const QColor& fallback) {
  return color.isValid() ? color : fallback;
}

}  // namespace

// Shades under 500 move each channel towards white and shades over 500 away from it. A channel of
// 100 at shade 300 gives n = 155 * 200 = 31000, so 31 is added and the result is 131.
QColor primaryTint(const QColor& primary, int shade) {
  // f = (500 − shade) / 1000; n / 1000 rounded with halves up is (n + 500) / 1000 for n ≥ 0.
  const int f = 500 - shade;
  auto tint = [f](int c) {
    const int n = (255 - c) * f;
    // Integer division cuts towards zero, so a negative n is rounded by its magnitude and then
    // negated.
    return c + (n >= 0 ? (n + 500) / 1000 : -((-n + 500) / 1000));
  };
  const QRgb rgb = primary.rgb();
  return QColor(tint(qRed(rgb)), tint(qGreen(rgb)), tint(qBlue(rgb)));
}

VerticalGradient primaryGradient(const CtaColors& colors, int shade) {
  // Given colours replace the tint whatever the shade, so the main gradient then looks the same at
  // rest, hovered and pressed. Stops that do not match the colours in number are dropped.
  if (!colors.gradientColors.isEmpty()) {
    VerticalGradient out{colors.gradientColors, {}};
    if (colors.gradientStops.size() == colors.gradientColors.size()) {
      out.stops = colors.gradientStops;
    }
    return out;
  }
  return pair(primaryTint(colors.primary, shade), colors.primary);
}

CtaLook ctaLook(CtaVariant variant, const CtaState& state, const CtaColors& colors) {
  // While loading, the button shows its resting look. Below, disabled is tested before pressed,
  // and pressed before hovered.
  const bool pressed = state.pressed && !state.loading;
  const bool hovered = state.hovered && !state.loading;
  const QColor& on = colors.onSurface;
  switch (variant) {
    case CtaVariant::primary:
      if (state.disabled) return {pair(kGrey800, kGrey900), std::nullopt};
      if (pressed) return {primaryGradient(colors, 400), pair(white(0.3), white(0.1))};
      // Shade 400 tints less than the resting 300: a channel of 100 starts at 116 instead of 131.
      if (hovered) return {primaryGradient(colors, 400), pair(white(0.2), white(0.05))};
      return {primaryGradient(colors, 300), std::nullopt};
    case CtaVariant::secondary:
      if (state.disabled) return {pair(white(0.08), white(0.04)), std::nullopt};
      if (pressed) return {pair(withAlpha(on, 0.2), withAlpha(on, 0.05)), std::nullopt};
      // Hovering has no look of its own here.
      return {pair(withAlpha(on, 0.15), withAlpha(on, 0.05)), std::nullopt};
    case CtaVariant::ghost:
      if (state.disabled) return {};
      if (pressed) return {pair(white(0.25), white(0.1)), std::nullopt};
      if (hovered) {
        return {pair(withAlpha(on, 0.1), withAlpha(on, 0.05)), pair(white(0.1), white(0.05))};
      }
      return {};
    case CtaVariant::link:
      return {};
  }
  return {};
}

QColor ctaForeground(CtaVariant variant, const CtaState& state, const CtaColors& colors,
                     bool icon) {
  switch (variant) {
    case CtaVariant::primary:
      return state.disabled ? kGrey600 : orElse(colors.custom, colors.onPrimary);
    case CtaVariant::secondary:
      return state.disabled ? kGrey800 : orElse(colors.custom, colors.onSurface);
    case CtaVariant::ghost:
      // Unlike the two variants above, a custom colour here wins even over the disabled grey.
      return orElse(colors.custom, state.disabled ? kGrey700 : colors.onSurface);
    case CtaVariant::link:
      if (state.disabled) return kGrey700;
      // A press recolours the label but not the icon; hovering recolours both.
      if (state.hovered || (state.pressed && !icon)) return colors.primaryInk;
      return orElse(colors.custom, colors.onSurface);
  }
  return colors.onSurface;
}

QColor ctaSpinnerColor(CtaVariant variant, const CtaColors& colors) {
  switch (variant) {
    case CtaVariant::primary:
      return orElse(colors.custom, colors.onPrimary);
    case CtaVariant::secondary:
      return orElse(colors.custom, white(0.7));
    // These two ignore the custom colour.
    case CtaVariant::ghost:
    case CtaVariant::link:
      return white(0.7);
  }
  return white(0.7);
}

ButtonMetrics ButtonMetrics::forPlatform(bool touch) {
  // The values are positional, so reordering the struct's fields would silently mix them up.
  if (touch) return {16, 20, 24, 48, 20, 12};
  return {14, 16, 20, 40, 16, 12};
}

}  // namespace meridale
