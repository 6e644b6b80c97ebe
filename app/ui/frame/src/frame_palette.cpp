/*
 * Computes the frame's colours: a two-stop gradient, the caption button colours for dark and
 * light, and a fixed set of shadows. WindowButtonColors is filled by neutral or close, and
 * background and icon then choose from it by the button's state.
 */
#include "frame/frame_palette.h"

#include <cmath>

namespace meridale {

// Moves each channel the given share of its way to 255: 100 with 0.15 becomes 100 + lround(23.25)
// = 123. The amount must lie between 0 and 1. The result is opaque, whatever alpha the input had.
QColor towardsWhite(const QColor& color, double amount) {
  const auto move = [amount](int c) {
    return c + static_cast<int>(std::lround((255 - c) * amount));
  };
  return QColor(move(color.red()), move(color.green()), move(color.blue()));
}

QList<QColor> deleteAccountGradient(const QColor& onError) {
  QColor end = onError;
  return {towardsWhite(onError, 0.15), end};
}

namespace {

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(opacity);
  return color;
}

}  // namespace

WindowButtonColors WindowButtonColors::neutral(bool dark) {
  const QColor ink = dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0, 0);
  WindowButtonColors colors;
  colors.mouseOver = withOpacity(ink, 0.2);
  colors.mouseDown = withOpacity(ink, 0.4);
  colors.iconNormal = ink;
  colors.iconMouseOver = ink;
  colors.iconMouseDown = ink;
  colors.iconDisabled = withOpacity(ink, 0.3);
  return colors;
}

WindowButtonColors WindowButtonColors::close(bool dark) {
  const QColor ink = dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0, 0);
  WindowButtonColors colors;
  colors.mouseOver = QColor::fromRgba(0xFFD32F2F);
  colors.mouseDown = QColor::fromRgba(0xFFB71C1C);
  colors.iconNormal = ink;
  // White in both themes, because the hovered background is red in both.
  colors.iconMouseOver = QColor(0xFF, 0xFF, 0xFF);
  colors.iconMouseDown = QColor::fromRgba(0xFFF0F0F0);
  colors.iconDisabled = withOpacity(ink, 0.3);
  return colors;
}

QColor WindowButtonColors::background(bool enabled, bool over, bool down) const {
  if (!enabled) return Qt::transparent;
  // Pressed is tested first, since a pressed button is normally hovered as well.
  return down ? mouseDown : over ? mouseOver : normal;
}

QColor WindowButtonColors::icon(bool enabled, bool over, bool down) const {
  if (!enabled) return iconDisabled;
  return down ? iconMouseDown : over ? iconMouseOver : iconNormal;
}

QList<BoxShadow> elevation12Shadows() {
  // fromRgba keeps the alpha byte, here 0x33 or 51 of 255, which is 20%; QColor's plain QRgb
  // constructor would make opaque black.
  return {{QColor::fromRgba(0x33000000), QPointF(0, 7), 8, -4},
          {QColor::fromRgba(0x24000000), QPointF(0, 12), 17, 2},
          {QColor::fromRgba(0x1F000000), QPointF(0, 5), 22, 4}};
}

}  // namespace meridale
