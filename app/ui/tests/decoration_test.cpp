#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/decoration.h"

namespace meridale {
namespace {

TEST(KitDefaultsTest, StandardShapeAndPreferenceDefaults) {
  const Decoration plain = roundedSuperellipseBorder();
  EXPECT_EQ(plain.shape, DecorationShape::superellipse);
  EXPECT_EQ(plain.radii, CornerRadii::all(16));
  EXPECT_FALSE(plain.border);
  const Decoration withSide = roundedSuperellipseBorder({}, BorderSide{Qt::red, 2});
  EXPECT_EQ(withSide.radii, CornerRadii::all(16));
  EXPECT_EQ(withSide.border, (BorderSide{Qt::red, 2}));
  EXPECT_EQ(std::strcmp(Defaults::tagClockMode, "average"), 0);
}

// A 96 × 48 decoration in red on white, at pixel ratio `dpr`.
QImage paint(const Decoration& decoration, qreal dpr) {
  QImage image(QSize(96, 48) * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintDecoration(painter, QRectF(0, 0, 96, 48), decoration);
  return image;
}

// A solid fill is drawn from a cached coverage mask in pieces when it lands on whole pixels; it
// must give the pixels of filling the shape's path, wherever it lands.
TEST(DecorationTest, SolidFillEqualsThePathFillAtEveryPlacement) {
  struct Case {
    DecorationShape shape;
    CornerRadii radii;
    QRectF rect;
    qreal dpr;
  };
  const Case cases[] = {
      {DecorationShape::superellipse, CornerRadii::all(16), {0, 0, 240, 48}, 2},
      {DecorationShape::superellipse, CornerRadii::all(16), {3, 5, 120, 40}, 1},
      {DecorationShape::superellipse, CornerRadii::all(12), {0.5, 2, 100, 40}, 2},
      {DecorationShape::superellipse, CornerRadii::all(16), {1.25, 1, 100, 40}, 1},
      {DecorationShape::rectangle, CornerRadii::all(8), {4, 4, 100, 40}, 2},
      {DecorationShape::rectangle, {}, {4, 4, 100, 40}, 1},
      {DecorationShape::stadium, {}, {4, 4, 100, 40}, 2},
      {DecorationShape::circle, {}, {4, 4, 40, 40}, 2},
      {DecorationShape::superellipse, CornerRadii::all(30), {2, 2, 40, 40}, 2},
  };
  for (const Case& c : cases) {
    Decoration decoration;
    decoration.shape = c.shape;
    decoration.radii = c.radii;
    decoration.color = QColor(0x33, 0x66, 0x99, 0x70);
    const auto canvas = [&] {
      QImage image(QSize(250, 60) * c.dpr, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(c.dpr);
      image.fill(QColor(250, 240, 200));
      return image;
    };
    QImage drawn = canvas();
    QImage expected = canvas();
    // Twice: the first paint makes the mask, the second draws from the cache.
    for (int round = 0; round < 2; ++round) {
      drawn = canvas();
      QPainter painter(&drawn);
      paintDecoration(painter, c.rect, decoration, c.dpr);
    }
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.fillPath(decorationPath(c.rect, decoration), decoration.color);
    }
    int most = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        const QRgb a = drawn.pixel(x, y);
        const QRgb b = expected.pixel(x, y);
        most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))});
      }
    }
    EXPECT_LE(most, 1) << static_cast<int>(c.shape) << " at " << c.rect.x() << "," << c.rect.y()
                       << " dpr " << c.dpr;
  }
}

TEST(DecorationTest, ShapesLeaveCornersClearAndEdgesSolid) {
  struct Case {
    DecorationShape shape;
    QPoint clear;  // in logical pixels
  };
  const Case cases[] = {
      {DecorationShape::superellipse, {1, 1}},
      {DecorationShape::rectangle, {1, 1}},
      {DecorationShape::stadium, {3, 3}},
      {DecorationShape::circle, {10, 10}},
  };
  for (const qreal dpr : {1.0, 2.0}) {
    for (const Case& c : cases) {
      Decoration d = roundedSuperellipseBorder();
      d.shape = c.shape;
      d.color = Qt::red;
      const QImage image = paint(d, dpr);
      SCOPED_TRACE(testing::Message() << "dpr " << dpr << " shape " << static_cast<int>(c.shape));
      EXPECT_EQ(image.pixelColor(c.clear * dpr), QColor(Qt::white));
      EXPECT_EQ(image.pixelColor(QPoint(48, 1) * dpr), QColor(Qt::red));   // top edge
      EXPECT_EQ(image.pixelColor(QPoint(48, 46) * dpr), QColor(Qt::red));  // bottom edge
    }
  }
}

TEST(DecorationTest, SuperellipseCornerReachesAlongEachSideAndShrinksToFit) {
  const QPainterPath path = roundedSuperellipse(QRectF(0, 0, 200, 200), CornerRadii::all(16));
  // The corner starts 1.53 r from the corner along each side; the straight part is solid.
  EXPECT_TRUE(path.contains(QPointF(25, 0.5)));
  EXPECT_FALSE(path.contains(QPointF(8, 0.5)));
  EXPECT_FALSE(path.contains(QPointF(0.5, 8)));
  // On the diagonal it reaches 0.29 r from the corner, about where an arc of r would.
  EXPECT_FALSE(path.contains(QPointF(4.5, 4.5)));
  EXPECT_TRUE(path.contains(QPointF(6, 6)));
  // Radii larger than the box shrink to fit.
  const QPainterPath small = roundedSuperellipse(QRectF(0, 0, 20, 20), CornerRadii::all(16));
  EXPECT_TRUE(small.contains(QPointF(10, 10)));
  EXPECT_EQ(small.boundingRect(), QRectF(0, 0, 20, 20));
}

}  // namespace
}  // namespace meridale
