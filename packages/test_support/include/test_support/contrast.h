#pragma once

#include <QtGui/qrgb.h>

#include <algorithm>
#include <cmath>

namespace meridale::testing {

// WCAG 2.2's relative luminance of an 8-bit sRGB colour.
inline double wcagLuminance(QRgb c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// WCAG 2.2's contrast ratio of two 8-bit sRGB colours, 1 to 21.
inline double wcagContrast(QRgb a, QRgb b) {
  const double x = wcagLuminance(a), y = wcagLuminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace meridale::testing
