#pragma once

#include <QColor>
#include <QList>

#include <optional>

namespace meridale {

// The four call-to-action buttons: the main action (a gradient pill), a translucent pill (also a
// round icon button), a row that fills only when touched, and text that colours on hover.
enum class CtaVariant { primary, secondary, ghost, link };

struct CtaState {
  bool disabled = false;
  bool pressed = false;
  bool hovered = false;
  bool loading = false;
};

// A gradient from the top centre to the bottom centre; colours spread evenly without stops.
struct VerticalGradient {
  QList<QColor> colors;
  QList<qreal> stops;
  bool operator==(const VerticalGradient&) const = default;
};

// What a button paints: a fill behind its content and an overlay over it, either may be absent.
struct CtaLook {
  std::optional<VerticalGradient> fill;
  std::optional<VerticalGradient> overlay;
  bool operator==(const CtaLook&) const = default;
};

struct CtaColors {
  QColor primary;
  // The primary as a text colour over the surfaces (a hovered link's).
  QColor primaryInk;
  QColor onPrimary;
  QColor onSurface;
  // The primary button's own gradient; stops count only when as many as the colours.
  QList<QColor> gradientColors;
  QList<qreal> gradientStops;
  // The caller's foreground (`foregroundColor` of the primary button, `color` of the others).
  QColor custom;
};

// Each 8-bit channel c of `primary` moves to c + round((255 − c)·f), f = 0.5 − shade / 1000,
// halves rounding up, in integers; fully opaque.
QColor primaryTint(const QColor& primary, int shade);
// The primary button's gradient for shade 300 (resting) or 400 (hovered, pressed).
VerticalGradient primaryGradient(const CtaColors& colors, int shade);

// The first state that applies: disabled, pressed (not loading), hovered (not loading), resting.
CtaLook ctaLook(CtaVariant variant, const CtaState& state, const CtaColors& colors);
// Label colour; `icon` asks for the link button's icon, which ignores a press.
QColor ctaForeground(CtaVariant variant, const CtaState& state, const CtaColors& colors,
                     bool icon = false);
QColor ctaSpinnerColor(CtaVariant variant, const CtaColors& colors);

// Sizes that depend on the platform: touch (Android, iOS) or desktop (everything else).
struct ButtonMetrics {
  qreal fontSize;
  qreal iconSizeWithLabel;
  qreal iconSize;
  qreal iconButtonSize;
  qreal horizontalPadding;
  qreal verticalPadding;

  static ButtonMetrics forPlatform(bool touch);
};

}  // namespace meridale
