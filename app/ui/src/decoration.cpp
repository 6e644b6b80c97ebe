/*
 * Paints a box decoration in layers: shadows first, then the fill, then the border, all from the
 * same shape function. Blurred shadows come from the shared mask cache. A solid fill first tries a
 * cached coverage mask that is cut into corners and plain rectangles, and falls back to filling
 * the path when the painter's transform or the shape does not suit that. Cached shapes are built
 * at the origin and moved into place when drawn, so boxes of equal shape share them wherever they
 * stand.
 */
#include "ui/decoration.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/blurred_mask.h"

namespace meridale {

QPainterPath decorationPath(const QRectF& rect, const Decoration& decoration) {
  QPainterPath path;
  switch (decoration.shape) {
    case DecorationShape::rectangle: {
      const auto& r = decoration.radii;
      // Square corners keep a plain rectangle in the path.
      if (r.topLeft <= 0 && r.topRight <= 0 && r.bottomRight <= 0 && r.bottomLeft <= 0) {
        path.addRect(rect);
      } else {
        // Qt rounds all corners alike; per-corner radii are rare enough to take the largest.
        const qreal radius =
            std::min({std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft}),
                      rect.width() / 2, rect.height() / 2});
        // Limiting the radius to half of each side keeps opposite corners from overlapping: radii
        // 4, 12, 0 and 0 on a 100 by 20 box give 10.
        path.addRoundedRect(rect, radius, radius);
      }
      break;
    }
    case DecorationShape::circle: {
      // The circle takes the shorter side as its diameter and sits in the middle of the box.
      const qreal d = std::min(rect.width(), rect.height());
      path.addEllipse(QRectF(rect.center() - QPointF(d / 2, d / 2), QSizeF(d, d)));
      break;
    }
    case DecorationShape::stadium: {
      const qreal radius = std::min(rect.width(), rect.height()) / 2;
      path.addRoundedRect(rect, radius, radius);
      break;
    }
    case DecorationShape::superellipse:
      path = roundedSuperellipse(rect, decoration.radii);
      break;
  }
  return path;
}

// The gradient runs over the height of the rectangle, not of the path, so a path that is smaller
// shows only part of the range.
void paintGradient(QPainter& painter, const QRectF& rect, const QPainterPath& path,
                   const VerticalGradient& gradient) {
  if (gradient.colors.isEmpty()) return;
  QLinearGradient brush(QPointF(rect.center().x(), rect.top()),
                        QPointF(rect.center().x(), rect.bottom()));
  const auto n = gradient.colors.size();
  for (qsizetype i = 0; i < n; ++i) {
    // Stops count only when there is one per colour. Otherwise three colours land at 0, 0.5 and 1,
    // and a single colour at 0, which avoids dividing by zero.
    const qreal at = gradient.stops.size() == n ? gradient.stops[i]
                     : n == 1                   ? 0.0
                                                : static_cast<qreal>(i) / static_cast<qreal>(n - 1);
    brush.setColorAt(std::clamp(at, 0.0, 1.0), gradient.colors[i]);
  }
  painter.fillPath(path, brush);
}

namespace {

// Holds the size but not the position, so a mask found by this key must come from a path whose
// placement is fixed or keyed separately.
QByteArray shapeKey(const QRectF& rect, const Decoration& d) {
  return QByteArray::number(static_cast<int>(d.shape)) + ':' + QByteArray::number(rect.width()) +
         'x' + QByteArray::number(rect.height()) + ':' + QByteArray::number(d.radii.topLeft) + ',' +
         QByteArray::number(d.radii.topRight) + ',' + QByteArray::number(d.radii.bottomRight) +
         ',' + QByteArray::number(d.radii.bottomLeft);
}

// A solid fill's coverage at one pixel ratio, with the size of the corner pieces outside which
// every pixel is fully covered (none when the shape is not such a box with four corners).
struct FillMask {
  QImage alpha;
  int cornerWidth = 0;
  int cornerHeight = 0;
  // Only when true may the area outside the corners be filled as plain rectangles.
  bool split = false;
};

FillMask makeFillMask(const QPainterPath& path, QSize pixels, qreal dpr) {
  FillMask out;
  out.alpha = QImage(pixels, QImage::Format_Alpha8);
  out.alpha.fill(0);
  {
    QPainter p(&out.alpha);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    p.fillPath(path, Qt::black);
  }
  const int w = pixels.width();
  const int h = pixels.height();
  const auto full = [&](int x, int y) { return out.alpha.constScanLine(y)[x] == 255; };
  const auto rowFull = [&](int y) {
    for (int x = 0; x < w; ++x) {
      if (!full(x, y)) return false;
    }
    return true;
  };
  const auto columnFull = [&](int x) {
    for (int y = 0; y < h; ++y) {
      if (!full(x, y)) return false;
    }
    return true;
  };
  // Counts the rows, and then the columns, from each edge up to the first fully covered one.
  int top = 0;
  while (top < h && !rowFull(top)) ++top;
  int bottom = 0;
  while (bottom < h && !rowFull(h - 1 - bottom)) ++bottom;
  int left = 0;
  while (left < w && !columnFull(left)) ++left;
  int right = 0;
  while (right < w && !columnFull(w - 1 - right)) ++right;
  // The larger count of two opposite sides is used for both, so all four corner pieces have one
  // size.
  out.cornerWidth = std::max(left, right);
  out.cornerHeight = std::max(top, bottom);
  // Corners that meet leave no middle to fill: a corner width of 20 in 40 pixels stays unsplit.
  if (2 * out.cornerWidth >= w || 2 * out.cornerHeight >= h) return out;
  // The first full row from each edge says nothing about those in between, so each middle row, and
  // then each middle column, is checked.
  for (int y = out.cornerHeight; y < h - out.cornerHeight; ++y) {
    if (!rowFull(y)) return out;
  }
  for (int x = out.cornerWidth; x < w - out.cornerWidth; ++x) {
    if (!columnFull(x)) return out;
  }
  out.split = true;
  return out;
}

// Fills the decoration's shape in a solid colour from its cached coverage: the four corners as
// tinted images, the rest as plain rectangles, so no path is filled per paint. Only when the
// shape lands on whole device pixels at the mask's ratio (else returns false, drawing nothing).
bool fillFromMask(QPainter& painter, const QRectF& rect, const Decoration& decoration,
                  const QColor& color, qreal dpr) {
  const QTransform device = painter.deviceTransform();
  // Accepts only moves and a scale equal to the mask's ratio; rotated, sheared or otherwise scaled
  // painters take the path fill.
  if (device.type() > QTransform::TxScale || device.m11() != dpr || device.m22() != dpr) {
    return false;
  }
  const QRectF pixels = device.mapRect(rect);
  // The tolerance absorbs floating-point error. At ratio 1.5 a width of 100 gives 150 and passes,
  // while 101 gives 151.5 and does not.
  const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
  if (!whole(pixels.x()) || !whole(pixels.y()) || !whole(pixels.width()) ||
      !whole(pixels.height())) {
    return false;
  }
  const QSize size(static_cast<int>(std::lround(pixels.width())),
                   static_cast<int>(std::lround(pixels.height())));
  // The cache is shared between threads, so each access to it takes this lock.
  static QMutex lock;
  static QCache<QByteArray, std::shared_ptr<const FillMask>> masks(16 * 1024 * 1024);
  const QByteArray key = shapeKey(rect, decoration) + '@' + QByteArray::number(dpr, 'g', 4);
  std::shared_ptr<const FillMask> mask;
  {
    const QMutexLocker locked(&lock);
    // Copies the shared pointer under the lock, because the cached holder may be deleted by
    // another thread's insert as soon as the lock is released.
    if (auto* hit = masks.object(key)) mask = *hit;
  }
  if (!mask) {
    // Built outside the lock so that other threads need not wait. Two threads may build the same
    // mask; the later insert replaces the first, and both copies stay usable.
    mask = std::make_shared<const FillMask>(
        makeFillMask(decorationPath(QRectF(QPointF(0, 0), rect.size()), decoration), size, dpr));
    const QMutexLocker locked(&lock);
    masks.insert(key, new std::shared_ptr<const FillMask>(mask),
                 std::max<qsizetype>(1, mask->alpha.sizeInBytes()));
  }
  // Masks that cannot be split are cached too, so the pixel checks are not repeated on each paint.
  if (!mask->split) return false;
  const int cw = mask->cornerWidth;
  const int ch = mask->cornerHeight;
  const int w = size.width();
  const int h = size.height();
  // Kept per thread and reused, so corners of the same size need no new image.
  thread_local QImage corner;
  for (const QPoint at :
       {QPoint(0, 0), QPoint(w - cw, 0), QPoint(0, h - ch), QPoint(w - cw, h - ch)}) {
    tintCoverage(mask->alpha, QRect(at, QSize(cw, ch)), color, dpr, corner);
    painter.drawImage(rect.topLeft() + QPointF(at) / dpr, corner);
  }
  // The rectangles meet on whole device pixels, so hard edges join without a seam.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const auto logical = [&](int x, int y, int width, int height) {
    return QRectF(rect.x() + x / dpr, rect.y() + y / dpr, width / dpr, height / dpr);
  };
  // In bands of at most 64 rows: the raster engine hands a taller fill to its worker threads,
  // which costs a small control several times the fill itself.
  const auto fill = [&](int x, int y, int width, int height) {
    // A height of 150 is filled as 64, 64 and 22 rows.
    for (int row = 0; row < height; row += 64) {
      painter.fillRect(logical(x, y + row, width, std::min(64, height - row)), color);
    }
  };
  // The pieces do not overlap, which keeps a translucent colour even. With 8-pixel corners, 100 by
  // 40 splits into 84 by 40 in the centre, 8 by 24 on each side and four corners.
  fill(cw, 0, w - 2 * cw, h);
  fill(0, ch, cw, h - 2 * ch);
  fill(w - cw, ch, cw, h - 2 * ch);
  // Turns smoothing back on for the border, which the caller draws next.
  painter.setRenderHint(QPainter::Antialiasing, true);
  return true;
}

}  // namespace

void paintDecoration(QPainter& painter, const QRectF& rect, const Decoration& decoration,
                     qreal dpr) {
  if (rect.isEmpty()) return;
  // A gradient without colours counts as none, so the solid colour is used.
  const bool gradient = decoration.gradient && !decoration.gradient->colors.isEmpty();
  const bool fill = gradient || decoration.color.alpha() > 0;
  const bool border =
      decoration.border && decoration.border->width > 0 && decoration.border->color.alpha() > 0;
  if (!fill && !border && decoration.shadows.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const BoxShadow& shadow : decoration.shadows) {
    if (shadow.color.alpha() == 0) continue;
    // Built at the origin, with the offset added only when painting, so the same shadow at another
    // place reuses its mask. A negative spread shrinks the shape.
    const QRectF grown =
        QRectF(QPointF(0, 0), rect.size())
            .adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    const QPainterPath path = decorationPath(grown, decoration);
    const qreal sigma = shadowSigma(shadow.blurRadius);
    const QPointF at = rect.topLeft() + shadow.offset;
    // Without blur the shape is filled directly and no mask is made.
    if (sigma <= 0) {
      painter.fillPath(path.translated(at), shadow.color);
      continue;
    }
    // The spread has to be in the key. A width of 100 with no spread and 90 with a spread of 5
    // both grow to 100, but their paths start at 0 and at -5, so their masks have different
    // origins.
    const QByteArray key = shapeKey(grown, decoration) + '+' + QByteArray::number(shadow.spread);
    const auto mask = BlurredMaskCache::shared().mask(key, path, sigma, dpr);
    paintBlurredMask(painter, *mask, shadow.color, at);
  }
  if (fill) {
    const QPainterPath path = decorationPath(rect, decoration);
    if (gradient) {
      paintGradient(painter, rect, path, *decoration.gradient);
    } else if (!fillFromMask(painter, rect, decoration, decoration.color, dpr)) {
      painter.fillPath(path, decoration.color);
    }
  }
  if (border) {
    // The pen is centred on the path, so moving the path in by half the width keeps the stroke
    // within the box: a width of 2 moves it by 1.
    const qreal half = decoration.border->width / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(decoration.border->color, decoration.border->width));
    painter.drawPath(decorationPath(rect.adjusted(half, half, -half, -half), decoration));
  }
  painter.restore();
}

// Passing no side gives a decoration without a border.
Decoration roundedSuperellipseBorder(CornerRadii radii, std::optional<BorderSide> side) {
  Decoration out;
  out.shape = DecorationShape::superellipse;
  out.radii = radii;
  out.border = side;
  return out;
}

}  // namespace meridale
