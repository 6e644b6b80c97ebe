/*
 * Checks the sky item at three depths: pure helpers for its gradient, stars and greyscale, pixels
 * painted into an image without a window, and its behaviour over time. Tests that involve time use
 * a manual frame scheduler, so a transition advances when the test steps the frames and no real
 * waiting decides the result. The expected colours mostly come from the fallback timeline, asked
 * for the same hour that the item was given. Following the wall clock needs a real, exposed
 * window, a fake clock and the scheduler together. The last two tests load QML, to compare item
 * mapping with Qt's own and to create the item by its registered name.
 */
#include "sky_item.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>

#include "core/time/world_map.h"
#include "frames/frame_scheduler.h"
#include "qml_module/app_qml_module.h"
#include "records_testing/fake_clock.h"
#include "sky_ink.h"
#include "utils/wall_clock/wall_clock.h"
#include "views/sky_painter.h"

namespace meridale {
namespace {

// Paints straight into an image that starts transparent, so the alpha of a pixel tells whether the
// sky covered it. Painting also changes the item: its first paint settles the current frame, which
// is why some tests call this and drop the image.
QImage render(SkyItem& sky, int width, int height) {
  sky.setSize(QSizeF(width, height));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  sky.paint(&painter);
  painter.end();
  return image;
}

TEST(SkyItemTest, GradientRowsAndMinimumHeightOverhang) {
  // With the minimum height enforced, a view lower than 200 gets a full 200-pixel gradient centred
  // on it: (80 - 200) / 2 = -60. Without it, or in a view that is tall enough, the gradient is the
  // view's own rectangle.
  EXPECT_EQ(skyGradientRect(QSizeF(360, 80), true, 200), QRectF(0, -60, 360, 200));
  EXPECT_EQ(skyGradientRect(QSizeF(360, 80), false, 200), QRectF(0, 0, 360, 80));
  EXPECT_EQ(skyGradientRect(QSizeF(360, 300), true, 200), QRectF(0, 0, 360, 300));

  SkyItem sky;
  sky.setHour(12);
  const QImage image = render(sky, 120, 200);
  const SkyGradient gradient = SkyTimeline::fallback()->gradientAt(12);
  // The tolerance of 2 is needed because a pixel is sampled inside its row: the centre of row 199
  // lies at 199.5 of 200, just short of the gradient's end.
  auto near = [](QRgb pixel, const QColor& want) {
    EXPECT_NEAR(qRed(pixel), want.red(), 2);
    EXPECT_NEAR(qGreen(pixel), want.green(), 2);
    EXPECT_NEAR(qBlue(pixel), want.blue(), 2);
  };
  // The bottom row is the gradient's bottom colour (no stars in the lower half).
  near(image.pixel(60, 199), toQColor(gradient.bottom()));
  // Overhang: an 80-pixel view shows the middle band of a 200-pixel gradient.
  sky.setEnforceMinHeight(true);
  const QImage tall = render(sky, 120, 200);
  const QImage shortView = render(sky, 120, 80);
  // The short view starts 60 pixels down the gradient, so its row y is the tall image's row y +
  // 60. The rows from 40 on lie in the lower half of both pictures (40 of 80, 100 of 200), where
  // no star can disturb the comparison.
  for (int y : {40, 60, 79}) near(shortView.pixel(5, y), QColor(tall.pixel(5, y + 60)));
}

// A tile's background: a flat colour instead of the sky, corners cut to a superellipse.
TEST(SkyItemTest, FlatColourAndRoundedCorners) {
  SkyItem sky;
  sky.setHour(12);
  const QColor flat(10, 120, 200);
  sky.setFlatColor(flat);
  QImage image = render(sky, 100, 60);
  EXPECT_EQ(image.pixel(0, 0), flat.rgba());
  EXPECT_EQ(image.pixel(50, 30), flat.rgba());

  sky.setRadius(16);
  image = render(sky, 100, 60);
  for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59)}) {
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(image.pixel(50, 30), flat.rgba());
  EXPECT_EQ(image.pixel(50, 0), flat.rgba());  // the straight middle of the top edge

  // Back to the sky, still rounded.
  sky.setFlatColor(QColor());
  image = render(sky, 100, 60);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(50, 30)), 255);
  EXPECT_NE(image.pixel(50, 30), flat.rgba());
}

TEST(SkyItemTest, StarsAreFixedAndGreyscaleDesaturates) {
  // Two calls with the same size and opacity must place the stars alike, or they would jump
  // between repaints. The limit of 60 below is half of the 120-pixel height.
  const auto first = skyStars(QSizeF(360, 120), 0.6);
  const auto second = skyStars(QSizeF(360, 120), 0.6);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, second[i].x);
    EXPECT_EQ(first[i].y, second[i].y);
    EXPECT_LE(first[i].y, 60);
    EXPECT_GE(first[i].radius, 0.1);
    EXPECT_LE(first[i].radius, 1.0);
  }
  SkyItem a, b;
  a.setHour(0);
  b.setHour(0);
  EXPECT_EQ(render(a, 200, 100), render(b, 200, 100));

  SkyItem grey;
  grey.setPhase(static_cast<int>(SkyPhase::sunset));
  grey.setGrayscale(true);
  EXPECT_EQ(grey.currentFrame().starOpacity, 0.3);
  // The bottom row holds no star, so this pixel is the greyed gradient alone.
  const QColor pixel(render(grey, 100, 100).pixel(50, 99));
  const QColor colourful = toQColor(skyPhaseGradient(SkyPhase::sunset).bottom());
  // The gap between red and blue measures how colourful a pixel is; greyscale must leave less than
  // a third of it. Both sides are integers, so the division rounds down.
  EXPECT_LT(std::abs(pixel.red() - pixel.blue()), std::abs(colourful.red() - colourful.blue()) / 3);
  // Greyscale never darkens white.
  EXPECT_EQ(skyGreyscale(Qt::white), QColor(Qt::white));
}

// What a text's ink reads of a night sky: over a star, the star's light besides the gradient;
// clear of every star, the gradient alone.
TEST(SkyItemTest, ColoursBehindABoxTakeInTheStarsUnderIt) {
  SkyItem sky;
  sky.setHour(0);
  sky.setSize(QSizeF(360, 120));
  const double opacity = sky.currentFrame().starOpacity;
  ASSERT_GT(opacity, 0);
  const auto stars = skyStars(sky.size(), opacity);
  // Counts the stars whose disc, widened by half a pixel for its soft edge, reaches into the box.
  // Neighbouring stars may overlap the chosen one's box, so the expected number is counted and not
  // taken to be one.
  const auto under = [&](const QRectF& box) {
    int count = 0;
    for (const SkyStar& star : stars) {
      const double reach = star.radius + 0.5;
      count += star.x >= box.left() - reach && star.x <= box.right() + reach &&
               star.y >= box.top() - reach && star.y <= box.bottom() + reach;
    }
    return count;
  };
  const SkyStar& star = stars[7];
  const QRectF over(star.x - 0.5, star.y - 0.5, 1, 1);
  const std::vector<QColor> seen = sky.colorsBehind(over, 3);
  // The answer holds the three gradient samples asked for and one more colour for each star
  // touched. The last colour is therefore a star's, and must be lighter than the first, which is
  // the gradient's.
  ASSERT_EQ(static_cast<int>(seen.size()), 3 + under(over));
  EXPECT_GT(seen.back().lightnessF(), seen.front().lightnessF());
  // The lower half of the sky holds no star.
  const QRectF clear(0, 100, 360, 10);
  EXPECT_EQ(under(clear), 0);
  EXPECT_EQ(sky.colorsBehind(clear, 3).size(), 3u);
}

TEST(SkyItemTest, ChangesAnimateOnTheSchedulersFrames) {
  using std::chrono::milliseconds;
  FrameScheduler frames{FrameScheduler::Manual{}};
  SkyItem sky;
  sky.setFrameScheduler(frames);
  sky.setHour(5);
  render(sky, 60, 40);  // the first paint takes the target at once
  EXPECT_FALSE(sky.animating());
  const auto timeline = SkyTimeline::fallback();
  EXPECT_EQ(sky.currentFrame(), timeline->frameAt(5));

  sky.setHour(8);  // through dawn: a sweep of 300 ms
  EXPECT_TRUE(sky.animating());
  // 100 ms is inside the 300 ms sweep, so the frame must match neither end. The next step brings
  // the total to 400 ms, past the end.
  frames.advanceFrames(milliseconds(100));
  const SkyFrame between = sky.currentFrame();
  EXPECT_NE(between, timeline->frameAt(5));
  EXPECT_NE(between, timeline->frameAt(8));
  frames.advanceFrames(milliseconds(300));
  EXPECT_FALSE(sky.animating());
  EXPECT_EQ(sky.currentFrame(), timeline->frameAt(8));

  sky.setTransition(SkyItem::None);
  sky.setHour(20);
  EXPECT_FALSE(sky.animating());
  EXPECT_EQ(sky.currentFrame(), timeline->frameAt(20));
  // Greyscale without an explicit transition never animates.
  sky.setTransition(SkyItem::Automatic);
  // Greyscale is set before the hour changes, since it is the hour's change that would otherwise
  // start a sweep.
  sky.setGrayscale(true);
  sky.setHour(12);
  EXPECT_FALSE(sky.animating());
}

TEST(SkyItemTest, FollowsTheMinuteClockOnlyWhileShownAndLive) {
  using namespace std::chrono_literals;
  FrameScheduler frames{FrameScheduler::Manual{}};
  // 2025-01-07 12:05:20 UTC: 13:05 in Berlin, 21:05 in Tokyo.
  FakeClock clock{TimePoint{1736251520000ms}};
  AppLifecycle lifecycle;
  const auto berlin = WorldMap::getLocation("Europe/Berlin");
  // The environment takes pointers to the clock, the scheduler and the lifecycle, and its lambda
  // refers to the location. All of these are declared earlier, so they outlive the clocks.
  WallClocks clocks{WallClockEnvironment{&clock, [&] { return berlin; }, &frames, &lifecycle}};
  WallClock& minute = clocks.of(WallClockMode::minute);
  const auto timeline = SkyTimeline::fallback();

  // Declared after the clocks, so that on an early return the window goes first and takes the sky
  // with it while the clocks still exist.
  QQuickWindow window;
  window.resize(100, 60);
  auto* sky = new SkyItem;
  sky->setFrameScheduler(frames);
  sky->setWallClocks(clocks);
  sky->setSize(QSizeF(100, 60));
  EXPECT_FALSE(sky->following());  // not on screen
  sky->setParentItem(window.contentItem());
  // The parent item places the sky in the scene; the QObject parent makes the window's content own
  // it.
  sky->setParent(window.contentItem());
  EXPECT_FALSE(sky->following());  // the window is hidden
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(sky->following());
  EXPECT_TRUE(minute.hasListeners());
  render(*sky, 100, 60);
  // The seconds are dropped: 12:05:20 UTC is read as 13:05 in Berlin, which is hour 13 + 5/60.
  EXPECT_EQ(sky->currentFrame(), timeline->frameAt(13 + 5 / 60.0));
  sky->setTimeZone("Asia/Tokyo");
  // A new time zone is a change of hour like any other and is animated, so the frames must run
  // past the transition before the target shows.
  frames.advanceFrames(400ms);
  EXPECT_EQ(sky->currentFrame(), timeline->frameAt(21 + 5 / 60.0));

  // Each minute boundary moves it on.
  clock.advance(40s);
  // Both must move by the same 40 s: the fake clock gives the new time, 12:06:00, and the
  // scheduler fires the timer that makes the minute clock read it. The frames after that finish
  // the transition.
  frames.advance(40s);
  frames.advanceFrames(400ms);
  EXPECT_EQ(sky->currentFrame(), timeline->frameAt(21 + 6 / 60.0));

  // A fixed hour, a fixed phase or a hidden sky never listens.
  sky->setHour(10);
  EXPECT_FALSE(minute.hasListeners());
  // NaN stands for no fixed hour and returns the item to the clock, as -1 does for the phase
  // below.
  sky->setHour(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(minute.hasListeners());
  sky->setPhase(0);
  EXPECT_FALSE(sky->following());
  sky->setPhase(-1);
  sky->setVisible(false);
  EXPECT_FALSE(minute.hasListeners());
  sky->setVisible(true);
  EXPECT_TRUE(sky->following());
  // Deleting the item takes it out of its parents, so the window does not delete it again, and
  // must also end its listening.
  delete sky;
  EXPECT_FALSE(minute.hasListeners());
}

TEST(SkyItemTest, LayerOpacityAndAnimatedTransitionRunOnFrames) {
  using namespace std::chrono_literals;
  FrameScheduler frames{FrameScheduler::Manual{}};
  SkyItem sky;
  sky.setFrameScheduler(frames);
  sky.setHour(10);
  render(sky, 60, 40);
  sky.setSkyOpacity(0);
  EXPECT_DOUBLE_EQ(sky.paintedOpacity(), 1);
  frames.advanceFrames(150ms);
  // The bounds are wide because only a fade in progress is checked, not its curve. After 350 ms in
  // all it has ended, and no frame may stay scheduled, or an idle sky would keep the scheduler
  // running.
  EXPECT_GT(sky.paintedOpacity(), 0.2);
  EXPECT_LT(sky.paintedOpacity(), 0.8);
  frames.advanceFrames(200ms);
  EXPECT_DOUBLE_EQ(sky.paintedOpacity(), 0);
  EXPECT_FALSE(frames.hasScheduledFrame());
  // The layer's opacity is painted, not the item's: what sits on the sky stays opaque.
  EXPECT_EQ(sky.opacity(), 1);
  EXPECT_EQ(qAlpha(render(sky, 60, 40).pixel(5, 39)), 0);

  // A crossfade of 1200 ms, even at one place.
  sky.setTransition(SkyItem::Animated);
  sky.setTransitionDuration(1200);
  sky.setTransitionCurve("easeOutQuart");
  sky.setHour(11);
  EXPECT_TRUE(sky.animating());
  // Half of the 1200 ms; the next step makes 1300 ms and passes the end.
  frames.advanceFrames(600ms);
  EXPECT_TRUE(sky.animating());
  frames.advanceFrames(700ms);
  EXPECT_FALSE(sky.animating());
  EXPECT_EQ(sky.currentFrame(), SkyTimeline::fallback()->frameAt(11));
}

// The ink's mapping of a text to its sky gives what Qt's own does, across places alone, a scale,
// a rotation, a transform list, a scrolled list's content and items of no shared way up.
TEST(SkyItemTest, TextsMapToTheirSkyAsQtMapsThem) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
Item {
  Item {
    x: 10.25; y: 5
    Item { objectName: "text"; x: 3.5; y: 7.75; Item { objectName: "deep"; x: -2; y: 1.5 } }
    Item { objectName: "sky"; x: 1; y: 40 }
  }
  Item { x: 100; scale: 2; Item { objectName: "scaled"; x: 4; y: 3 } }
  Item { x: 20; y: 60; rotation: 30; Item { objectName: "turned"; x: 6 } }
  Item {
    transform: Translate { x: 4; y: -3 }
    Item { objectName: "translated"; y: 9 }
  }
  Flickable {
    x: 7; y: 200; width: 50; height: 40; contentHeight: 300; contentY: 13.5
    Item { objectName: "row"; y: 30; width: 50; height: 30 }
  }
})",
                    QUrl(QStringLiteral("inline.qml")));
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  auto* root = qobject_cast<QQuickItem*>(object.get());
  ASSERT_TRUE(root);
  QQuickItem apart;  // of no shared way with the scene's items
  // The root and an unattached item join the seven named ones, and the loops below pair each item
  // with each, itself included and in both directions.
  std::vector<std::pair<const char*, QQuickItem*>> items = {{"root", root}, {"apart", &apart}};
  for (const char* name : {"text", "deep", "sky", "scaled", "turned", "translated", "row"}) {
    items.push_back({name, root->findChild<QQuickItem*>(QString::fromLatin1(name))});
    ASSERT_NE(items.back().second, nullptr) << name;
  }
  const QPointF points[] = {{0, 0}, {12.5, -3}, {300, 45.25}};
  for (const auto& [fromName, from] : items) {
    for (const auto& [toName, to] : items) {
      bool ours = false;
      bool qts = false;
      const QTransform mapped = transformBetweenItems(from, to, &ours);
      const QTransform expected = from->itemTransform(to, &qts);
      const std::string pair = std::string(fromName) + " to " + toName;
      // The success flags must agree as well as the mapped points, including for pairs that have
      // no common ancestor.
      EXPECT_EQ(ours, qts) << pair;
      for (const QPointF& point : points) {
        const QPointF got = mapped.map(point);
        const QPointF want = expected.map(point);
        EXPECT_NEAR(got.x(), want.x(), 1e-9) << pair;
        EXPECT_NEAR(got.y(), want.y(), 1e-9) << pair;
      }
    }
  }
}

TEST(SkyItemTest, RegisteredInTheModule) {
  QQmlEngine engine;
  // Must come before the component gets its source, whose import needs the registered module.
  useAppQmlModule(engine);
  QQmlComponent component(&engine);
  component.setData("import Meridale\nSky { width: 100; height: 50; hour: 21; phase: 0 }",
                    QUrl(QStringLiteral("inline.qml")));
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  auto* sky = qobject_cast<SkyItem*>(object.get());
  ASSERT_TRUE(sky);
  // With both set, the phase decides what is drawn, while the hour keeps its value and can still
  // be read.
  EXPECT_EQ(sky->currentFrame(), SkyFrame::forPhase(SkyPhase::night));
  EXPECT_EQ(sky->hour(), 21);
}

}  // namespace
}  // namespace meridale
