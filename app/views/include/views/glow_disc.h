#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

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
  // The part of `disc` (an image of `image`) that is not clear, in its pixels: the halo fades
  // out before the image's edges.
  static QRect shownRect(const QImage& disc);
  // Puts `disc` (an image of `image`) over `target` with its top left corner at `corner` (the
  // target's pixels), within `clip`: pixel for pixel what QPainter::drawImage puts there (the
  // corner rounded to whole pixels, premultiplied source over), without a painter. False, with
  // nothing drawn, at a pixel ratio other than 1 or in another format.
  static bool blend(QImage& target, QPointF corner, const QImage& disc, QRect clip);
};

}  // namespace meridale
