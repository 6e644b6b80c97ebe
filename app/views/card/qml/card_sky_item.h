#pragma once

#include <QtQml/qqmlregistration.h>

#include <ui/superellipse.h>

#include "sky_item.h"

namespace meridale {

// The card's sky, drawn inside the card's shape: a rounded superellipse of the given corner
// radii (square when all are 0), so the corners need no mask layer. Cards keep their pictures
// apart from other skies: a list of cards in a few zones paints a few skies, not one per card.
class CardSkyItem : public SkyItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(CardSky)
  Q_PROPERTY(double topLeftRadius READ topLeftRadius WRITE setTopLeftRadius NOTIFY shapeChanged)
  Q_PROPERTY(double topRightRadius READ topRightRadius WRITE setTopRightRadius NOTIFY shapeChanged)
  Q_PROPERTY(double bottomRightRadius READ bottomRightRadius WRITE setBottomRightRadius NOTIFY
                 shapeChanged)
  Q_PROPERTY(
      double bottomLeftRadius READ bottomLeftRadius WRITE setBottomLeftRadius NOTIFY shapeChanged)

 public:
  explicit CardSkyItem(QQuickItem* parent = nullptr);

  double topLeftRadius() const { return radii_.topLeft; }
  void setTopLeftRadius(double value) { setRadius(radii_.topLeft, value); }
  double topRightRadius() const { return radii_.topRight; }
  void setTopRightRadius(double value) { setRadius(radii_.topRight, value); }
  double bottomRightRadius() const { return radii_.bottomRight; }
  void setBottomRightRadius(double value) { setRadius(radii_.bottomRight, value); }
  double bottomLeftRadius() const { return radii_.bottomLeft; }
  void setBottomLeftRadius(double value) { setRadius(radii_.bottomLeft, value); }

  // How many sky images were painted in this process (each a cache miss).
  static int paintedImages();

 signals:
  void shapeChanged();

 private:
  void setRadius(qreal& field, double value);
  void paintShape(QPainter& painter, const SkyFrame& frame, QSizeF area) const override;
  void appendShapeToKey(QByteArray& key) const override;
  std::optional<CornerRadii> shapeRadii() const override;
  int bandRows() const override;
  SharedPictures& pictures() const override;
  CornerRadii radii_ = CornerRadii::all(0);
};

}  // namespace meridale
