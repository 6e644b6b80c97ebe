#include "sky_ink.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

#include "views/sky_timeline.h"

namespace meridale {

ThemeObject* SkyInkObject::theme() const {
  // Looked up on first use: the theme singleton may not exist yet while this one is made.
  if (!theme_) theme_ = ThemeObject::of(this);
  return theme_;
}

bool SkyInkObject::isDark(const QColor& behind) const {
  const QColor rgb = behind.toRgb();
  return inkShouldBeLight({1.0, rgb.redF(), rgb.greenF(), rgb.blueF()});
}

ThemeColors SkyInkObject::over(bool darkBehind) const {
  ThemeObject* found = theme();
  if (found == nullptr) return {};
  return darkBehind ? found->darkColors() : found->lightColors();
}

ThemeColors SkyInkObject::overColor(const QColor& behind) const {
  return over(isDark(behind));
}

namespace {
double luminanceOf(const QColor& color) {
  auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}
}  // namespace

double SkyInkObject::contrast(const QColor& a, const QColor& b) {
  const double x = luminanceOf(a), y = luminanceOf(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor SkyInkObject::readable(const QColor& wanted, const QColor& behind) const {
  if (contrast(wanted, behind) >= 3) return wanted;
  return overColor(behind).onSurface;
}

}  // namespace meridale
