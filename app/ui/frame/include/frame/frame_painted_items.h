#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

namespace meridale {

// A picture drawn as a single-colour icon: its opacity is the mask, `color` the ink.
class TintedImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // A resource path (":/...") or a file.
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

 public:
  explicit TintedImage(QQuickItem* parent = nullptr);
  QString source() const { return source_; }
  void setSource(const QString& source);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QString source_;
  QColor color_ = Qt::black;
  QImage image_;
};

// A raised card: the kit's rounded superellipse with a fill, a border and the shadows of
// elevation 12. The item reaches `shadowMargin` beyond the card on every side so the shadows
// have room; place it with negative margins.
class ElevatedCard : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(qreal shadowMargin READ shadowMargin CONSTANT)

 public:
  explicit ElevatedCard(QQuickItem* parent = nullptr);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& color);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  static constexpr qreal kShadowMargin = 48;
  qreal shadowMargin() const { return kShadowMargin; }
  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QColor color_ = Qt::white;
  QColor borderColor_ = Qt::transparent;
  qreal radius_ = 16;
};

}  // namespace meridale
