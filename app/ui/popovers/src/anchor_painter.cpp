/*
 * Computes and paints a rounded box with a triangular arrow on one edge, together with its shadows
 * and border. The arrow's place along the edge comes from anchorOffset and is kept clear of the
 * corners; box and arrow are then united into one outline, which serves for the fill and for the
 * shadows. Blurred shadow masks come from a shared cache and are tinted here. bleed() tells the
 * owner how much room to leave around the box.
 */
#include "popovers/anchor_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/blurred_mask.h"

namespace meridale {
namespace {

// Tints `mask` and draws it over its logical rectangle (it may hold fewer pixels than the target).
void paintMask(QPainter& painter, const BlurredMask& mask, const QColor& color) {
  if (mask.alpha.isNull() || color.alpha() == 0) return;
  QImage tinted(mask.alpha.size(), QImage::Format_ARGB32_Premultiplied);
  const QRgb rgba = color.rgba();
  for (int y = 0; y < tinted.height(); ++y) {
    const uchar* in = mask.alpha.constScanLine(y);
    auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
    for (int x = 0; x < tinted.width(); ++x) {
      // Adding 127 before dividing by 255 rounds to the nearest value: colour alpha 128 and mask
      // value 100 give (12800 + 127) / 255 = 50. The channels are then multiplied by that alpha,
      // as the premultiplied format requires; red 200 becomes 39.
      const int alpha = (qAlpha(rgba) * in[x] + 127) / 255;
      out[x] = qRgba((qRed(rgba) * alpha + 127) / 255, (qGreen(rgba) * alpha + 127) / 255,
                     (qBlue(rgba) * alpha + 127) / 255, alpha);
    }
  }
  // The mask may have its own pixel ratio, so its size is turned back into logical units before it
  // is stretched over the target.
  const QSizeF logical(tinted.width() / mask.dpr, tinted.height() / mask.dpr);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(mask.origin, logical), tinted);
  painter.restore();
}

}  // namespace

QList<BoxShadow> AnchorPainter::defaultShadows() {
  return {BoxShadow{QColor::fromRgbF(0, 0, 0, 0.1), QPointF(0, 4), 16, 0}};
}

// Without an offset the arrow is centred. A negative one counts from the far end: with length 200,
// radius 8, arrow width 20 and offset -10, the start is -10 + 172 - 20 = 142.
qreal AnchorPainter::unclampedArrowStart(const QSizeF& size) const {
  const qreal length =
      edge == AnchorEdge::top || edge == AnchorEdge::bottom ? size.width() : size.height();
  qreal s = anchorOffset.value_or(length / 2 - arrowWidth / 2);
  if (s < 0) s = s + (length - radius - arrowWidth) - arrowWidth;
  return s;
}

// Keeps the arrow between the corner arcs: length 200, radius 8 and arrow width 20 allow starts
// from 8 to 172. On an edge of length 30 the limits would be 8 and 2, which std::clamp does not
// accept, so the arrow is centred at 5. For the bottom edge the rectangle lies inside the box, and
// getAnchorPath() draws downward from its lower side.
QRectF AnchorPainter::getAnchorRect(const QSizeF& size) const {
  const qreal length =
      edge == AnchorEdge::top || edge == AnchorEdge::bottom ? size.width() : size.height();
  const qreal low = radius;
  const qreal high = length - radius - arrowWidth;
  // An edge too short to keep the arrow out of both corners gets it centred instead.
  const qreal s =
      low <= high ? std::clamp(unclampedArrowStart(size), low, high) : length / 2 - arrowWidth / 2;
  switch (edge) {
    case AnchorEdge::top:
      return {s, -arrowDepth, arrowWidth, arrowDepth};
    case AnchorEdge::bottom:
      return {s, size.height() - arrowDepth, arrowWidth, arrowDepth};
    case AnchorEdge::left:
      return {-arrowDepth, s, arrowDepth, arrowWidth};
    case AnchorEdge::right:
      return {size.width(), s, arrowDepth, arrowWidth};
  }
  return {};
}

// Draws the arrow as a triangle standing on its edge: at the top with start 90, width 20 and depth
// 10 it runs (90, 0), (100, -10), (110, 0). The inner variant, used for the border, is shifted by
// k along y and gets a base reaching 10 units into the box. That base makes it overlap the inset
// box, so that uniting the two gives one outline.
QPainterPath AnchorPainter::getAnchorPath(const QSizeF& size, bool inner) const {
  const QRectF r = getAnchorRect(size);
  const qreal w = borderSide ? borderSide->width : 0;
  const qreal k = !inner ? 0 : edge == AnchorEdge::top ? 0.7 * w : w - 1;
  const qreal aw = arrowWidth;
  const qreal ah = arrowDepth;
  QPainterPath path;
  QPointF at;
  auto line = [&](qreal dx, qreal dy) {
    at += QPointF(dx, dy);
    path.lineTo(at);
  };
  switch (edge) {
    case AnchorEdge::top:
      at = {r.left(), r.bottom() + k};
      path.moveTo(at);
      line(aw / 2, -ah);
      line(aw / 2, ah);
      if (inner) line(0, 10), line(-aw, 0), line(0, -10);
      break;
    case AnchorEdge::bottom:
      at = {r.left(), r.bottom() + k};
      path.moveTo(at);
      line(aw / 2, ah);
      line(aw / 2, -ah);
      if (inner) line(0, -10), line(-aw, 0), line(0, 10);
      break;
    case AnchorEdge::left:
      at = {r.right(), r.bottom() + k};
      path.moveTo(at);
      line(-ah, -aw / 2);
      line(ah, -aw / 2);
      if (inner) line(10, 0), line(0, aw), line(-10, 0);
      break;
    case AnchorEdge::right:
      at = {r.left(), r.top() + k};
      path.moveTo(at);
      line(ah, aw / 2);
      line(-ah, aw / 2);
      if (inner) line(-10, 0), line(0, -aw), line(10, 0);
      break;
  }
  path.closeSubpath();
  return path;
}

QPainterPath AnchorPainter::getOuterPath(const QRectF& rect) const {
  QPainterPath box;
  box.addRoundedRect(rect, radius, radius);
  // Only the size is passed on, so the rectangle must start at (0, 0) for box and arrow to meet.
  return box.united(getAnchorPath(rect.size()));
}

QPainterPath AnchorPainter::getInnerPath(const QRectF& rect) const {
  const qreal w = borderSide ? borderSide->width : 0;
  // Square corners have no arc to follow: the line sits half its width inside the box.
  const qreal inset = radius > 0 ? w / (0.7 * radius) : w / 2;
  QPainterPath box;
  box.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
  return box.united(getAnchorPath(rect.size(), true));
}

qreal AnchorPainter::bleed() const {
  qreal sigma = 0;
  for (const BoxShadow& shadow : shadows) sigma = std::max(sigma, shadowSigma(shadow.blurRadius));
  // Room for the arrow plus three sigma of the widest blur, beyond which next to nothing shows,
  // and one spare unit. Depth 10 and sigma 8 give 35.
  return std::ceil(std::max(arrowDepth, 0.0) + 3 * sigma + 1);
}

void AnchorPainter::paint(QPainter& painter, const QSizeF& size, qreal dpr) const {
  if (size.width() == 0 && size.height() == 0) return;
  const QRectF rect(QPointF(0, 0), size);
  const QPainterPath outer = getOuterPath(rect);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const BoxShadow& shadow : shadows) {
    const qreal sigma = shadowSigma(shadow.blurRadius);
    // Without blur the outline is filled directly and no mask is needed.
    if (sigma <= 0) {
      painter.fillPath(outer, shadow.color);
      continue;
    }
    // A soft shadow loses nothing blurred at a quarter of the pixels, and that keeps a moving
    // arrow's shadow cheap to redo on every frame.
    const qreal blurDpr = sigma >= 4 ? std::min(dpr, 0.5) : dpr;
    const QRectF arrow = getAnchorRect(size);
    // The key must name everything that shapes the outline; a new value that alters it belongs
    // here, or stale masks would be drawn. Sigma and pixel ratio are passed separately. Colour is
    // left out because it is applied afterwards, so a change of colour can reuse the mask.
    const QByteArray key =
        QByteArrayLiteral("anchor:") + QByteArray::number(static_cast<int>(edge)) + ':' +
        QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + ':' +
        QByteArray::number(radius) + ':' + QByteArray::number(arrow.x()) + ',' +
        QByteArray::number(arrow.y()) + ':' + QByteArray::number(arrowWidth) + 'x' +
        QByteArray::number(arrowDepth);
    auto mask = BlurredMaskCache::shared().mask(key, outer, sigma, blurDpr);
    if (mask) paintMask(painter, *mask, shadow.color);
  }
  // Painted after the shadows, which also darken the area under the box, and before the border,
  // which must stay on top.
  painter.fillPath(outer, fillColor);
  if (borderSide && borderSide->width > 0) {
    QPen pen(borderSide->color, borderSide->width);
    // Keeps the arrow's tip pointed.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(getInnerPath(rect), pen);
  }
  painter.restore();
}

// A new field that affects the drawing must be compared here, or changing it will not cause a
// redraw.
bool AnchorPainter::shouldRepaint(const AnchorPainter& old) const {
  return arrowDepth != old.arrowDepth || arrowWidth != old.arrowWidth ||
         fillColor != old.fillColor || anchorOffset != old.anchorOffset || radius != old.radius ||
         borderSide != old.borderSide || edge != old.edge || shadows != old.shadows;
}

}  // namespace meridale
