/*
 * Wraps an AnchorPainter in a Qt Quick item, so that QML can draw a box with an arrow and a
 * shadow. The setters for its look copy the painter, change one value and pass the copy to
 * update(), which decides whether to resize, redraw and signal. The box size lives outside the
 * painter, so its two setters do that work themselves. The item's implicit size exceeds the box by
 * the painter's bleed on each side.
 */
#include "popovers/anchor_painter_item.h"

#include <QPainter>
#include <QQuickWindow>

namespace meridale {

AnchorPainterItem::AnchorPainterItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  painter_.shadows = AnchorPainter::defaultShadows();
  setAntialiasing(true);
  relayout();
}

void AnchorPainterItem::paint(QPainter* painter) {
  ++paints_;
  const qreal b = painter_.bleed();
  // The painter puts the box at (0, 0) and lets arrow and blur reach negative coordinates; moving
  // the origin in by the bleed keeps them inside the item.
  painter->translate(b, b);
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
  painter_.paint(*painter, boxSize_, dpr);
}

void AnchorPainterItem::update(const AnchorPainter& next) {
  // Both comparisons need the old painter, so they must come before the assignment.
  const bool repaint = next.shouldRepaint(painter_);
  const bool bleedChanged = next.bleed() != painter_.bleed();
  painter_ = next;
  if (bleedChanged) relayout();
  if (repaint) {
    QQuickPaintedItem::update();
    emit changed();
  }
}

void AnchorPainterItem::relayout() {
  const qreal b = painter_.bleed();
  setImplicitSize(boxSize_.width() + 2 * b, boxSize_.height() + 2 * b);
}

void AnchorPainterItem::setEdge(int edge) {
  AnchorPainter next = painter_;
  next.edge = static_cast<AnchorEdge>(std::clamp(edge, 0, 3));
  update(next);
}

void AnchorPainterItem::setFillColor(const QColor& color) {
  AnchorPainter next = painter_;
  next.fillColor = color;
  update(next);
}

void AnchorPainterItem::setBorderColor(const QColor& color) {
  if (color == borderColor_) return;
  // Kept even while the width is 0 and there is no border, so that a width set later finds its
  // colour.
  borderColor_ = color;
  AnchorPainter next = painter_;
  next.borderSide =
      borderWidth_ > 0 ? std::optional(BorderSide{borderColor_, borderWidth_}) : std::nullopt;
  update(next);
}

void AnchorPainterItem::setBorderWidth(qreal width) {
  if (width == borderWidth_) return;
  borderWidth_ = width;
  AnchorPainter next = painter_;
  next.borderSide =
      borderWidth_ > 0 ? std::optional(BorderSide{borderColor_, borderWidth_}) : std::nullopt;
  update(next);
}

QVariant AnchorPainterItem::anchorOffset() const {
  return painter_.anchorOffset ? QVariant(*painter_.anchorOffset) : QVariant();
}

void AnchorPainterItem::setAnchorOffset(const QVariant& offset) {
  AnchorPainter next = painter_;
  bool ok = false;
  const double value = offset.toDouble(&ok);
  // A value that does not convert to a number clears the offset, and the painter then centres the
  // arrow.
  next.anchorOffset =
      offset.isValid() && !offset.isNull() && ok ? std::optional<qreal>(value) : std::nullopt;
  update(next);
}

void AnchorPainterItem::setRadius(qreal radius) {
  AnchorPainter next = painter_;
  next.radius = radius;
  update(next);
}

void AnchorPainterItem::setShadow(bool shadow) {
  if (shadow == this->shadow()) return;
  AnchorPainter next = painter_;
  next.shadows = shadow ? AnchorPainter::defaultShadows() : QList<BoxShadow>{};
  update(next);
}

void AnchorPainterItem::setBoxWidth(qreal width) {
  if (width == boxSize_.width()) return;
  boxSize_.setWidth(width);
  relayout();
  QQuickPaintedItem::update();
  emit changed();
}

void AnchorPainterItem::setBoxHeight(qreal height) {
  if (height == boxSize_.height()) return;
  boxSize_.setHeight(height);
  relayout();
  QQuickPaintedItem::update();
  emit changed();
}

}  // namespace meridale
