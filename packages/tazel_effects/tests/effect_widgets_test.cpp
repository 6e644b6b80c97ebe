/*
 * Runs the QWidget effect views and checks them through grabbed pixels, geometry and size hints. A
 * Stage holds the content at a fixed 40 × 40, so tests about size read sizeHint or use a real
 * layout instead. Drivers take their time from the fixture's manual scheduler, which the tests
 * step to the middle or the end of a run. Several effects paint a grabbed picture of the child
 * while the live child stays in the widget tree, and paintsGrab tells which of the two is drawn.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <numbers>

#include "tazel_effects/effect_builders.h"
#include "tazel_effects/rolling_effect_widget.h"
#include "test_support/event_loop.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

// A block of colour: the top half in `top`, the bottom half in `bottom`.
class Block : public QWidget {
 public:
  Block(QColor top, QColor bottom, QSize size = {40, 40})
      : top_(top), bottom_(bottom), size_(size) {
    // The fixed policy makes a layout keep the block at its size hint, so size changes seen in a
    // test come from the effect around it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(0, 0, width(), height() / 2, top_);
    p.fillRect(0, height() / 2, width(), height() - height() / 2, bottom_);
  }

 private:
  QColor top_, bottom_;
  QSize size_;
};

Block* solid(QColor colour, QSize size = {40, 40}) {
  return new Block(colour, colour, size);
}

// A white 40 x 40 stage holding `content`, shown offscreen.
class Stage {
 public:
  explicit Stage(QWidget* content) {
    window_.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, kWhite);
    window_.setPalette(palette);
    // The content is parented before the window is shown, because Qt does not show a child that is
    // added to a widget already visible. The window also deletes it at the end.
    content->setParent(&window_);
    content->setGeometry(0, 0, 40, 40);
    window_.resize(40, 40);
    window_.show();
  }
  // Each call paints the widget and its children into a new picture, so the colour is that of the
  // current animation step.
  QColor pixel(int x, int y) { return window_.grab().toImage().pixelColor(x, y); }

 private:
  QWidget window_;
};

::testing::AssertionResult near(QColor actual, QColor expected, int tolerance = 8) {
  // Each colour channel may differ by the tolerance itself but no more; alpha is left out.
  if (std::abs(actual.red() - expected.red()) <= tolerance &&
      std::abs(actual.green() - expected.green()) <= tolerance &&
      std::abs(actual.blue() - expected.blue()) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << actual.name().toStdString() << " is not near " << expected.name().toStdString();
}

class EffectWidgetsTest : public ::testing::Test {
 protected:
  FrameScheduler frames{FrameScheduler::Manual{}};

  // The linear curve keeps progress equal to elapsed time, which lets the tests state mid-run
  // colours and positions as plain halves.
  AnimatedEffect* linearOneShot(QWidget* view) {
    return AnimatedEffectExt::oneShot(view, 1s, {.curve = Curve::linear(), .scheduler = &frames});
  }
  // Steps to the middle of a 1 s run that starts on the next frame.
  void toMiddle() { frames.advanceFrames(500ms + frames.frameInterval()); }
  // Going 200 ms beyond the length of the run leaves room for the frame on which it starts.
  void toEnd() { frames.advanceFrames(1200ms); }
};

TEST_F(EffectWidgetsTest, FadeInDrawsTheChildAtTheDriversOpacity) {
  Stage stage(linearOneShot(OpacityEffectExtension::fadeIn(solid(kRed))));
  EXPECT_TRUE(near(stage.pixel(20, 20), kWhite));
  toMiddle();
  // At progress 0.5 the white background contributes half, which lifts green and blue from 0 to
  // about 128.
  EXPECT_TRUE(near(stage.pixel(20, 20), QColor(255, 128, 128), 12));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));
}

TEST_F(EffectWidgetsTest, SlideInPaintsAGrabMovedByAShareOfItsHeightThenTheLiveChild) {
  auto* slide = TranslateEffectExt::slideInFromBottom(solid(kRed), /*fractional=*/true);
  Stage stage(linearOneShot(slide));
  toMiddle();
  // A fractional slide starts one full height down, so midway the picture is 20 pixels low and
  // rows 0 to 20 are empty.
  EXPECT_TRUE(slide->paintsGrab());
  EXPECT_TRUE(near(stage.pixel(20, 10), kWhite));
  EXPECT_TRUE(near(stage.pixel(20, 30), kRed));
  // The live child stays where it is, so input does not move with the picture.
  EXPECT_EQ(slide->child()->geometry(), QRect(0, 0, 40, 40));
  EXPECT_TRUE(slide->child()->isVisible());
  toEnd();
  // At offset 0 the grab is dropped and the live child paints itself again.
  EXPECT_FALSE(slide->paintsGrab());
  EXPECT_TRUE(near(stage.pixel(20, 5), kRed));
}

TEST_F(EffectWidgetsTest, StackedEffectsCombine) {
  auto* slide = TranslateEffectExt::slideInFromBottom(solid(kRed), /*fractional=*/true);
  // The fade has to take in the picture that the slide has moved, not the child at its resting
  // place, so row 10 stays white and row 30 is half red.
  Stage stage(linearOneShot(OpacityEffectExtension::fadeIn(slide)));
  toMiddle();
  EXPECT_TRUE(near(stage.pixel(20, 10), kWhite));
  EXPECT_TRUE(near(stage.pixel(20, 30), QColor(255, 128, 128), 12));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(20, 5), kRed));
}

TEST_F(EffectWidgetsTest, ScaleGrowsAboutTheCentre) {
  Stage stage(linearOneShot(ScaleEffectExt::scale(solid(kRed), 1, 0)));
  toMiddle();
  // At scale 0.5 the square covers 10 to 30 on both axes, so 20 is inside, and 5 and 35 are
  // outside.
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));
  EXPECT_TRUE(near(stage.pixel(5, 5), kWhite));
  EXPECT_TRUE(near(stage.pixel(35, 35), kWhite));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(5, 5), kRed));
}

TEST_F(EffectWidgetsTest, RotationTurnsAboutTheCentre) {
  auto* turn = new EffectWidget(RotationEffect{.angle = std::numbers::pi / 2},
                                RotationEffect{.angle = 0}, solid(kRed));
  Stage stage(linearOneShot(turn));
  toMiddle();  // a quarter turn: the square stands on a corner
  // Midway from π/2 to 0 the angle is π/4, or 45 degrees. The corner region around (2, 2) is then
  // uncovered, while the tip of the square reaches past the top edge at (20, 1).
  EXPECT_TRUE(near(stage.pixel(2, 2), kWhite));
  EXPECT_TRUE(near(stage.pixel(20, 1), kRed));
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(2, 2), kRed));
}

TEST_F(EffectWidgetsTest, AlignShrinksTheBoxAndPlacesTheChildInIt) {
  auto* align = AlignEffectExt::align(new Block(kRed, kBlue), Alignment::bottomCenter(), 1.0, 0.0);
  auto* driver = linearOneShot(align);
  // A real layout is used because the effect changes its size hint, which only matters to a parent
  // that lays out by hints. The stretch below takes the spare height, so the driver gets no more
  // than it asks for.
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(driver);
  layout->addStretch();
  host.resize(40, 80);
  host.show();
  // The height factor starts at 0 and ends at 1, so the hint goes from 0 through 20 to 40 while
  // the width stays at 40.
  EXPECT_EQ(align->sizeHint(), QSize(40, 0));
  toMiddle();
  EXPECT_EQ(align->sizeHint(), QSize(40, 20));
  // Without this the hint would be new but the driver's height might still be the old one.
  testing::drainEvents();  // the size change travels up as posted layout requests
  EXPECT_EQ(driver->height(), 20);
  const QImage image = driver->grab().toImage();
  // The box is 20 high and aligned to the child's bottom, so its row 10 is the child's row 30, in
  // the blue half.
  EXPECT_TRUE(near(image.pixelColor(20, 10), kBlue));  // the child's lower half shows
  toEnd();
  EXPECT_EQ(align->sizeHint(), QSize(40, 40));
}

TEST_F(EffectWidgetsTest, ClipRoundsTheCornersOfTheLiveChild) {
  // A radius of 20 on a 40 × 40 block makes a circle. The corner (1, 1) is about 26 from the
  // centre and is cut off, (20, 1) is inside, and (2, 10) lies almost exactly on the edge at 20.
  auto* clip = new EffectWidget(ClipEffect{.borderRadius = BorderRadius::all(20)},
                                ClipEffect{.borderRadius = {}}, solid(kRed));
  Stage stage(linearOneShot(clip));
  EXPECT_TRUE(near(stage.pixel(0, 0), kRed));
  toEnd();
  // The rounding remains after the run has ended, so the grab is still painted here, unlike with a
  // finished slide.
  EXPECT_TRUE(clip->paintsGrab());
  EXPECT_TRUE(near(stage.pixel(1, 1), kWhite));
  // The edge of the round corner is anti-aliased: a blend of both.
  EXPECT_FALSE(near(stage.pixel(2, 10), kWhite, 40));
  EXPECT_FALSE(near(stage.pixel(2, 10), kRed, 40));
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));
  EXPECT_TRUE(near(stage.pixel(20, 1), kRed));
}

TEST_F(EffectWidgetsTest, RollSwapsChildrenUpwards) {
  auto* first = solid(kRed);
  auto* second = solid(kBlue);
  auto* rolled = RollEffectExtension::roll(first, RollDirection::up, RollDirection::up);
  auto* driver = AnimatedEffectExt::animate(rolled, Curve::linear(), 1s, 1, {.scheduler = &frames});
  Stage stage(driver);
  frames.advanceFrames(100ms);
  EXPECT_TRUE(near(stage.pixel(20, 20), kRed));  // resting at 0: the child in place

  // The new trigger value starts a run, and the new end supplies the child that rolls in during
  // it.
  driver->setTrigger(2);
  rolled->setEnd(
      RollEffect{.child = second, .incoming = RollDirection::up, .outgoing = RollDirection::up});
  auto* rolling = rolled->rollingWidget();
  EXPECT_EQ(rolling->previousChild(), first);
  // At progress 0.25 of an 80 pixel travel the old child is 20 up, which leaves the lower rows
  // white. After another 500 ms the progress is 0.75 and the new child is 20 below its place.
  frames.advanceFrames(250ms + frames.frameInterval());  // the old one is half a height up
  EXPECT_TRUE(near(stage.pixel(20, 10), kRed));
  EXPECT_TRUE(near(stage.pixel(20, 30), kWhite));
  frames.advanceFrames(500ms);  // the new one is half a height below its place
  EXPECT_TRUE(near(stage.pixel(20, 10), kWhite));
  EXPECT_TRUE(near(stage.pixel(20, 30), kBlue));
  toEnd();
  EXPECT_TRUE(near(stage.pixel(20, 5), kBlue));
  EXPECT_EQ(second->geometry(), QRect(0, 0, 40, 40));
  // The old child is not hidden here but parked two heights above, where its parent does not show
  // it.
  EXPECT_EQ(first->geometry().y(), -80);

  // The same child again changes nothing of the roll.
  rolled->setEnd(
      RollEffect{.child = second, .incoming = RollDirection::up, .outgoing = RollDirection::up});
  // Had the repeated child counted as new, the previous child would now be the second one.
  EXPECT_EQ(rolling->previousChild(), first);
}

TEST_F(EffectWidgetsTest, RollingViewSizeFollowsTheNewContent) {
  auto* small = solid(kRed, {40, 20});
  auto* tall = solid(kBlue, {40, 60});
  auto* rolled = RollEffectExtension::roll(small, RollDirection::down, RollDirection::down);
  auto* driver = AnimatedEffectExt::animate(rolled, Curve::linear(), 1s, 1, {.scheduler = &frames});
  Stage stage(driver);
  auto* rolling = rolled->rollingWidget();
  EXPECT_EQ(rolling->sizeHint(), QSize(40, 20));
  driver->setTrigger(2);
  rolled->setEnd(
      RollEffect{.child = tall, .incoming = RollDirection::down, .outgoing = RollDirection::down});
  frames.advanceFrames(500ms + frames.frameInterval());
  // Halfway between the heights 20 and 60 is 40, with 2 to spare for the first frame. The hint is
  // read because the Stage sets the driver's geometry itself.
  EXPECT_NEAR(rolling->sizeHint().height(), 40, 2);
  toEnd();
  EXPECT_EQ(rolling->sizeHint(), QSize(40, 60));
}

TEST_F(EffectWidgetsTest, WithoutADriverTheRollIsAtItsEnd) {
  auto* first = solid(kRed);
  auto* second = solid(kBlue);
  RollingEffectWidget rolling(first, RollDirection::up, RollDirection::left);
  rolling.resize(40, 40);
  // Without a driver the roll is taken as complete: the new child fills the place and the old one
  // has gone two widths to the left, to x = -80.
  rolling.setChild(second);
  EXPECT_EQ(second->geometry(), QRect(0, 0, 40, 40));
  EXPECT_EQ(first->geometry(), QRect(-80, 0, 40, 40));
}

TEST_F(EffectWidgetsTest, NestedEffectViewsFollowTheNearestDriver) {
  auto* inner = OpacityEffectExtension::fadeIn(solid(kRed));
  auto* innerDriver = linearOneShot(inner);
  auto* outer = OpacityEffectExtension::fade(innerDriver, 0.5);  // no start: always 0.5
  auto* outerDriver =
      AnimatedEffectExt::animate(outer, Curve::linear(), 1s, 1, {.scheduler = &frames});
  Stage stage(outerDriver);
  toEnd();
  EXPECT_EQ(inner->shownEffect(), Effect(OpacityEffect{.opacity = 1}));
  EXPECT_EQ(outer->shownEffect(), Effect(OpacityEffect{.opacity = 0.5}));
  // Both opacities multiply: 1 from the inner view and 0.5 from the outer one leave red at half
  // strength over white.
  EXPECT_TRUE(near(stage.pixel(20, 20), QColor(255, 128, 128), 12));
}

TEST_F(EffectWidgetsTest, ResetAllFindsTheChainOfDriversInTheWidgetTree) {
  auto* inner = AnimatedEffectExt::oneShot(OpacityEffectExtension::fadeIn(solid(kRed)), 100ms,
                                           {.curve = Curve::linear(), .scheduler = &frames});
  // The outer driver starts after the inner one has finished, so the nesting of the widgets sets
  // the order of the runs.
  auto* outer = AnimatedEffectExt::animateAfter(ScaleEffectExt::scale(inner, 1, 0.5), &frames);
  auto* resetAll = AnimatedEffectExt::resetAll(outer);
  Stage stage(resetAll);
  frames.advanceFrames(450ms);  // the inner run, the delay, and half the outer run
  EXPECT_GT(outer->effectQuery().value, 0.0);
  frames.advanceFrames(250ms);  // the outer run ended: all back to 0, the inner one runs again
  EXPECT_EQ(outer->effectQuery().value, 0.0);
  EXPECT_GT(inner->state().controllerValue(), 0.0);
  // The search goes down from resetAll past the outer driver to the innermost one, which is where
  // the chain begins anew.
  EXPECT_EQ(resetAll->state().findLeafAnimatedEffectState(), &inner->state());
}

}  // namespace
}  // namespace meridale
