#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include "views/sky_timeline.h"

class QPainter;

namespace meridale {

// Mixes each colour 80 % towards its Rec. 709 luma without darkening.
QColor skyGreyscale(const QColor& color);
QColor toQColor(const SkyColor& color, bool greyscale = false);

// The rectangle the gradient fills: at least `minHeight` tall when `enforceMinHeight`, centred
// on the view so a taller gradient overhangs equally above and below.
QRectF skyGradientRect(const QSizeF& size, bool enforceMinHeight, double minHeight);
void paintSkyGradient(QPainter& painter, const QSizeF& size, const SkyGradient& gradient,
                      bool enforceMinHeight, double minHeight, bool greyscale);

inline constexpr int kSkyStarCount = 100;
inline constexpr unsigned kSkyStarSeed = 74323044;
struct SkyStar {
  double x;  // centre, logical pixels
  double y;
  double radius;
  double alpha;
};
// The same stars at the same relative places on every call.
std::array<SkyStar, kSkyStarCount> skyStars(const QSizeF& size, double starOpacity);
void paintSkyStars(QPainter& painter, const QSizeF& size, double starOpacity);

}  // namespace meridale
