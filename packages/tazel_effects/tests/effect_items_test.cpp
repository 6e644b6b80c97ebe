/*
 * Runs the Qt Quick effect items in a real window and checks drawn pixels, item geometry and mouse
 * input. A typical test builds a coloured Block, wraps it in effect views, puts a driver around
 * those and hands the outermost item to a Stage. Animation time is stepped by hand through the
 * fixture's manual frame scheduler, so the checks fall at known points of a run. The Stage then
 * grabs the window to read a pixel, or sends a click that the Block counts.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTest>

#include <numbers>

#include "tazel_effects/effect_builders.h"
#include "tazel_effects/rolling_effect_widget.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

// A block of colour (the top half in `top`, the bottom half in `bottom`) that counts the presses
// it receives.
class Block : public QQuickPaintedItem {
 public:
  Block(QColor top, QColor bottom, QSizeF size = {40, 40}) : top_(top), bottom_(bottom) {
    setSize(size);
    // A QQuickItem accepts no mouse buttons by default, so without this call mousePressEvent would
    // not run and the press counts would stay at 0.
    setAcceptedMouseButtons(Qt::LeftButton);
  }
  void paint(QPainter* p) override {
    const int w = static_cast<int>(width()), h = static_cast<int>(height());
    p->fillRect(0, 0, w, h / 2, top_);
    // Taking h - h / 2 rather than h / 2 again gives the odd row to the bottom half, so no row
    // stays unpainted.
    p->fillRect(0, h / 2, w, h - h / 2, bottom_);
  }
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }

 private:
  QColor top_, bottom_;
};

Block* solid(QColor colour, QSizeF size = {40, 40}) {
  return new Block(colour, colour, size);
}

// A white 40 × 40 window holding `content` at its top left corner.
class Stage {
 public:
  explicit Stage(QQuickItem* content, QSize size = {40, 40}) {
    window_.setColor(kWhite);
    window_.resize(size);
    // The visual parent makes the item part of the scene, while the QObject parent below makes it
    // owned. Both are needed: setParentItem alone would leave the content undeleted when the
    // window goes.
    content->setParentItem(window_.contentItem());
    content->setParent(window_.contentItem());
    window_.show();
  }
  // Each call renders and grabs the whole window anew, so the colour reflects the state after the
  // latest frame step.
  QColor pixel(int x, int y) { return window_.grabWindow().pixelColor(x, y); }
  void click(int x, int y) { QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(x, y)); }

 private:
  QQuickWindow window_;
};

::testing::AssertionResult near(QColor actual, QColor expected, int tolerance = 8) {
  // The limit is inclusive and applies to each channel by itself; alpha is not compared.
  if (std::abs(actual.red() - expected.red()) <= tolerance &&
      std::abs(actual.green() - expected.green()) <= tolerance &&
      std::abs(actual.blue() - expected.blue()) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << actual.name().toStdString() << " is not near " << expected.name().toStdString();
}

class EffectItemsTest : public ::testing::Test {
 protected:
  FrameScheduler frames{FrameScheduler::Manual{}};

  // With a linear curve the driver's value equals the elapsed share of the second, so half the
  // time means exactly half the effect and expected pixels can be worked out by hand.
  AnimatedEffect* linearOneShot(QQuickItem* view) {
    return AnimatedEffectExt::oneShot(view, 1s, {.curve = Curve::linear(), .scheduler = &frames});
  }
  // Steps to the middle of a 1 s run that starts on the next frame.
  void toMiddle() { frames.advanceFrames(500ms + frames.frameInterval()); }
  // The 1200 ms exceed the 1 s run, so this reaches the end both from the start and from the
  // middle.
  void toEnd() { frames.advanceFrames(1200ms); }
};

TEST_F(EffectItemsTest, FadeInDrawsTheChildAtTheDriversOpacity) {
  Stage stage(linearOneShot(OpacityEffectExtension::fadeIn(solid(kRed))));
  EXPECT_TRUE(near(stage.pixel(20, 20), kWhite));
  toMiddle();
  // Half-opaque red over white keeps red at 255 and brings green and blue to about 255 × 0.5 =
  // 128. The wider tolerance of 12 leaves room for rounding and for the exact frame time.
  EXPECT_TRUE(near(stage.pixel(20, 20), QColor(255, 128, 128), 12));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));
}

TEST_F(EffectItemsTest, SlideMovesThePictureButInputStaysAtTheChildsPlace) {
  auto* block = solid(kRed);
  auto* slide = TranslateEffectExt::slideInFromBottom(block, /*fractional=*/true);
  Stage stage(linearOneShot(slide));
  toMiddle();  // half a height below
  EXPECT_TRUE(slide->drawsMovedPicture());
  // The picture is moved down by half of 40, so it covers rows 20 to 40: row 10 shows the window
  // and row 30 the block.
  EXPECT_TRUE(near(stage.pixel(20, 10), kWhite));
  EXPECT_TRUE(near(stage.pixel(20, 30), kRed));
  EXPECT_EQ(block->position(), QPointF(0, 0));
  stage.click(20, 10);  // where the child stands, though not drawn there
  EXPECT_EQ(block->presses, 1);
  toEnd();
  // With the offset back at 0 there is nothing to move, and the child is drawn directly again.
  EXPECT_FALSE(slide->drawsMovedPicture());
  EXPECT_TRUE(near(stage.pixel(20, 5), kRed));
}

TEST_F(EffectItemsTest, StackedEffectsCombine) {
  // The slide is the inner view and the fade the outer one, under a single driver. Midway both
  // must show at once: a picture 20 rows lower, at half opacity.
  auto* slide = TranslateEffectExt::slideInFromBottom(solid(kRed), /*fractional=*/true);
  Stage stage(linearOneShot(OpacityEffectExtension::fadeIn(slide)));
  toMiddle();
  EXPECT_TRUE(near(stage.pixel(20, 10), kWhite));
  EXPECT_TRUE(near(stage.pixel(20, 30), QColor(255, 128, 128), 12));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(20, 5), kRed));
}

TEST_F(EffectItemsTest, ScaleGrowsAboutTheCentreAndClicksHitWhatIsDrawn) {
  auto* block = solid(kRed);
  Stage stage(linearOneShot(ScaleEffectExt::scale(block, 1, 0)));
  toMiddle();  // half size: drawn from 10 to 30
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));
  EXPECT_TRUE(near(stage.pixel(5, 5), kWhite));
  EXPECT_TRUE(near(stage.pixel(35, 35), kWhite));
  stage.click(5, 5);
  EXPECT_EQ(block->presses, 0);
  // The point (12, 12) lies inside the drawn square of 10 to 30, and (5, 5) above does not. Input
  // follows the picture here, unlike with the slide, where it stays at the child's place.
  stage.click(12, 12);
  EXPECT_EQ(block->presses, 1);
  toEnd();
  EXPECT_TRUE(near(stage.pixel(5, 5), kRed));
}

TEST_F(EffectItemsTest, RotationTurnsAboutTheCentre) {
  auto* turn = new EffectWidget(RotationEffect{.angle = std::numbers::pi / 2},
                                RotationEffect{.angle = 0}, solid(kRed));
  Stage stage(linearOneShot(turn));
  toMiddle();  // an eighth of a turn: the square stands on a corner
  // At 45 degrees the corners reach 20 × √2 ≈ 28 from the centre along the axes. The point (2, 2)
  // has |dx| + |dy| = 36 and falls outside, while (20, 1) has 19 and falls inside.
  EXPECT_TRUE(near(stage.pixel(2, 2), kWhite));
  EXPECT_TRUE(near(stage.pixel(20, 1), kRed));
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(2, 2), kRed));
}

TEST_F(EffectItemsTest, AlignChangesTheBoxAndPlacesTheFixedSizeChildInIt) {
  auto* block = new Block(kRed, kBlue);
  // The last two arguments are the height factor at the end and at the start, in that order, so
  // the box grows from 0 to 40.
  auto* align = AlignEffectExt::align(block, Alignment::bottomCenter(), 1.0, 0.0);
  auto* driver = linearOneShot(align);
  Stage stage(driver);
  EXPECT_EQ(driver->size(), QSizeF(40, 0));
  toMiddle();
  EXPECT_EQ(driver->size(), QSizeF(40, 20));
  EXPECT_EQ(block->position(), QPointF(0, -20));  // the lower half stands in the box
  EXPECT_EQ(block->size(), QSizeF(40, 40));
  toEnd();
  EXPECT_EQ(driver->size(), QSizeF(40, 40));
  EXPECT_EQ(block->position(), QPointF(0, 0));
}

TEST_F(EffectItemsTest, ClipShowsOnlyWhatIsInsideTheBox) {
  auto* block = new Block(kRed, kBlue);
  auto* clipped =
      ClipEffectExtension::clip(AlignEffectExt::align(block, Alignment::bottomCenter(), 1.0, 0.0));
  auto* driver = linearOneShot(clipped);
  Stage stage(driver);
  // Moving the driver down leaves window rows above the box. The child then stands from -10 to 30,
  // so without the clip its red half would show at row 5.
  driver->setY(10);
  toMiddle();  // a box from 10 to 30 shows the lower, blue half
  EXPECT_TRUE(near(stage.pixel(20, 20), kBlue));
  EXPECT_TRUE(near(stage.pixel(20, 5), kWhite));  // the red half lies outside the box
}

TEST_F(EffectItemsTest, ADriverPutOverViewsAlreadyOnScreenDrivesTheInnerOnesToo) {
  auto* block = solid(kRed);
  auto* outer = OpacityEffectExtension::fade(ScaleEffectExt::scale(block, 1, 0), 1);
  // The views go on screen before there is a driver, and the scale view has 0 as its start. It can
  // reach 1 below only if the later driver finds it through the outer view.
  Stage stage(outer);
  auto* inner = static_cast<EffectWidget*>(outer->child());
  linearOneShot(outer);
  toEnd();
  EXPECT_EQ(inner->shownEffect(), Effect(ScaleEffect{.scale = 1}));
}

TEST_F(EffectItemsTest, AFixedSizeCardKeepsItsSizeUnderEveryWrapper) {
  auto* card = solid(kRed, {280, 120});
  // Scaling from 0.9 changes the drawing but not the layout, so both the card and the driver must
  // report the full 280 × 120.
  auto* driver = linearOneShot(ScaleEffectExt::scale(
      OpacityEffectExtension::fadeIn(ClipEffectExtension::clip(card)), 1, 0.9));
  Stage stage(driver, {300, 140});
  toEnd();
  EXPECT_EQ(card->size(), QSizeF(280, 120));
  EXPECT_EQ(driver->size(), QSizeF(280, 120));
}

TEST_F(EffectItemsTest, RollSwapsChildrenUpwardsWhileInputStaysInPlace) {
  auto* first = solid(kRed);
  auto* second = solid(kBlue);
  auto* rolled = RollEffectExtension::roll(first, RollDirection::up, RollDirection::up);
  // The trigger begins at 1 and nothing runs yet; setting it to another value later starts the
  // roll.
  auto* driver = AnimatedEffectExt::animate(rolled, Curve::linear(), 1s, 1, {.scheduler = &frames});
  Stage stage(driver);
  frames.advanceFrames(100ms);
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));  // resting at 0: the child in place

  driver->setTrigger(2);
  rolled->setEnd(
      RollEffect{.child = second, .incoming = RollDirection::up, .outgoing = RollDirection::up});
  auto* rolling = rolled->rollingWidget();
  EXPECT_EQ(rolling->previousChild(), first);
  EXPECT_EQ(rolling->outgoingPicture(), QRectF(0, 0, 40, 40));  // drawn in place as the roll starts
  EXPECT_EQ(rolling->incomingPicture(), QRectF(0, 80, 40, 40));  // two heights below
  stage.pixel(0, 0);                                             // a frame at the start
  // A roll travels two heights, 80 here. At 0.25 the old child has risen by 20 and covers rows 0
  // to 20, while the new one is still 60 below its place. At 0.75, further down, the new one is 20
  // below and the old one is out of view.
  frames.advanceFrames(250ms + frames.frameInterval());          // the old one is half a height up
  EXPECT_TRUE(near(stage.pixel(20, 10), kRed));
  EXPECT_TRUE(near(stage.pixel(20, 30), kWhite));
  stage.click(20, 30);  // the new content takes input at its place already
  EXPECT_EQ(second->presses, 1);
  frames.advanceFrames(500ms);  // the new one is half a height below its place
  EXPECT_TRUE(near(stage.pixel(20, 10), kWhite));
  EXPECT_TRUE(near(stage.pixel(20, 30), kBlue));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(20, 5), kBlue));
  EXPECT_EQ(second->position(), QPointF(0, 0));
  EXPECT_FALSE(first->isVisible());

  // The same child again changes nothing of the roll.
  rolled->setEnd(
      RollEffect{.child = second, .incoming = RollDirection::up, .outgoing = RollDirection::up});
  // If an equal end counted as a change, the second child would become its own predecessor and
  // roll again.
  EXPECT_EQ(rolling->previousChild(), first);
}

TEST_F(EffectItemsTest, RollingViewSizeFollowsTheNewContent) {
  auto* small = solid(kRed, {40, 20});
  auto* tall = solid(kBlue, {40, 60});
  auto* rolled = RollEffectExtension::roll(small, RollDirection::down, RollDirection::down);
  auto* driver = AnimatedEffectExt::animate(rolled, Curve::linear(), 1s, 1, {.scheduler = &frames});
  Stage stage(driver);
  auto* rolling = rolled->rollingWidget();
  EXPECT_EQ(rolling->size(), QSizeF(40, 20));
  driver->setTrigger(2);
  rolled->setEnd(
      RollEffect{.child = tall, .incoming = RollDirection::down, .outgoing = RollDirection::down});
  frames.advanceFrames(500ms + frames.frameInterval());
  // The height runs from 20 to 60, so midway it is 40; the tolerance of 2 absorbs the frame on
  // which the run starts.
  EXPECT_NEAR(rolling->height(), 40, 2);
  toEnd();
  EXPECT_EQ(rolling->size(), QSizeF(40, 60));
  EXPECT_EQ(driver->size(), QSizeF(40, 60));
}

TEST_F(EffectItemsTest, WithoutADriverTheRollIsAtItsEnd) {
  auto* first = solid(kRed);
  auto* second = solid(kBlue);
  RollingEffectWidget rolling(first, RollDirection::up, RollDirection::left);
  rolling.setSize({40, 40});
  // With no driver above, the swap counts as finished at once: the new child is in place, no
  // moving picture is left and the old child is hidden.
  rolling.setChild(second);
  EXPECT_EQ(second->position(), QPointF(0, 0));
  EXPECT_TRUE(rolling.incomingPicture().isEmpty());
  EXPECT_FALSE(first->isVisible());
}

TEST_F(EffectItemsTest, NestedEffectViewsFollowTheNearestDriver) {
  auto* inner = OpacityEffectExtension::fadeIn(solid(kRed));
  auto* innerDriver = linearOneShot(inner);
  auto* outer = OpacityEffectExtension::fade(innerDriver, 0.5);  // no start: always 0.5
  auto* outerDriver =
      AnimatedEffectExt::animate(outer, Curve::linear(), 1s, 1, {.scheduler = &frames});
  Stage stage(outerDriver);
  toEnd();
  EXPECT_EQ(inner->shownEffect(), Effect(OpacityEffect{.opacity = 1}));
  EXPECT_EQ(outer->shownEffect(), Effect(OpacityEffect{.opacity = 0.5}));
  // The inner fade has ended at 1 and the outer one holds 0.5, so the product is half-opaque red
  // over white.
  EXPECT_TRUE(near(stage.pixel(20, 20), QColor(255, 128, 128), 12));
}

TEST_F(EffectItemsTest, ResetAllFindsTheChainOfDriversInTheItemTree) {
  auto* inner = AnimatedEffectExt::oneShot(OpacityEffectExtension::fadeIn(solid(kRed)), 100ms,
                                           {.curve = Curve::linear(), .scheduler = &frames});
  // The outer driver waits for the inner one to finish, and resetAll watches the end of that
  // chain, so the three are nested in this order.
  auto* outer = AnimatedEffectExt::animateAfter(ScaleEffectExt::scale(inner, 1, 0.5), &frames);
  auto* resetAll = AnimatedEffectExt::resetAll(outer);
  Stage stage(resetAll);
  frames.advanceFrames(450ms);  // the inner run, the delay, and half the outer run
  EXPECT_GT(outer->effectQuery().value, 0.0);
  frames.advanceFrames(250ms);  // the outer run ended: all back to 0, the inner one runs again
  EXPECT_EQ(outer->effectQuery().value, 0.0);
  EXPECT_GT(inner->state().controllerValue(), 0.0);
  EXPECT_EQ(resetAll->state().findLeafAnimatedEffectState(), &inner->state());
}

TEST_F(EffectItemsTest, ADriverWaitsUntilItIsShown) {
  auto* driver = linearOneShot(OpacityEffectExtension::fadeIn(solid(kRed)));
  // Two seconds of frames would be enough for the whole run, but they pass before the driver is
  // mounted. The run begins once the Stage shows it.
  frames.advanceFrames(2s);
  EXPECT_FALSE(driver->state().mounted());
  Stage stage(driver);
  EXPECT_TRUE(driver->state().mounted());
  toEnd();
  EXPECT_EQ(driver->value(), 1.0);
}

}  // namespace
}  // namespace meridale
