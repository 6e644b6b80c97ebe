#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

#include <memory>

class QPainter;

namespace meridale {

// The sigma of a shadow with the given blur radius.
inline qreal shadowSigma(qreal blurRadius) {
  return blurRadius > 0 ? 0.57735 * blurRadius + 0.5 : 0;
}

// A shape's coverage blurred with a Gaussian of `sigma` (logical pixels), rendered at a device
// pixel ratio: an 8-bit alpha image padded by 3σ on every side. `origin` is where the image's top
// left corner lies relative to the shape's own coordinates.
struct BlurredMask {
  QImage alpha;
  QPointF origin;
  qreal dpr = 1;
};

// Blurred masks cached by shape key, sigma and pixel ratio, so a shadow or a glow is blurred
// once per size and tinted each time it is painted. The blur is three box passes per axis
// (within a few per cent of a true Gaussian). UI thread only.
class BlurredMaskCache {
 public:
  static BlurredMaskCache& shared();

  // `key` names the shape (kind, size, radii); the same key must always mean the same path.
  std::shared_ptr<const BlurredMask> mask(const QByteArray& key, const QPainterPath& path,
                                          qreal sigma, qreal dpr);
  void clear();
  int size() const;

 private:
  struct Entry;
  std::shared_ptr<Entry> entries_;
};

// The blurred mask of `path` (not cached).
BlurredMask blurPath(const QPainterPath& path, qreal sigma, qreal dpr);

// The `area` of an 8-bit coverage image in `color`, premultiplied, into an image of the area's
// size (reused when it already has that size) at pixel ratio `dpr`.
void tintCoverage(const QImage& alpha, const QRect& area, const QColor& color, qreal dpr,
                  QImage& into);

// `mask` in `color`: each pixel the colour premultiplied and scaled by the mask's coverage.
// `into` is reused when it already has the mask's size and format.
void tintBlurredMask(const BlurredMask& mask, const QColor& color, QImage& into);

// `image` (premultiplied ARGB) blurred with a Gaussian of `sigma` pixels, in the same three box
// passes per axis as the masks; what lies past its edges counts as its edge pixels, so a piece
// cut from a larger picture does not darken towards its sides.
QImage blurImage(const QImage& image, qreal sigma);

// Paints `mask` in `color` with its shape's origin at `at` (logical coordinates).
void paintBlurredMask(QPainter& painter, const BlurredMask& mask, const QColor& color, QPointF at);

}  // namespace meridale
