/*
 * Declares a painted item that fills its bounds with one colour inside a rounded shape. Colour and
 * radius share a single change signal, so a binding on either is also re-evaluated when the other
 * changes.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace meridale {

// The sheet's background: its colour on a rounded superellipse, anti-aliased.
class BottomSheetSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)

 public:
  explicit BottomSheetSurface(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QColor color_ = Qt::white;
  qreal radius_ = 24;
};

}  // namespace meridale
