#pragma once

#include <QColor>

#include "themes/hct.h"

namespace meridale {

// A colour given in the Display P3 space (components 0-1, encoded with the sRGB curve, which
// Display P3 shares).
struct DisplayP3Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  bool operator==(const DisplayP3Color&) const = default;
};

// The colour as sRGB for painting: decoded to linear light, mapped through the exact matrix
// between the two sets of primaries (both on D65), clamped into the sRGB gamut and encoded again.
// Colours outside sRGB (Display P3 reaches further) lose what lies outside.
QColor displayP3ToSrgb(const DisplayP3Color& color);
material::Argb displayP3ToSrgbArgb(const DisplayP3Color& color);

}  // namespace meridale
