/*
 * Exposes an AnchorPainter to QML as a painted item whose bounds are meant to be larger than the
 * box it draws. Edge, fill, radius, shadow and bleed are read straight from the one painter value,
 * while the border's colour and width and the box size are kept beside it. One signal serves every
 * property, so any emission re-evaluates bindings on all of them, bleed included.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QVariant>

#include "popovers/anchor_painter.h"

namespace meridale {

// Paints an AnchorPainter for a box of `boxWidth` × `boxHeight`. The item itself reaches
// `bleed` beyond the box on every side (for the arrow and the shadow): place it at
// (-bleed, -bleed) of the box.
class AnchorPainterItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(AnchorPainter)
  Q_PROPERTY(int edge READ edge WRITE setEdge NOTIFY changed)
  Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed)
  Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)
  // 0: no border.
  Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
  // A number, or undefined for a centred arrow.
  Q_PROPERTY(QVariant anchorOffset READ anchorOffset WRITE setAnchorOffset NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(bool shadow READ shadow WRITE setShadow NOTIFY changed)
  Q_PROPERTY(qreal boxWidth READ boxWidth WRITE setBoxWidth NOTIFY changed)
  Q_PROPERTY(qreal boxHeight READ boxHeight WRITE setBoxHeight NOTIFY changed)
  Q_PROPERTY(qreal bleed READ bleed NOTIFY changed)

 public:
  explicit AnchorPainterItem(QQuickItem* parent = nullptr);

  // AnchorPainter::paint expects the painter's origin at the box's top-left corner, which lies at
  // (bleed, bleed) in this item's coordinates.
  void paint(QPainter* painter) override;

  const AnchorPainter& painter() const { return painter_; }
  int paints() const { return paints_; }

  // QML sees the enum's position: 0 top, 1 bottom, 2 left, 3 right, so reordering AnchorEdge
  // changes what views mean.
  int edge() const { return static_cast<int>(painter_.edge); }
  void setEdge(int edge);
  QColor fillColor() const { return painter_.fillColor; }
  void setFillColor(const QColor& color);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& color);
  qreal borderWidth() const { return borderWidth_; }
  void setBorderWidth(qreal width);
  QVariant anchorOffset() const;
  void setAnchorOffset(const QVariant& offset);
  qreal radius() const { return painter_.radius; }
  void setRadius(qreal radius);
  bool shadow() const { return !painter_.shadows.isEmpty(); }
  void setShadow(bool shadow);
  qreal boxWidth() const { return boxSize_.width(); }
  void setBoxWidth(qreal width);
  qreal boxHeight() const { return boxSize_.height(); }
  void setBoxHeight(qreal height);
  qreal bleed() const { return painter_.bleed(); }

 signals:
  void changed();

 private:
  // Hides the base class's update overloads inside this class; a plain repaint request has to name
  // QQuickPaintedItem::update.
  void update(const AnchorPainter& next);
  void relayout();

  AnchorPainter painter_;
  QColor borderColor_ = Qt::transparent;
  qreal borderWidth_ = 0;
  // A default QSizeF is invalid, so width and height read -1 until they are set.
  QSizeF boxSize_;
  int paints_ = 0;
};

}  // namespace meridale
