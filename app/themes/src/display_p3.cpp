/*
 * Converts Display P3 colours to sRGB, either as a QColor or as a packed 32-bit value. Both entry
 * points go through toSrgb, which decodes the transfer curve, multiplies by a matrix built at
 * compile time and encodes again. That order matters, because the matrix holds only for linear
 * light. Alpha bypasses the colour maths and is just clamped to 0..1.
 */
#include "themes/display_p3.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace meridale {
namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;

constexpr Mat3 multiply(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
  }
  return out;
}

// Divides the adjugate by the determinant, so the matrix must not be singular. Its callers feed a
// constexpr, where a zero determinant stops the build.
constexpr Mat3 inverse(const Mat3& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  return {{{(m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det,
            (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
            (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
           {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det,
            (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
            (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
           {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det,
            (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
            (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}}};
}

struct Chromaticity {
  double x, y;
};

// Linear RGB to XYZ for the given primaries and white point.
constexpr Mat3 rgbToXyz(Chromaticity r, Chromaticity g, Chromaticity b, Chromaticity white) {
  // Scales xy to XYZ with Y = 1, so y must not be zero. D65 gives about (0.9505, 1, 1.0891).
  const auto column = [](Chromaticity c) {
    return std::array<double, 3>{c.x / c.y, 1.0, (1.0 - c.x - c.y) / c.y};
  };
  const auto cr = column(r), cg = column(g), cb = column(b), w = column(white);
  const Mat3 primaries = {{{cr[0], cg[0], cb[0]}, {cr[1], cg[1], cb[1]}, {cr[2], cg[2], cb[2]}}};
  const Mat3 inv = inverse(primaries);
  // Solves primaries * scale = white, so that RGB (1, 1, 1) lands exactly on the white point.
  const std::array<double, 3> scale = {inv[0][0] * w[0] + inv[0][1] * w[1] + inv[0][2] * w[2],
                                       inv[1][0] * w[0] + inv[1][1] * w[1] + inv[1][2] * w[2],
                                       inv[2][0] * w[0] + inv[2][1] * w[1] + inv[2][2] * w[2]};
  Mat3 out = primaries;
  for (auto& row : out) {
    for (int j = 0; j < 3; ++j) row[j] *= scale[j];
  }
  return out;
}

constexpr Chromaticity kD65 = {0.3127, 0.3290};
// Source and target share the same white, so no chromatic adaptation step is needed and greys stay
// grey.
constexpr Mat3 kP3ToSrgb =
    multiply(inverse(rgbToXyz({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, kD65)),
             rgbToXyz({0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, kD65));

double decode(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double encode(double c) {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

std::array<double, 3> toSrgb(const DisplayP3Color& color) {
  const std::array<double, 3> linear = {decode(color.red), decode(color.green), decode(color.blue)};
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) {
    const double mapped =
        kP3ToSrgb[i][0] * linear[0] + kP3ToSrgb[i][1] * linear[1] + kP3ToSrgb[i][2] * linear[2];
    // Colours outside sRGB are clipped per channel: pure P3 red maps to about 1.22 linear red and
    // -0.04 green, which end as 1 and 0.
    out[i] = std::clamp(encode(std::max(0.0, mapped)), 0.0, 1.0);
  }
  return out;
}

}  // namespace

QColor displayP3ToSrgb(const DisplayP3Color& color) {
  const auto c = toSrgb(color);
  return QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]),
                          static_cast<float>(c[2]),
                          static_cast<float>(std::clamp(color.alpha, 0.0, 1.0)));
}

material::Argb displayP3ToSrgbArgb(const DisplayP3Color& color) {
  const auto c = toSrgb(color);
  // Inputs are within 0..1, so each result fits in 8 bits and the shifted fields below cannot
  // overlap. 0.5 becomes 127.5 and rounds to 128.
  const auto byte = [](double v) { return static_cast<material::Argb>(std::lround(v * 255.0)); };
  return (byte(std::clamp(color.alpha, 0.0, 1.0)) << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) |
         byte(c[2]);
}

}  // namespace meridale
