#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;

namespace meridale {

// A filled disc with a Gaussian halo outside it (the disc itself stays solid), pre-blurred once
// per radius, colour, sigma and pixel ratio and kept in a small cache, so drawing a glowing sun
// costs one image blit.
class GlowDisc {
 public:
  // The image of the disc, centred, with room for the halo (3 sigma on every side); its device
  // pixel ratio is `pixelRatio`.
  static QImage image(double radius, QColor color, double sigma, double pixelRatio);
  // Draws it centred on `centre` at the painter's device pixel ratio.
  static void paint(QPainter& painter, QPointF centre, double radius, QColor color, double sigma);
  static std::size_t cacheSize();
};

}  // namespace meridale
