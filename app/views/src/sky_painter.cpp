/*
 * Paints a sky as a vertical gradient with white stars over its upper half. Colours pass through
 * toQColor, which can mute them towards grey, and the gradient may be given a minimum height that
 * spills evenly above and below the box. The stars come from a fixed table of random draws scaled
 * to the size asked for, so a resize stretches the same pattern.
 */
#include "views/sky_painter.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <random>

#include <tazel_effects/curve.h>

namespace meridale {

constexpr double kGreyAmount = 0.8;

QColor skyGreyscale(const QColor& color) {
  const double r = color.redF(), g = color.greenF(), b = color.blueF();
  const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  // Moves each channel 80% of the way to the luma, so a trace of hue stays: pure red has luma
  // 0.2126 and becomes about (0.37, 0.17, 0.17).
  auto mix = [&](double c) { return std::clamp(c + (luma - c) * kGreyAmount, 0.0, 1.0); };
  return QColor::fromRgbF(float(mix(r)), float(mix(g)), float(mix(b)), color.alphaF());
}

QColor toQColor(const SkyColor& c, bool greyscale) {
  const QColor color = QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
  return greyscale ? skyGreyscale(color) : color;
}

QRectF skyGradientRect(const QSizeF& size, bool enforceMinHeight, double minHeight) {
  const double h = enforceMinHeight ? std::max(size.height(), minHeight) : size.height();
  // The extra height is shared by both sides: a box 100 high with a minimum of 300 gives a top of
  // -100 and a height of 300.
  return QRectF(0, (size.height() - h) / 2, size.width(), h);
}

void paintSkyGradient(QPainter& painter, const QSizeF& size, const SkyGradient& gradient,
                      bool enforceMinHeight, double minHeight, bool greyscale) {
  const QRectF rect = skyGradientRect(size, enforceMinHeight, minHeight);
  QLinearGradient fill(rect.center().x(), rect.top(), rect.center().x(), rect.bottom());
  for (std::size_t i = 0; i < SkyGradient::kStops; ++i) {
    fill.setColorAt(kSkyStopPositions[i], toQColor(gradient.colors()[i], greyscale));
  }
  painter.fillRect(rect, fill);
}

namespace {

// The generator's four draws for each star, made once: from a fixed seed, so stars never move
// between paints or runs.
struct StarDraws {
  double u1, u2, u3, u4;
};
const std::array<StarDraws, kSkyStarCount>& starDraws() {
  static const std::array<StarDraws, kSkyStarCount> draws = [] {
    std::mt19937_64 random(kSkyStarSeed);
    // The top 53 bits, scaled by 2^-53, give a double from 0 up to but not including 1. The order
    // of the draws below decides the pattern.
    auto uniform = [&] { return double(random() >> 11) * 0x1.0p-53; };
    std::array<StarDraws, kSkyStarCount> made;
    for (auto& draw : made) {
      draw.u1 = uniform();
      draw.u2 = uniform();
      draw.u3 = uniform();
      draw.u4 = uniform();
    }
    return made;
  }();
  return draws;
}

}  // namespace

std::array<SkyStar, kSkyStarCount> skyStars(const QSizeF& size, double starOpacity) {
  std::array<SkyStar, kSkyStarCount> stars;
  for (std::size_t i = 0; i < stars.size(); ++i) {
    const StarDraws& draw = starDraws()[i];
    stars[i].x = draw.u1 * size.width();
    stars[i].y = draw.u2 * size.height() / 2;
    // Radii run from 0.1 to 1.0, and draws above 0.9 all give the largest star.
    stars[i].radius = std::min(draw.u3, 0.9) + 0.1;
    // At a star opacity of 0.6 the curve's input runs from 0.1 to just under 0.52.
    stars[i].alpha = Curve::easeInOutQuart().transform(draw.u4 * (starOpacity * 0.7) + 0.1);
  }
  return stars;
}

void paintSkyStars(QPainter& painter, const QSizeF& size, double starOpacity) {
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const SkyStar& star : skyStars(size, starOpacity)) {
    painter.setBrush(QColor::fromRgbF(1, 1, 1, float(star.alpha)));
    painter.drawEllipse(QPointF(star.x, star.y), star.radius, star.radius);
  }
  painter.restore();
}

}  // namespace meridale
