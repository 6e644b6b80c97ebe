#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>

namespace meridale {

// The upload sheet's ring: the picture in a circle of radius `pictureRadius`, centred, and over
// it an arc from twelve o'clock, clockwise, for `value` (0..1) of the way round, inset by half
// its stroke so it fills the item. A negative value draws no arc (the sheet turns a spinner).
class UploadProgressRing : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QImage picture READ picture WRITE setPicture NOTIFY changed)
  Q_PROPERTY(qreal pictureRadius READ pictureRadius WRITE setPictureRadius NOTIFY changed)
  Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)

 public:
  explicit UploadProgressRing(QQuickItem* parent = nullptr);

  QImage picture() const { return picture_; }
  void setPicture(const QImage& picture);
  qreal pictureRadius() const { return pictureRadius_; }
  void setPictureRadius(qreal radius);
  qreal value() const { return value_; }
  void setValue(qreal value);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(qreal width);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  template <typename T>
  void set(T& field, const T& value);

  QImage picture_;
  QImage scaled_;  // the picture covering the circle at the last painted size
  qreal pictureRadius_ = 50;
  qreal value_ = -1;
  QColor color_ = Qt::black;
  qreal strokeWidth_ = 4;
};

}  // namespace meridale
