#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace meridale {

// The arc of the kit's spinner: three quarters of a circle, inset by half its stroke so it fits
// its box. TazelSpinner.qml turns it.
class TazelSpinnerArc : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)

 public:
  explicit TazelSpinnerArc(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(qreal width);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QColor color_ = Qt::black;
  qreal strokeWidth_ = 2;
};

}  // namespace meridale
