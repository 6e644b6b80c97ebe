#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>
#include <QVariantList>

#include <ui/decoration.h>

namespace meridale {

// The shadows of a card's shape, painted behind it and past its edges. `shadows` is a list of
// {color, x, y, blur, spread}; the shape is the rounded superellipse of the given radii
// [topLeft, topRight, bottomRight, bottomLeft] (square when all are 0).
class CardShadowItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(CardShadow)
  Q_PROPERTY(QVariantList shadows READ shadows WRITE setShadows NOTIFY changed)
  Q_PROPERTY(QVariantList radii READ radii WRITE setRadii NOTIFY changed)
  // How far the shadows reach past the card: the item is the card grown by this on every side.
  Q_PROPERTY(double reach READ reach NOTIFY changed)

 public:
  explicit CardShadowItem(QQuickItem* parent = nullptr);

  QVariantList shadows() const { return shadows_; }
  void setShadows(const QVariantList& value);
  QVariantList radii() const { return radii_; }
  void setRadii(const QVariantList& value);
  const Decoration& decoration() const { return decoration_; }
  double reach() const { return reach_; }

  void paint(QPainter* painter) override;

 signals:
  void changed();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void rebuild();

  QVariantList shadows_;
  QVariantList radii_;
  Decoration decoration_;
  qreal reach_ = 0;
};

}  // namespace meridale
