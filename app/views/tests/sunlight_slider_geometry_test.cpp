/*
 * Checks the slider's geometry with plain numbers: a layout at some width fixes the heights and
 * the curve, and the suns and the selector are then read off it. Setting suns or events after a
 * layout rebuilds the curve at once from that layout; what else is due is recorded, and takeNeeds
 * hands it out and clears it. One sun with sunrise, noon and sunset gets a curve of four segments
 * through these events, while a group of suns or hidden events give two. The last tests cover
 * rounded corners and suns placed on whole device pixels.
 */
#include "views/sunlight_slider_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace meridale {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

constexpr double kEps = 1e-6;

void expectPoint(QPointF got, QPointF want, double eps = kEps) {
  EXPECT_NEAR(got.x(), want.x(), eps);
  EXPECT_NEAR(got.y(), want.y(), eps);
}

std::vector<SunPoint<double>> suns(std::initializer_list<double> fractions) {
  std::vector<SunPoint<double>> out;
  for (double f : fractions) out.push_back({f, std::nullopt, {}});
  return out;
}

// A slider with one sun and the given events, laid out at `width`.
SunlightSliderRenderObject solar(double width, milliseconds sunrise, milliseconds noon,
                                 milliseconds sunset) {
  SunlightSliderRenderObject slider;
  slider.setFixedTimes(suns({0.5}));
  slider.setSunrise(sunrise);
  slider.setNoon(noon);
  slider.setSunset(sunset);
  slider.layout(width);
  return slider;
}

TEST(SunlightSliderGeometryTest, SizesFromForcedHeightAndPaddings) {
  SunlightSliderRenderObject slider;
  const QSizeF size = slider.layout(360);
  // The box is only 52 high, yet the drawing runs from 24 to 76 within 100: the paddings above and
  // below count in the intrinsic height, not in the box.
  EXPECT_EQ(size, QSizeF(360, 52));
  EXPECT_EQ(slider.top(), 24);
  EXPECT_EQ(slider.middle(), 50);
  EXPECT_EQ(slider.bot(), 76);
  EXPECT_EQ(slider.intrinsicHeight(), 100);
  EXPECT_EQ(slider.baseline(), 50);
  // Tight height constraints win over the box height; without paddings box and drawing agree.
  EXPECT_EQ(slider.layout(360, 60, 60), QSizeF(360, 60));
  slider.setTopWavePadding(0);
  slider.setBottomWavePadding(0);
  slider.setForcedHeight(56);
  EXPECT_EQ(slider.layout(200), QSizeF(200, 56));
  EXPECT_EQ(slider.middle(), 28);
}

TEST(SunlightSliderGeometryTest, SolarCurveControlPointsAndSunrisePoint) {
  const auto slider = solar(240, hours(6), hours(12), hours(18));
  ASSERT_TRUE(slider.hasSolarEvents());
  const auto& segments = slider.segments();
  ASSERT_EQ(segments.size(), 4u);
  // At 240 px the events lie at 60, 120 and 180, and each middle control point stands halfway
  // between its segment's ends: 30 between 0 and 60, 90 between 60 and 120.
  const double want[] = {30, 90, 150, 210};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(segments[i].points[1].x(), want[i]) << i;
  expectPoint(slider.getCurveFor(240, 0.25), {60, slider.middle()});
  expectPoint(slider.getCurveFor(240, 0.5), {120, slider.top()});
  expectPoint(slider.getCurveFor(240, 0.75), {180, slider.middle()});
}

TEST(SunlightSliderGeometryTest, SymmetricCurvePoints) {
  SunlightSliderRenderObject slider;
  slider.setFixedTimes(suns({0.5}));
  slider.layout(400);
  ASSERT_FALSE(slider.hasSolarEvents());
  const double w = 400;
  struct Case {
    double f;
    QPointF want;
  } cases[] = {
      {0.5, {w / 2, slider.top()}}, {0, {0, slider.bot()}},   {1, {w, slider.bot()}},
      {-0.2, {0, slider.bot()}},    {1.3, {w, slider.bot()}},
  };
  // -0.2 and 1.3 lie outside the day and are held at the curve's ends, x 0 and x 400.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    expectPoint(slider.getCurveFor(w, c.f), c.want);
  }
  // It crosses the horizon at 0.3125 W and 0.6875 W.
  for (double f : {0.3125, 0.6875})
    EXPECT_NEAR(slider.getCurveFor(w, f).y(), slider.middle(), 1e-6);
}

TEST(SunlightSliderGeometryTest, BisectionEndsAndAccuracy) {
  // Evenly spaced control points make x equal to 10t, so x 2.5 must give t 0.25. At or past an end
  // the result is exactly 0 or 1; in between it is only approached.
  const CurveSegment line{{{0, 0}, {5, 0}, {10, 0}}};
  EXPECT_EQ(bezierTForX(line, -3), 0);
  EXPECT_EQ(bezierTForX(line, 0), 0);
  EXPECT_EQ(bezierTForX(line, 10), 1);
  EXPECT_EQ(bezierTForX(line, 12), 1);
  EXPECT_NEAR(bezierTForX(line, 2.5), 0.25, 1e-8);
}

TEST(SunlightSliderGeometryTest, GroupsNeverShowSolarEvents) {
  auto slider = solar(240, hours(6), hours(12), hours(18));
  slider.setFixedTimes(suns({0.2, 0.7}));
  EXPECT_FALSE(slider.hasSolarEvents());
  // The curve followed: two cubic segments.
  ASSERT_EQ(slider.segments().size(), 2u);
  // The group only hid the events; with one sun they return without being set again.
  slider.setFixedTimes(suns({0.2}));
  EXPECT_TRUE(slider.hasSolarEvents());
  slider.setShowSolarEvents(false);
  EXPECT_FALSE(slider.hasSolarEvents());
  ASSERT_EQ(slider.segments().size(), 2u);
}

TEST(SunlightSliderGeometryTest, StackingAndSorting) {
  const double minute = 1.0 / 1440;
  struct Case {
    const char* name;
    double radius;
    std::vector<double> fractions;
    // Offsets by sorted index (x order), in diameters.
    std::vector<double> wantOffsets;
  } cases[] = {
      {"two at one minute", 6, {0.5, 0.5}, {0, 1}},
      {"a third at that minute stays on the lower row", 6, {0.5, 0.5, 0.5}, {0, 1, 1}},
      {"a minute apart still overlaps", 6, {0.5, 0.5 + minute}, {0, 1}},
      {"far apart", 6, {0.2, 0.8}, {0, 0}},
      {"radius 0 never stacks", 0, {0.5, 0.5}, {0, 0}},
  };
  // At 360 px a minute is 0.25 px, far less than a sun's diameter of 12, so one of the two suns
  // moves by 12. With radius 0 there is nothing to overlap.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SunlightSliderRenderObject slider;
    slider.setSunRadius(c.radius);
    std::vector<SunPoint<double>> times;
    for (double f : c.fractions) times.push_back({f, QString::number(f), {}});
    slider.setFixedTimes(times);
    slider.layout(360);
    ASSERT_EQ(slider.points().size(), c.wantOffsets.size());
    for (std::size_t i = 0; i < c.wantOffsets.size(); ++i) {
      EXPECT_EQ(slider.points()[i].offset, QPointF(0, c.wantOffsets[i] * 2 * c.radius)) << i;
    }
  }
  // Sorted by x, labels carried along.
  SunlightSliderRenderObject slider;
  slider.setFixedTimes({{0.8, "late", {}}, {0.1, "early", {}}, {0.4, "mid", {}}});
  slider.layout(360);
  ASSERT_EQ(slider.points().size(), 3u);
  EXPECT_EQ(slider.points()[0].label, "early");
  EXPECT_EQ(slider.points()[1].label, "mid");
  EXPECT_EQ(slider.points()[2].label, "late");
}

TEST(SunlightSliderGeometryTest, SelectorAndHitTesting) {
  SunlightSliderRenderObject slider;
  slider.setFixedTimes(suns({0.3}));
  slider.layout(300);
  EXPECT_FALSE(slider.selector());
  // Setting the mobile time is enough for a selector: it sits on the curve at half the width with
  // no new layout.
  slider.setMobileTime(0.5);
  ASSERT_TRUE(slider.selector());
  expectPoint(*slider.selector(), {150, slider.top()});
  for (QPointF p : {QPointF(0, 0), QPointF(299, 51), QPointF(150, 1)})
    EXPECT_TRUE(slider.hitTest(p));
  // Right and bottom edges are exclusive: in the 300 by 52 box x 299 hits and x 300 misses.
  for (QPointF p : {QPointF(-1, 10), QPointF(300, 10), QPointF(10, 52)})
    EXPECT_FALSE(slider.hitTest(p));
}

TEST(SunlightSliderGeometryTest, SettersReportWhatTheyInvalidate) {
  SunlightSliderRenderObject slider;
  slider.layout(200);
  // Throws away what is pending so far, so that the checks below see only the setters called after
  // this.
  slider.takeNeeds();
  using N = SunlightSliderRenderObject;
  slider.setSunRadius(6);  // unchanged
  EXPECT_EQ(slider.takeNeeds(), N::none);
  slider.setHorizonLineColor(Qt::red);
  EXPECT_EQ(slider.takeNeeds(), N::paint);
  slider.setForcedHeight(80);
  EXPECT_EQ(slider.takeNeeds(), N::layoutPass);
  slider.setExtendOutsideEdges(true);
  EXPECT_EQ(slider.takeNeeds(), N::layoutPass | N::paint);
  // Events rebuild the curve at once on the last layout's geometry.
  slider.setFixedTimes(suns({0.5}));
  slider.setSunrise(hours(6));
  slider.setNoon(hours(12));
  slider.setSunset(hours(18));
  // No layout pass is asked for, since the four segments are already there.
  EXPECT_EQ(slider.takeNeeds(), N::paint);
  EXPECT_EQ(slider.segments().size(), 4u);
}

TEST(SunlightSliderGeometryTest, ExtendedCurveRunsPastBothEdges) {
  SunlightSliderRenderObject slider;
  slider.setExtendOutsideEdges(true);
  slider.layout(200);
  const QRectF bounds = slider.curve().boundingRect();
  // The curve continues by half a width on either side: 100 px before 0 and 100 px beyond 200.
  EXPECT_DOUBLE_EQ(bounds.left(), -100);
  EXPECT_DOUBLE_EQ(bounds.right(), 300);
  EXPECT_DOUBLE_EQ(bounds.bottom(), slider.bot());
}

TEST(SunlightSliderGeometryTest, EventFractionsUseWholeMilliseconds) {
  const auto slider = solar(1440, hours(6) + minutes(30), hours(12), hours(18));
  // 1440 px gives one pixel per minute, so 06:30 is x 390.
  EXPECT_DOUBLE_EQ(*slider.eventX(slider.sunrise()), 390);
  EXPECT_DOUBLE_EQ(dayFractionOf(milliseconds(43'200'000)), 0.5);
}

// Whether a box reaches past the shape's rounded corners, as the cut-away path itself tells:
// boxes swept over each corner, inside the arcs, across them and wholly past them.
TEST(SunlightSliderGeometryTest, ABoxMeetsTheOutsideOfTheCornersAsThePathDoes) {
  SunlightSliderRenderObject slider;
  slider.setShape(QRectF(0, -40, 300, 110), {16, 10, 22, 22});
  const QPainterPath& outside = slider.outsideCorners();
  ASSERT_FALSE(outside.isEmpty());
  int met = 0, missed = 0;
  // With this start and step no box edge falls exactly on an edge of the shape, where touching and
  // overlapping are hard to tell apart.
  for (double x = -3.7; x <= 300; x += 3.5) {
    for (double y = -43.7; y <= 70; y += 3.5) {
      for (const QSizeF size : {QSizeF(2, 2), QSizeF(9, 9), QSizeF(4, 40)}) {
        const QRectF box(QPointF(x, y), size);
        const bool expected = outside.intersects(box);
        EXPECT_EQ(slider.meetsOutsideCorners(box), expected)
            << x << "," << y << " " << size.width();
        ++(expected ? met : missed);
      }
    }
  }
  // Both answers must come up often, or the comparison above would prove little.
  EXPECT_GT(met, 20);
  EXPECT_GT(missed, 20);
  EXPECT_FALSE(SunlightSliderRenderObject().meetsOutsideCorners(QRectF(0, 0, 10, 10)));
}

}  // namespace
// A minute moves a sun of a 300 px slider by a fifth of a pixel: on whole device pixels it
// stands still until it has moved by one, and the rest of the slider is as it was.
TEST(SunlightSliderGeometryTest, SunsOnPixelsMoveOnlyByWholeDevicePixels) {
  const auto at = [](double fraction) {
    SunlightSliderRenderObject slider;
    slider.setFixedTimes(suns({fraction}));
    slider.layout(300);
    return slider;
  };
  const double minute = 1.0 / (24 * 60);
  const SunlightSliderRenderObject now = at(0.3007);
  for (const auto& [origin, dpr] :
       {std::pair{QPointF(0, 0), 1.0}, std::pair{QPointF(12, 7.5), 2.0}}) {
    const SunlightSliderRenderObject shown = now.withSunsOnPixels(origin, dpr);
    ASSERT_EQ(shown.points().size(), 1u);
    // The origin is added before scaling: at y 7.5 and a ratio of 2, whole device pixels also lie
    // at half logical ones, so a sun need not have whole logical coordinates.
    const QPointF device = (shown.points()[0].value + origin) * dpr;
    EXPECT_DOUBLE_EQ(device.x(), std::round(device.x()));
    EXPECT_DOUBLE_EQ(device.y(), std::round(device.y()));
    // Rounding moves a sun by at most half a device pixel, 0.25 logical at a ratio of 2.
    EXPECT_LE(std::abs(shown.points()[0].value.x() - now.points()[0].value.x()), 0.5 / dpr);
    EXPECT_EQ(shown.curve(), now.curve());
  }
  // Within a pixel in two minutes of 300 px at 1: at most one step, never back.
  const double first = now.withSunsOnPixels({}, 1).points()[0].value.x();
  // Two minutes are 0.42 px: 90.21 and 90.63 round to 90 and 91, one step forward.
  const double later = at(0.3007 + 2 * minute).withSunsOnPixels({}, 1).points()[0].value.x();
  EXPECT_GE(later, first);
  EXPECT_LE(later - first, 1.0);
}

}  // namespace meridale
