#include "views/sunlight_slider_painter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include "views/glow_disc.h"
#include "views/sunlight_slider_geometry.h"

namespace meridale {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

void decorate(SunlightSliderRenderObject& slider, bool dark) {
  const auto d = SunlightSliderDecoration::forTheme(dark);
  slider.setHorizonLineColor(d.horizonLine);
  slider.setNightLineColor(d.nightLine);
  slider.setDayLineColor(d.dayLine);
  slider.setSunAboveHorizonColor(d.sunAboveHorizon);
  slider.setSunBelowHorizonColor(d.sunBelowHorizon);
  slider.setSelectorColor(d.selector);
  slider.setSunriseLabel("Sunrise");
  slider.setHighNoonLabel("High Noon");
  slider.setSunsetLabel("Sunset");
  slider.setAverageLabel("A");
  slider.setMedianLabel("M");
  slider.setAverageMedianLabel("A/M");
}

SunlightSliderRenderObject slider(std::vector<double> suns, double width = 360) {
  SunlightSliderRenderObject out;
  decorate(out, false);
  std::vector<SunPoint<double>> times;
  for (double f : suns) times.push_back({f, std::nullopt, {}});
  out.setFixedTimes(times);
  out.layout(width);
  return out;
}

QImage render(const SunlightSliderRenderObject& slider, int childCount = 0) {
  QImage image(slider.size().toSize().width(), static_cast<int>(slider.forcedHeight()),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintSunlightSlider(painter, slider, childCount);
  return image;
}

// As the slider item paints: at pixel ratio 2, moved into its canvas, with or without its layer.
QImage renderOnCanvas(const SunlightSliderRenderObject& slider, SunlightSliderLayer* layer,
                      int childCount = 0) {
  QImage image(2 * 392, 2 * 132, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(16, 16);
  paintSunlightSlider(painter, slider, childCount, layer);
  return image;
}

int largestChannelDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return most;
}

TEST(SunlightSliderPainterTest, KeptLayerDrawsTheSamePixelsAndFollowsItsInputs) {
  auto s = slider({0.3});
  s.setSunrise(hours(6));
  s.setNoon(hours(12) + minutes(5));
  s.setSunset(hours(18));
  SunlightSliderLayer layer;
  struct Step {
    const char* change;
    std::function<void()> apply;
    int childCount;
    int wantBuilds;
  } steps[] = {
      {"first paint", [] {}, 0, 1},
      {"selector moves", [&] { s.setMobileTime(0.6); }, 0, 1},
      {"selector moves again", [&] { s.setMobileTime(0.25); }, 0, 1},
      {"sun moves",
       [&] {
         s.setFixedTimes({{0.35, std::nullopt, {}}});
       },
       0, 2},
      {"day line colour", [&] { s.setDayLineColor(QColor(255, 0, 0, 100)); }, 0, 3},
      {"sun views take over", [] {}, 1, 4},
      {"average and median",
       [&] {
         s.setAverage(0.4);
         s.setMedian(0.6);
       },
       1, 5},
      {"new width", [&] { s.layout(300); }, 1, 6},
  };
  for (const Step& step : steps) {
    step.apply();
    const QImage kept = renderOnCanvas(s, &layer, step.childCount);
    EXPECT_EQ(layer.builds(), step.wantBuilds) << step.change;
    EXPECT_LE(largestChannelDifference(kept, renderOnCanvas(s, nullptr, step.childCount)), 1)
        << step.change;
  }
}

TEST(SunlightSliderPainterTest, DecorationByTheme) {
  const auto light = SunlightSliderDecoration::forTheme(false);
  const auto dark = SunlightSliderDecoration::forTheme(true);
  EXPECT_EQ(light.horizonLine.rgb(), QColor(Qt::black).rgb());
  EXPECT_EQ(dark.horizonLine.rgb(), QColor(Qt::white).rgb());
  EXPECT_NEAR(light.horizonLine.alphaF(), 0.065, 1e-3);
  EXPECT_EQ(light.nightLine.rgb(), QColor(Qt::black).rgb());
  EXPECT_EQ(dark.nightLine.rgba() & 0xFFFFFF, kSliderSunColor & 0xFFFFFF);
  EXPECT_NEAR(dark.nightLine.alphaF(), 0.1, 1e-3);
  EXPECT_EQ(light.dayLine, dark.dayLine);
  EXPECT_NEAR(dark.dayLine.alphaF(), 0.45, 1e-3);
  EXPECT_EQ(light.selector, QColor(Qt::white));
}

TEST(SunlightSliderPainterTest, EventLabel) {
  struct Case {
    const char* name;
    std::vector<double> suns;
    std::optional<double> selection;
    std::optional<QString> want;
  } cases[] = {
      {"sun five minutes after sunrise", {(6 * 60 + 5) / 1440.0}, std::nullopt, "Sunrise"},
      {"sun twenty minutes after sunrise", {(6 * 60 + 20) / 1440.0}, std::nullopt, std::nullopt},
      {"the selection, not the sun", {0.25}, 0.5, "High Noon"},
      {"sunset", {0.1}, 0.752, "Sunset"},
      {"groups show none", {0.25, 0.25}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = slider(c.suns);
    s.setSunrise(hours(6));
    s.setNoon(hours(12));
    s.setSunset(hours(18));
    s.setMobileTime(c.selection);
    EXPECT_EQ(sunlightSliderEventLabel(s), c.want);
  }
}

// The label is written in the ink its view hands over, inside the box it gives for it, and the
// picture changes with that ink only while a label shows.
TEST(SunlightSliderPainterTest, EventLabelIsWrittenInItsInkInsideItsBox) {
  auto s = slider({0.25});
  s.setSunrise(hours(6));
  s.setNoon(hours(12));
  s.setSunset(hours(18));
  s.setEventLabelColor(QColor(255, 0, 0));
  const QRectF box = sunlightSliderEventLabelBox(s, QFont());
  ASSERT_FALSE(box.isEmpty());
  const QImage image = render(s);
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
      if (c.alpha() < 64 || c.red() < c.green() + 100) continue;
      (box.contains(QPointF(x + 0.5, y + 0.5)) ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
  const auto key = [&] {
    return sunlightSliderPictureKey(s, 0, QFont(), QTransform(), {360, 100}, 1);
  };
  const QByteArray red = key();
  s.setEventLabelColor(QColor(0, 0, 255));
  EXPECT_NE(key(), red);
  // Away from the events: no label, no box, and its ink changes nothing.
  s.setFixedTimes({{0.4, std::nullopt, {}}});
  s.layout(360);
  EXPECT_TRUE(sunlightSliderEventLabelBox(s, QFont()).isEmpty());
  const QByteArray none = key();
  s.setEventLabelColor(QColor(255, 0, 0));
  EXPECT_EQ(key(), none);
}

TEST(SunlightSliderPainterTest, HorizonRowAndSelectorColumn) {
  auto s = slider({0.25});
  s.setMobileTime(0.5);
  const QImage image = render(s);
  const int middle = static_cast<int>(s.middle());
  // The horizon: black at 0.065 across the width, away from the curve.
  for (int x : {2, 40, 330}) {
    EXPECT_NEAR(qAlpha(image.pixel(x, middle)), 17, 2) << x;
    EXPECT_NEAR(qAlpha(image.pixel(x, middle - 1)), 17, 2) << x;
    EXPECT_EQ(qAlpha(image.pixel(x, middle - 3)), 0) << x;
  }
  // The selector line runs the box's full height at x 180, white.
  for (int y : {0, 10, 45}) {
    const QRgb a = image.pixel(179, y);
    const QRgb b = image.pixel(180, y);
    EXPECT_GE(qAlpha(a) + qAlpha(b), 200) << y;
    EXPECT_EQ(qRed(std::max(a, b, [](QRgb l, QRgb r) { return qAlpha(l) < qAlpha(r); })),
              qAlpha(std::max(a, b, [](QRgb l, QRgb r) { return qAlpha(l) < qAlpha(r); })));
    EXPECT_EQ(qAlpha(image.pixel(170, y)), 0) << y;
  }
  EXPECT_EQ(qAlpha(image.pixel(180, 60)), 0);  // below the box
}

TEST(SunlightSliderPainterTest, SunsGlowAboveAndSinkBelowTheHorizon) {
  // At noon the sun is above the horizon; at midnight it is a dark disc on the curve's bottom.
  auto day = slider({0.5});
  const QImage image = render(day);
  const QRgb centre = image.pixel(180, static_cast<int>(day.top()));
  EXPECT_EQ(qAlpha(centre), 255);
  EXPECT_EQ(centre & 0xFFFFFF, kSliderSunColor & 0xFFFFFF);
  EXPECT_GT(qAlpha(image.pixel(180, static_cast<int>(day.top()) - 10)), 0);  // the halo
  auto night = slider({0.0001});
  const QImage dark = render(night);
  EXPECT_EQ(dark.pixel(1, static_cast<int>(night.bot())), kSliderSunBelowColor);
  // With a sun view per sun, no sun is drawn.
  EXPECT_LT(qAlpha(render(day, 1).pixel(180, static_cast<int>(day.top()) - 10)), 10);
}

TEST(SunlightSliderPainterTest, AverageAndMedianDots) {
  struct Case {
    double average;
    double median;
    int wantDots;
  } cases[] = {{0.2, 0.2, 1}, {0.2, 0.8, 2}};
  for (const Case& c : cases) {
    auto s = slider({0.5, 0.55});
    s.setAverage(c.average);
    s.setMedian(c.median);
    const QImage image = render(s, 2);
    const int y = static_cast<int>(s.middle());
    int dots = 0;
    for (double f : {0.2, 0.8}) dots += qAlpha(image.pixel(static_cast<int>(f * 360), y)) > 200;
    EXPECT_EQ(dots, c.wantDots) << c.average << " " << c.median;
  }
}

TEST(SunlightSliderPainterTest, CloseMarkerLettersMoveApartWhileTheDotsStay) {
  struct Case {
    double average, median, wantAverage, wantMedian;
  } cases[] = {
      {100, 200, 100, 200},     // far apart: under their times
      {100, 102, 96.5, 105.5},  // closer than their letters: 2 px between them
      {102, 100, 105.5, 96.5},  // the same the other way round
      {100, 100.5, 95.75, 104.75},
  };
  for (const Case& c : cases) {
    const auto [a, m] = sunlightSliderMarkerCentres(c.average, 6, c.median, 8);
    EXPECT_NEAR(a, c.wantAverage, 1e-9) << c.average << " " << c.median;
    EXPECT_NEAR(m, c.wantMedian, 1e-9) << c.average << " " << c.median;
    EXPECT_GE(std::abs(m - a), 6 / 2.0 + 8 / 2.0 + 2 - 1e-9);
  }
  // Drawn: the letters of two times half a pixel apart leave a clear column between them.
  auto s = slider({0.5, 0.55});
  s.setAverage(0.5);
  s.setMedian(0.5 + 0.5 / 360);
  const QImage image = render(s, 2);
  const int top = static_cast<int>(s.middle()) + 3;
  std::vector<bool> lit(image.width());
  for (int x = 0; x < image.width(); ++x) {
    for (int y = top; y < std::min(image.height(), top + 12); ++y) {
      if (qAlpha(image.pixel(x, y)) > 120 && qGray(image.pixel(x, y)) > 150) lit[x] = true;
    }
  }
  // Overlapping, the two letters would span about one letter's width.
  int first = -1, last = -1;
  for (int x = 150; x < 210; ++x) {
    if (!lit[x]) continue;
    if (first < 0) first = x;
    last = x;
  }
  ASSERT_GE(first, 0) << "no letters drawn";
  const QFont font = [] {
    QFont f;
    f.setPixelSize(8);
    return f;
  }();
  const QFontMetricsF metrics(font);
  EXPECT_GE(last - first + 1,
            0.75 * (metrics.horizontalAdvance("A") + metrics.horizontalAdvance("M")));
}

TEST(SunlightSliderPainterTest, MarkerLettersAreWrittenInTheirInkInsideTheirBoxes) {
  struct Case {
    double average, median;
    std::vector<QString> want;
  } cases[] = {{0.3, 0.7, {"A", "M"}}, {0.3, 0.3, {"A/M"}}};
  for (const Case& c : cases) {
    auto s = slider({0.5, 0.55});
    s.setAverage(c.average);
    s.setMedian(c.median);
    s.setMarkerLabelColor(QColor(255, 0, 0));
    const std::vector<SunlightSliderMarker> markers = sunlightSliderMarkers(s, QFont());
    ASSERT_EQ(markers.size(), c.want.size()) << c.average;
    const QImage image = render(s, 2);
    std::vector<int> inside(markers.size());
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
        if (p.alpha() < 64 || p.red() < p.green() + 100) continue;
        bool in = false;
        for (std::size_t i = 0; i < markers.size(); ++i) {
          if (markers[i].box.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5))) {
            ++inside[i];
            in = true;
          }
        }
        outside += !in;
      }
    }
    for (std::size_t i = 0; i < markers.size(); ++i) {
      EXPECT_EQ(markers[i].text, c.want[i]);
      EXPECT_GT(inside[i], 5) << markers[i].text.toStdString();
    }
    EXPECT_EQ(outside, 0) << c.average;
    const auto key = [&] {
      return sunlightSliderPictureKey(s, 2, QFont(), QTransform(), {360, 100}, 1);
    };
    const QByteArray red = key();
    s.setMarkerLabelColor(QColor(0, 0, 255));
    EXPECT_NE(key(), red) << c.average;
  }
  // Without a median there are no markers.
  auto s = slider({0.5});
  s.setAverage(0.3);
  EXPECT_TRUE(sunlightSliderMarkers(s, QFont()).empty());
}

// The tints under a marker are what the painted slider shows there over a transparent sky: the
// dots' glow at its strongest over the box, and the night line where the curve passes.
TEST(SunlightSliderPainterTest, MarkerTintsAreWhatTheSliderDrawsBeneathTheLetters) {
  struct Case {
    double average;
    bool nightLine;
  } cases[] = {{0.5, false}, {0.25, true}};
  for (const Case& c : cases) {
    auto s = slider({0.5, 0.55});
    s.setAverage(c.average);
    s.setMedian(0.9);
    s.setMarkerLabelColor(Qt::transparent);
    const std::vector<SunlightSliderMarker> markers = sunlightSliderMarkers(s, QFont());
    ASSERT_EQ(markers.size(), 2u);
    const SunlightSliderMarker& a = markers.front();
    const QImage image = render(s, 2);
    // The most opaque pixel under the box, and the glow's alone at the box's point nearest the
    // dot (centred above it).
    int most = 0;
    for (int y = static_cast<int>(a.box.top()); y < a.box.bottom(); ++y) {
      for (int x = static_cast<int>(a.box.left()); x < a.box.right(); ++x) {
        most = std::max(most, qAlpha(image.pixel(x, y)));
      }
    }
    ASSERT_EQ(a.tints.size(), c.nightLine ? 3u : 1u) << c.average;
    const QColor glow = a.tints[c.nightLine ? 1 : 0];
    EXPECT_EQ(glow.rgb(), QColor::fromRgba(kSliderSunColor).rgb());
    const int x = static_cast<int>(std::floor(c.average * s.width()));
    const int y = static_cast<int>(std::floor(a.box.top()));
    if (!c.nightLine) {
      EXPECT_NEAR(glow.alpha(), qAlpha(image.pixel(x, y)), 2) << c.average;
      EXPECT_NEAR(glow.alpha(), most, 2) << c.average;
    } else {
      EXPECT_EQ(a.tints[0], s.nightLineColor());
      // Both together are at least as strong as the line.
      EXPECT_GE(a.tints[2].alphaF(), s.nightLineColor().alphaF());
      EXPECT_NEAR(a.tints[2].alpha(), most, 3) << c.average;
    }
  }
}

TEST(SunlightSliderPainterTest, TintsOverABoxAreWhatTheSliderDrawsThere) {
  auto s = slider({0.5});
  const QImage image = render(s);
  const QPointF sun = s.points().front().value;
  const auto strongest = [](const std::vector<QColor>& tints) {
    int most = 0;
    for (const QColor& tint : tints) most = std::max(most, tint.alpha());
    return most;
  };
  const auto mostIn = [](const QImage& painted, const QRectF& box) {
    int most = 0;
    for (int y = static_cast<int>(box.top()); y < box.bottom(); ++y)
      for (int x = static_cast<int>(box.left()); x < box.right(); ++x)
        most = std::max(most, qAlpha(painted.pixel(x, y)));
    return most;
  };
  const auto mostUnder = [&](const QRectF& box) { return mostIn(image, box); };
  // A line of text over the sun: its disc, solid, is among the tints.
  const QRectF overSun(sun.x() - 30, sun.y() - 6, 60, 12);
  const std::vector<QColor> over = sunlightSliderTintsOver(s, overSun);
  ASSERT_FALSE(over.empty());
  EXPECT_EQ(strongest(over), 255);
  EXPECT_TRUE(std::any_of(over.begin(), over.end(), [](const QColor& tint) {
    return tint.rgb() == QColor::fromRgba(kSliderSunColor).rgb() && tint.alpha() == 255;
  }));
  // Along the day line away from the sun: the line, no stronger than drawn.
  const QPointF far = s.getCurveFor(s.width(), 0.1);
  const QRectF overLine(far.x() - 10, far.y() - 6, 20, 12);
  const std::vector<QColor> line = sunlightSliderTintsOver(s, overLine);
  ASSERT_FALSE(line.empty());
  EXPECT_GE(strongest(line) + 2, mostUnder(overLine));
  // High above the curve's ends, clear of the sun: nothing.
  EXPECT_TRUE(sunlightSliderTintsOver(s, QRectF(2, s.top() - 40, 20, 10)).empty());

  // A sun just below the horizon, before dawn, glows above it and the horizon line is drawn
  // there: a text reaching down to the horizon beside the sun gets both.
  double dawnTime = 0.5;
  for (double t = 0.5; t > 0; t -= 0.001) {
    if (s.getCurveFor(s.width(), t).y() > s.middle() + s.sunRadius() / 2) {
      dawnTime = t;
      break;
    }
  }
  auto dawn = slider({dawnTime});
  const QImage beforeDawn = render(dawn);
  const QPointF low = dawn.points().front().value;
  ASSERT_GT(low.y(), dawn.middle());
  const QRectF beside(low.x() - 24, dawn.middle() - 10, 24, 11);
  const std::vector<QColor> glow = sunlightSliderTintsOver(dawn, beside);
  EXPECT_GE(strongest(glow) + 2, mostIn(beforeDawn, beside));
  EXPECT_GT(mostIn(beforeDawn, beside), 2);
}

TEST(SunlightSliderPainterTest, GlowDiscIsSolidInsideWithAFadingHalo) {
  const QImage disc = GlowDisc::image(6, QColor::fromRgba(kSliderSunColor), 8, 1);
  const int c = disc.width() / 2;
  EXPECT_EQ(disc.pixel(c, c), kSliderSunColor);
  EXPECT_EQ(qAlpha(disc.pixel(c + 4, c)), 255);
  const int near = qAlpha(disc.pixel(c + 9, c));
  const int far = qAlpha(disc.pixel(c + 20, c));
  EXPECT_GT(near, far);
  EXPECT_GT(far, 0);
  EXPECT_LT(near, 255);
  // Cached: the same image again.
  EXPECT_EQ(GlowDisc::image(6, QColor::fromRgba(kSliderSunColor), 8, 1).cacheKey(),
            disc.cacheKey());
  EXPECT_EQ(GlowDisc::image(6, QColor::fromRgba(kSliderSunColor), 8, 2).width(),
            2 * disc.width() - 2);
}

// The part of a disc that is not clear: every pixel of its image that is not clear lies in it,
// and each of its edges holds one; the halo fades out before the image's edges.
TEST(SunlightSliderPainterTest, GlowDiscShownRectIsWhereItsImageIsNotClear) {
  for (const QColor& color : {QColor::fromRgba(kSliderSunColor), QColor(255, 200, 0, 90)}) {
    const QImage disc = GlowDisc::image(8, color, 8, 1);
    QRect notClear;
    for (int y = 0; y < disc.height(); ++y) {
      for (int x = 0; x < disc.width(); ++x) {
        if (qAlpha(disc.pixel(x, y)) > 0) notClear |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_EQ(GlowDisc::shownRect(disc), notClear) << color.alpha();
    EXPECT_LT(notClear.width(), disc.width());
  }
  // Another image than the disc's: all of it.
  const QImage other(10, 12, QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(GlowDisc::shownRect(other), other.rect());
}

// Blended without a painter, the disc leaves the very pixels QPainter::drawImage leaves, over
// half-covered pixels too, at corners between pixels (rounded either way), partly outside the
// image and within a clip.
TEST(SunlightSliderPainterTest, GlowDiscBlendedByHandIsWhatThePainterDraws) {
  const QImage disc = GlowDisc::image(16, QColor::fromRgba(kSliderSunColor), 8, 1);
  QImage under(120, 90, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < under.height(); ++y) {
    for (int x = 0; x < under.width(); ++x) {
      // A line's faded edge: every alpha, premultiplied.
      const int a = (x * 7 + y * 3) % 256;
      under.setPixel(x, y, qPremultiply(qRgba(200, 120 + y % 100, 40, a)));
    }
  }
  struct Case {
    QPointF corner;
    QRect clip;
  };
  const QRect all = under.rect();
  for (const Case& c :
       {Case{{10, 5}, all}, Case{{10.5, 7.49}, all}, Case{{-30.5, -12.51}, all},
        Case{{70.3, 40.7}, all}, Case{{20.2, 10.6}, QRect(25, 0, 60, 52)}, Case{{200, 10}, all}}) {
    QImage byHand = under;
    ASSERT_TRUE(GlowDisc::blend(byHand, c.corner, disc, c.clip));
    QImage painted = under;
    {
      QPainter painter(&painted);
      painter.setClipRect(c.clip);
      painter.drawImage(c.corner, disc);
    }
    EXPECT_EQ(byHand, painted) << c.corner.x() << "," << c.corner.y();
  }
  // Elsewhere the painter draws it.
  QImage sharp = under;
  sharp.setDevicePixelRatio(2);
  EXPECT_FALSE(GlowDisc::blend(sharp, QPointF(10, 10), disc, all));
  EXPECT_EQ(sharp, under);
}

// The day line is drawn source-over. Composed per pixel with a luminosity blend over what is
// already in the layer, the result differs by at most a few units.
struct Rgba {
  double r, g, b, a;
};
Rgba unpremultiplied(QRgb p) {
  const double a = qAlpha(p) / 255.0;
  if (a == 0) return {0, 0, 0, 0};
  return {qRed(p) / 255.0 / a, qGreen(p) / 255.0 / a, qBlue(p) / 255.0 / a, a};
}
double lum(const Rgba& c) {
  return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}
Rgba setLum(Rgba c, double l) {
  const double d = l - lum(c);
  c.r += d;
  c.g += d;
  c.b += d;
  const double m = lum(c);
  const double lo = std::min({c.r, c.g, c.b});
  const double hi = std::max({c.r, c.g, c.b});
  auto clip = [&](double v) {
    if (lo < 0) v = m + (v - m) * m / (m - lo);
    if (hi > 1) v = m + (v - m) * (1 - m) / (hi - m);
    return v;
  };
  return {clip(c.r), clip(c.g), clip(c.b), c.a};
}
QRgb luminosityOver(QRgb source, QRgb backdrop) {
  const Rgba s = unpremultiplied(source);
  const Rgba b = unpremultiplied(backdrop);
  const Rgba mixed = setLum(b, lum(s));
  auto channel = [&](double cs, double cb, double blended) {
    const double c = (1 - b.a) * cs + b.a * blended;
    return s.a * c + (1 - s.a) * b.a * cb;
  };
  const double a = s.a + b.a * (1 - s.a);
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return qRgba(byte(channel(s.r, b.r, mixed.r)), byte(channel(s.g, b.g, mixed.g)),
               byte(channel(s.b, b.b, mixed.b)), byte(a));
}

TEST(SunlightSliderPainterTest, SourceOverDayLineMatchesALuminosityBlend) {
  for (bool dark : {false, true}) {
    auto s = slider({0.3, 0.45, 0.5, 0.62, 0.7});
    decorate(s, dark);
    const QSize size(360, 100);
    const QRectF above(0, -s.middle(), 360, 2 * s.middle());
    QImage blended(size, QImage::Format_ARGB32_Premultiplied);
    blended.fill(Qt::transparent);
    QPainter(&blended).fillRect(QRectF(0, s.middle() - 1, 360, 2), s.horizonLineColor());
    QImage over = blended.copy();
    QPainter overPainter(&over);
    overPainter.setRenderHint(QPainter::Antialiasing);
    overPainter.setClipRect(above);
    const double halfWidth = 360 / 20.0;
    for (const auto& point : s.points()) {
      QLinearGradient g(point.value - QPointF(halfWidth, 0), point.value + QPointF(halfWidth, 0));
      QColor faint = s.dayLineColor();
      faint.setAlphaF(0.05f);
      g.setColorAt(0, faint);
      g.setColorAt(0.5, s.dayLineColor());
      g.setColorAt(1, faint);
      const QPen pen(QBrush(g), 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
      overPainter.setPen(pen);
      overPainter.drawPath(s.curve());
      // The same pass alone, then composed per pixel.
      QImage pass(size, QImage::Format_ARGB32_Premultiplied);
      pass.fill(Qt::transparent);
      QPainter passPainter(&pass);
      passPainter.setRenderHint(QPainter::Antialiasing);
      passPainter.setClipRect(above);
      passPainter.setPen(pen);
      passPainter.drawPath(s.curve());
      passPainter.end();
      for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
          if (qAlpha(pass.pixel(x, y)) == 0) continue;
          blended.setPixel(x, y, luminosityOver(pass.pixel(x, y), blended.pixel(x, y)));
        }
      }
    }
    overPainter.end();
    int worst = 0;
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        const QRgb a = over.pixel(x, y);
        const QRgb b = blended.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      }
    }
    EXPECT_LE(worst, 4) << (dark ? "dark" : "light");
  }
}

// The line's brightness worked out only near the suns is, column by column, what each column's
// own opacity gives: one sun, several, suns beyond either end, no sun, at two pixel ratios and
// canvas offsets, in both themes; asked for a run of columns only, it leaves the others as they
// were.
TEST(SunlightSliderPainterTest, LineScalesNearTheSunsEqualEachColumnsOwn) {
  struct Case {
    std::vector<double> suns;
    double width;
    double originX;
    qreal dpr;
  };
  const std::vector<Case> cases = {
      {{0.5}, 360, 16, 1},           {{0.3, 0.45, 0.7}, 360, 16, 2}, {{0.02}, 560, 116, 1},
      {{0.99}, 560, 116, 1.5},       {{0.1, 0.9}, 200, 0, 1},        {{}, 360, 16, 1},
      {{0.5, 0.5}, 1200, 116, 1.25},
  };
  for (bool dark : {false, true}) {
    for (const Case& c : cases) {
      auto s = slider(c.suns, c.width);
      decorate(s, dark);
      std::vector<quint32> scales(
          static_cast<std::size_t>(std::ceil((c.width + 2 * c.originX) * c.dpr)));
      sunlightSliderLineScales(s, c.originX, c.dpr, scales);
      // The middle third, the rest left as it was.
      std::vector<quint32> part(scales.size(), 9999);
      const std::size_t from = part.size() / 3;
      const std::size_t to = 2 * part.size() / 3;
      sunlightSliderLineScales(s, c.originX, c.dpr, part, from, to);
      for (std::size_t i = 0; i < scales.size(); ++i) {
        const double at = (static_cast<double>(i) + 0.5) / c.dpr - c.originX;
        const auto own = static_cast<quint32>(std::lround(sunlightSliderLineOpacity(s, at) * 256));
        ASSERT_EQ(scales[i], own) << "column " << i << ", " << c.suns.size() << " suns, width "
                                  << c.width << ", dpr " << c.dpr << (dark ? ", dark" : ", light");
        ASSERT_EQ(part[i], i >= from && i <= to ? own : 9999u)
            << "column " << i << " of " << from << " to " << to << ", " << c.suns.size()
            << " suns, width " << c.width;
      }
    }
  }
}

}  // namespace
}  // namespace meridale
