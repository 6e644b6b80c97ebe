/*
 * Checks the geometry and pixels of the pop-over outline: where the arrow sits on its edge, how
 * offsets are clamped, how far the border is inset, and what fill and shadow come out. Geometry
 * tests query the painter directly, while the pixel tests paint into a transparent image and
 * sample it. Coordinates are relative to the box, so an arrow on the top or left edge has negative
 * ones.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "popovers/anchor_painter.h"
#include "ui/blurred_mask.h"

namespace meridale {
namespace {

// Gives a painter with an 8 radius and the default shadows; without an offset the arrow is
// centred.
AnchorPainter topPainter(std::optional<qreal> offset = std::nullopt) {
  AnchorPainter painter;
  painter.edge = AnchorEdge::top;
  painter.radius = 8;
  painter.anchorOffset = offset;
  painter.shadows = AnchorPainter::defaultShadows();
  return painter;
}

TEST(AnchorPainterTest, ACentredArrowSpansTheMiddleOfItsEdgeWithItsTipOutside) {
  const AnchorPainter painter = topPainter();
  // The arrow is 11 along the edge and 7 high, so centring gives 300 / 2 - 5.5 = 144.5, with the
  // tip at 150.
  EXPECT_EQ(painter.getAnchorRect({300, 100}), QRectF(144.5, -7, 11, 7));
  const QPainterPath arrow = painter.getAnchorPath({300, 100});
  EXPECT_EQ(QPointF(arrow.elementAt(0)), QPointF(144.5, 0));
  EXPECT_EQ(QPointF(arrow.elementAt(1)), QPointF(150, -7));
  EXPECT_EQ(QPointF(arrow.elementAt(2)), QPointF(155.5, 0));
  // The shadow's blur: sigma 0.57735 × 16 + 0.5.
  EXPECT_NEAR(shadowSigma(painter.shadows.front().blurRadius), 9.7376, 1e-9);
}

TEST(AnchorPainterTest, OffsetsStayOutOfTheCornersAndNegativeOnesCountFromTheEnd) {
  struct Case {
    qreal offset;
    qreal unclamped;
    qreal start;
  };
  // The arrow may start between 8, past the first corner, and 300 - 8 - 11 = 281, before the last.
  // So 2 rises to 8, 290 falls to 281, and the 265 that -5 resolves to is kept.
  for (const Case& c : {Case{2, 2, 8}, Case{290, 290, 281}, Case{-5, 265, 265}}) {
    const AnchorPainter painter = topPainter(c.offset);
    EXPECT_DOUBLE_EQ(painter.unclampedArrowStart({300, 100}), c.unclamped) << c.offset;
    EXPECT_DOUBLE_EQ(painter.getAnchorRect({300, 100}).x(), c.start) << c.offset;
  }
}

TEST(AnchorPainterTest, ArrowsOfEveryEdgeStandOutsideTheBox) {
  struct Case {
    AnchorEdge edge;
    QPointF tip;
  };
  // Each tip lies 7 beyond its edge at the middle: 100 + 7 = 107 below, 300 + 7 = 307 to the
  // right.
  for (const Case& c : {Case{AnchorEdge::top, {150, -7}}, Case{AnchorEdge::bottom, {150, 107}},
                        Case{AnchorEdge::left, {-7, 50}}, Case{AnchorEdge::right, {307, 50}}}) {
    AnchorPainter painter = topPainter();
    painter.edge = c.edge;
    EXPECT_EQ(QPointF(painter.getAnchorPath({300, 100}).elementAt(1)), c.tip);
  }
}

TEST(AnchorPainterTest, AShortEdgePaintsTheBoxWithTheArrowCentred) {
  // 20 wide with r 8 leaves no room between the corners for an 11-wide arrow.
  const AnchorPainter painter = topPainter(3.0);
  // The corners leave 20 - 16 = 4, so the offset of 3 is ignored and the arrow starts at (20 - 11)
  // / 2 = 4.5.
  EXPECT_EQ(painter.getAnchorRect({20, 40}), QRectF(4.5, -7, 11, 7));
  QImage image(60, 80, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Shifting the origin leaves room for what is drawn at negative coordinates; without it the
  // arrow would fall off the image.
  p.translate(20, 20);
  painter.paint(p, {20, 40});
  p.end();
  // The box covers x 20 to 40 and y 20 to 60, so this is its centre. The arrow's tip is at (30,
  // 13), which puts the next sample in its body.
  EXPECT_EQ(image.pixel(30, 40), qRgba(255, 255, 255, 255));
  EXPECT_EQ(qAlpha(image.pixel(30, 15)), 255);  // inside the arrow
}

TEST(AnchorPainterTest, NothingIsPaintedForAnEmptySize) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.translate(20, 20);
  topPainter().paint(p, {0, 0});
  p.end();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(image.pixel(x, y), 0u);
  }
}

TEST(AnchorPainterTest, TheBorderRunsInsideTheBoxAndSquareCornersTakeHalfItsWidth) {
  AnchorPainter painter = topPainter();
  painter.borderSide = BorderSide{Qt::red, 2};
  const QRectF rect(0, 0, 300, 100);
  // With rounded corners the inset is the width divided by 0.7 times the radius, here 2 / 5.6,
  // about 0.357. Radius 0 cannot be divided by, so half the width is used: 1 from the left, and 99
  // at the bottom.
  EXPECT_NEAR(painter.getInnerPath(rect).boundingRect().left(), 2 / (0.7 * 8), 1e-9);
  painter.radius = 0;
  EXPECT_DOUBLE_EQ(painter.getInnerPath(rect).boundingRect().left(), 1);
  EXPECT_DOUBLE_EQ(painter.getInnerPath(rect).boundingRect().bottom(), 99);
}

TEST(AnchorPainterTest, ABorderedPopoverShowsFillBorderAndAnEvenShadow) {
  AnchorPainter painter = topPainter();
  painter.radius = 16;
  painter.fillColor = Qt::white;
  painter.borderSide = BorderSide{QColor(255, 0, 0), 1};
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.translate(50, 80);
  painter.paint(p, {300, 150});
  p.end();
  EXPECT_EQ(image.pixel(200, 155), qRgba(255, 255, 255, 255));
  // The border: red where the box's left edge runs.
  const QRgb border = image.pixel(50, 155);
  EXPECT_GT(qRed(border), 200);
  EXPECT_LT(qGreen(border), 150);
  // The shadow is centred on the outline: as dark left as right, above as below.
  const int left = qAlpha(image.pixel(50 - 4, 155));
  // The box spans x 50 to 350 and y 80 to 230. Pixel 46 covers 3 to 4 outside the left edge and
  // pixel 353 the same distance outside the right, hence -4 against +3.
  const int right = qAlpha(image.pixel(350 + 3, 155));
  // Column 100 keeps clear of the arrow, which stands around column 200.
  const int above = qAlpha(image.pixel(100, 80 - 4));
  const int below = qAlpha(image.pixel(100, 230 + 3));
  EXPECT_GT(left, 3);
  EXPECT_LT(left, 26);
  EXPECT_NEAR(left, right, 1);
  EXPECT_NEAR(above, below, 1);
  EXPECT_NEAR(left, above, 1);
}

TEST(AnchorPainterTest, RepaintsOnlyWhenSomethingDrawnDiffers) {
  const AnchorPainter a = topPainter();
  AnchorPainter b = a;
  EXPECT_FALSE(b.shouldRepaint(a));
  b.anchorOffset = 20;
  EXPECT_TRUE(b.shouldRepaint(a));
  // Copying back first leaves the edge as the sole difference.
  b = a;
  b.edge = AnchorEdge::bottom;
  EXPECT_TRUE(b.shouldRepaint(a));
}

}  // namespace
}  // namespace meridale
