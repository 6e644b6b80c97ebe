#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

#include <memory>

#include "ui/blurred_mask.h"

namespace meridale {

// A glowing sun: a solid disc of radius width / 2 at the centre of the item (the width decides,
// so a wide box lets it overflow vertically) with a halo blurred at sigma 30 outside its edge.
// Disc and halo are one coverage mask, blurred once per size and pixel ratio and tinted once per
// colour into an image kept for the next paints (reused in place): an animated colour costs one
// tint and one image draw. It draws beyond the item's box by 3 sigma around it.
class SunPainter : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)

 public:
  static constexpr QRgb kDefaultColor = 0xFFFFFEB0;
  static constexpr qreal kSigma = 30;

  explicit SunPainter(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  void resetColor() { setColor(QColor::fromRgba(kDefaultColor)); }
  // How many times the halo was blurred (once per size and pixel ratio).
  int blurs() const { return blurs_; }
  // How many times the halo was tinted (once per colour).
  int tints() const { return tints_; }

  // Paints the sun of an item of `size` with its centre at `centre`.
  void paintSun(QPainter& painter, QPointF centre, qreal dpr);

 signals:
  void colorChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  QQuickPaintedItem* canvas_;
  QColor color_ = QColor::fromRgba(kDefaultColor);
  std::shared_ptr<const BlurredMask> halo_;
  QImage tinted_;  // the halo in tintedRgb_, premultiplied
  QRgb tintedRgb_ = 0;
  qreal haloRadius_ = -1;
  qreal haloDpr_ = 0;
  int blurs_ = 0;
  int tints_ = 0;
};

}  // namespace meridale
