/*
 * Drives the overlay controller without any QML: plain items stand in for the layer and the box,
 * and a manual scheduler decides when frames and delays happen. The first positioning places the
 * box against its anchor unseen, and the following frame shifts it 7 away, shows it and turns
 * animation on. Closing undoes the shift at once and hides the box when its duration has passed.
 * The expected numbers assume the 11 by 7 arrow.
 */
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QtDebug>

#include <chrono>
#include <optional>

#include "popovers/anchored_overlay_controller.h"

namespace meridale {
namespace {

using std::chrono::milliseconds;

// Counts the flip lines written while it lives.
class FlipLines {
 public:
  // A message handler is a plain function, so the count is static and reset here. Two of these
  // alive at once would share it. Messages are swallowed rather than passed on until the
  // destructor restores the previous handler.
  FlipLines() {
    count_ = 0;
    previous_ = qInstallMessageHandler(&FlipLines::handle);
  }
  ~FlipLines() { qInstallMessageHandler(previous_); }
  int count() const { return count_; }

 private:
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message == QLatin1String("AnchoredOverlay positioned flipped to other side.")) ++count_;
  }
  static inline int count_ = 0;
  QtMessageHandler previous_ = nullptr;
};

struct Placement {
  const char* name;
  QSizeF window;
  QRectF anchor;
  QSizeF box;
  std::optional<qreal> desiredWidth;
  std::optional<QMarginsF> insets;
  // Before the frame after the first positioning, and after it.
  QPointF placed;
  // The placed position moved 7 away from the anchor, to make room for the arrow.
  QPointF shown;
  qreal width;
  ResolvedAnchoredSide side;
  // Distance from the start of the box's edge to the start of the arrow, less the inset if there
  // is one.
  qreal arrow;
  int flips;
};

TEST(AnchoredOverlayControllerTest, PlacesClampsFlipsAndPointsTheArrow) {
  const QMarginsF sixteen(16, 16, 16, 16);
  // The box is centred on the anchor, then clamped to the window. Under an anchor centred at 400,
  // a 200 wide box starts at 300 and its arrow at 400 - 300 - 5.5 = 94.5, or 78.5 with the inset
  // of 16. At the left edge 10 - 150 = -140 becomes 0. Near the bottom 570 + 100 exceeds 600, so
  // the box flips to 550 - 100 = 450. The tall box would start at 100 - 400 = -300 and is clamped
  // to 0; the later shift is not clamped, giving -7.
  const Placement cases[] = {
      {"centred under the anchor",
       {800, 600},
       {390, 100, 20, 20},
       {200, 100},
       {},
       sixteen,
       {300, 120},
       {300, 127},
       200,
       ResolvedAnchoredSide::bottom,
       400 - 300 - 5.5 - 16,
       0},
      {"pushed right at the left edge",
       {800, 600},
       {0, 100, 20, 20},
       {300, 100},
       {},
       {},
       {0, 120},
       {0, 127},
       300,
       ResolvedAnchoredSide::bottom,
       4.5,
       0},
      {"flipped above near the bottom",
       {800, 600},
       {390, 550, 20, 20},
       {200, 100},
       {},
       {},
       {300, 450},
       {300, 443},
       200,
       ResolvedAnchoredSide::top,
       94.5,
       1},
      {"taller than the window",
       {800, 300},
       {390, 100, 20, 20},
       {200, 400},
       {},
       {},
       {300, 0},
       {300, -7},
       200,
       ResolvedAnchoredSide::top,
       94.5,
       1},
      {"desired width wider than the window",
       {250, 600},
       {100, 100, 20, 20},
       {300, 50},
       300.0,
       {},
       {0, 120},
       {0, 127},
       250,
       ResolvedAnchoredSide::bottom,
       104.5,
       0},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    FrameScheduler frames(FrameScheduler::Manual{});
    QQuickItem layer;
    layer.setSize(c.window);
    QQuickItem box;
    box.setSize(c.box);
    AnchoredOverlayController controller(
        c.insets, [&](QQuickItem*) { return std::optional(c.anchor); }, {}, milliseconds(100),
        c.desiredWidth);
    controller.setScheduler(&frames);
    FlipLines flips;
    controller.updateOverlayPosition(&layer, &box);
    EXPECT_EQ(*controller.overlayOffset(), c.placed);
    // The box already has its place but stays unseen and unanimated until the next frame, so it
    // does not glide in from elsewhere.
    EXPECT_FALSE(controller.isShown());
    EXPECT_FALSE(controller.shouldAnimate());
    EXPECT_EQ(controller.overlaySize()->width(), c.width);
    EXPECT_EQ(controller.resolvedSide(), c.side);
    EXPECT_DOUBLE_EQ(*controller.anchorOffset(), c.arrow);
    EXPECT_EQ(flips.count(), c.flips);
    frames.runFrame();
    EXPECT_EQ(*controller.overlayOffset(), c.shown);
    EXPECT_TRUE(controller.isShown());
    EXPECT_TRUE(controller.shouldAnimate());
  }
}

TEST(AnchoredOverlayControllerTest, LaterPositioningsMoveStraightToTheShiftedPlaceAnimated) {
  FrameScheduler frames(FrameScheduler::Manual{});
  QQuickItem layer;
  layer.setSize({800, 600});
  QQuickItem box;
  box.setSize({200, 100});
  QRectF anchor(390, 100, 20, 20);
  // The anchor is captured by reference, so moving it below changes what the next positioning
  // sees.
  AnchoredOverlayController controller({}, [&](QQuickItem*) { return std::optional(anchor); }, {});
  controller.setScheduler(&frames);
  controller.updateOverlayPosition(&layer, &box);
  frames.runFrame();
  anchor.moveTop(200);
  controller.updateOverlayPosition(&layer, &box);
  // The new place is 200 + 20 + 7 = 227 in a single step, as the box is already shown.
  EXPECT_EQ(*controller.overlayOffset(), QPointF(300, 227));
  EXPECT_TRUE(controller.isShown());
  EXPECT_TRUE(controller.shouldAnimate());
  frames.runFrame();
  // Another frame must not add the shift a second time.
  EXPECT_EQ(*controller.overlayOffset(), QPointF(300, 227));
}

TEST(AnchoredOverlayControllerTest, SidesBesideTheAnchorFollowTheTextDirectionAndShiftSideways) {
  const QRectF anchor(390, 100, 20, 20);
  struct Case {
    AnchoredSide side;
    Qt::LayoutDirection direction;
    ResolvedAnchoredSide resolved;
    QPointF placed;
    QPointF shifted;
  };
  const Case cases[] = {
      {AnchoredSide::start, Qt::LeftToRight, ResolvedAnchoredSide::left, {290, 60}, {283, 60}},
      {AnchoredSide::start, Qt::RightToLeft, ResolvedAnchoredSide::right, {410, 60}, {417, 60}},
      {AnchoredSide::end, Qt::LeftToRight, ResolvedAnchoredSide::right, {410, 60}, {417, 60}},
      {AnchoredSide::end, Qt::RightToLeft, ResolvedAnchoredSide::left, {290, 60}, {283, 60}},
  };
  // Runs the steps of a positioning one by one. The box goes to 390 - 100 = 290 on the left or 410
  // on the right, centred vertically at 110 - 50 = 60, and the shift moves x only.
  for (const Case& c : cases) {
    AnchoredOverlayController controller;
    controller.setSide(c.side);
    controller.setTextDirection(c.direction);
    // The size has to be known before the position is calculated, since no box is measured here.
    controller.setOverlaySize(QSizeF(100, 100));
    EXPECT_EQ(controller.resolvedSide(), c.resolved);
    controller.calculateOverlayPosition(anchor);
    EXPECT_EQ(*controller.overlayOffset(), c.placed);
    controller.shiftOverlayByAnchorAmount();
    EXPECT_EQ(*controller.overlayOffset(), c.shifted);
    // The arrow runs down the vertical edge, at the anchor's middle.
    controller.alignAnchor(anchor);
    EXPECT_DOUBLE_EQ(*controller.anchorOffset(), 110 - 60 - 5.5);
  }
}

TEST(AnchoredOverlayControllerTest, ClosingSlidesBackAndHidesAfterItsDurationUnlessDisposed) {
  FrameScheduler frames(FrameScheduler::Manual{});
  QQuickItem layer;
  layer.setSize({800, 600});
  QQuickItem box;
  box.setSize({200, 100});
  AnchoredOverlayController controller(
      {}, [](QQuickItem*) { return std::optional(QRectF(390, 100, 20, 20)); }, {});
  controller.setScheduler(&frames);
  EXPECT_TRUE(controller.show());
  controller.updateOverlayPosition(&layer, &box);
  frames.runFrame();

  int closed = 0;
  controller.animateClose([&] { ++closed; });
  EXPECT_TRUE(controller.isClosing());
  EXPECT_FALSE(controller.isShown());
  // Closing takes back the shift of 7 immediately, from 127 to 120, while the box remains visible.
  EXPECT_EQ(*controller.overlayOffset(), QPointF(300, 120));
  // No duration is passed to this controller, and the default is 100 ms: still visible at 99, gone
  // one later.
  frames.advance(milliseconds(99));
  EXPECT_TRUE(controller.isVisible());
  frames.advance(milliseconds(1));
  EXPECT_FALSE(controller.isVisible());
  EXPECT_FALSE(controller.isClosing());
  EXPECT_EQ(closed, 1);

  // Closed, then disposed before the close finished: nothing more happens.
  controller.show();
  controller.animateClose([&] { ++closed; });
  controller.dispose();
  // Twice the closing time passes, yet the pending close neither hides the box nor calls back.
  frames.advance(milliseconds(200));
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(controller.isVisible());
  // Positioning after disposal does nothing either.
  const QPointF before = *controller.overlayOffset();
  controller.updateOverlayPosition(&layer, &box);
  frames.runFrame();
  EXPECT_EQ(*controller.overlayOffset(), before);
}

TEST(AnchoredOverlayControllerTest, AVanishedAnchorClosesAndAnUnlaidBoxWaits) {
  FrameScheduler frames(FrameScheduler::Manual{});
  QQuickItem layer;
  layer.setSize({800, 600});
  QQuickItem box;
  AnchoredOverlayController controller;
  controller.setScheduler(&frames);
  QQuickItem anchor(&layer);
  anchor.setPosition({10, 10});
  anchor.setSize({20, 20});
  controller.setSpawnBox(&anchor);
  controller.show();
  // The box has no size yet: skipped, not closed.
  controller.updateOverlayPosition(&layer, &box);
  EXPECT_FALSE(controller.overlayOffset().has_value());
  EXPECT_FALSE(controller.isClosing());
  // Without a spawn box or a lookup function there is no anchor left. The box gets a size in the
  // next line, so only the missing anchor can explain the close.
  controller.setSpawnBox(nullptr);
  box.setSize({100, 50});
  controller.updateOverlayPosition(&layer, &box);
  EXPECT_TRUE(controller.isClosing());
  frames.advance(milliseconds(100));
  EXPECT_FALSE(controller.isVisible());
}

}  // namespace
}  // namespace meridale
