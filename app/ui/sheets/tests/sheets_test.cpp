/*
 * Runs a bottom sheet host inside a real window while a hand-driven frame scheduler stands in for
 * the clock, so spring motion can be checked at exact times. The fixture builds a page with the
 * host over it, opens sheets from an item nested in that page, and reads geometry from the host's
 * last child. Tests end a sheet by a click, a drag or a direct close, advance the frames until it
 * has settled, then flush deferred deletes so that the next sheet starts on an empty host.
 * Scrolling and dropdown menus run on the event loop instead, so those tests wait in real time.
 */
#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"
#include "sheets/bottom_sheet_host.h"
#include "sheets/sheet_spring.h"
#include "sheets/sheets.h"
#include "themes/theme_object.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// Samples the spring every 10 ms. Positions that never fall back and never pass the 400 target
// together prove that it does not overshoot.
TEST(SheetSpringTest, SettlesWithoutOvershootInAboutHalfASecond) {
  const SheetSpring spring(0, 400, 0);
  double previous = 0;
  for (double t = 0.01; t < 2; t += 0.01) {
    const double x = spring.position(t);
    EXPECT_GE(x, previous);
    EXPECT_LE(x, 400);
    previous = x;
  }
  // At half a second the spring is past 380 of 400 but still counts as moving; the sheet tests
  // below rely on the same gap between nearly there and done.
  EXPECT_GT(spring.position(0.5), 0.95 * 400);
  EXPECT_FALSE(spring.isDone(0.5));
  EXPECT_TRUE(spring.isDone(2));
  EXPECT_DOUBLE_EQ(spring.velocity(0), 0);
  // The third argument is the starting velocity, and it has to come back unchanged at time zero so
  // that a release can carry on at the speed of the finger.
  EXPECT_DOUBLE_EQ(SheetSpring(10, 0, -300).velocity(0), -300);
}

class SheetsTest : public ::testing::Test {
 protected:
  // The content is 200 high in a 600 high window, which gives the sheet top of 400 used
  // throughout. The scheduler is handed over before the window is shown, so no sheet ever runs on
  // another clock.
  void SetUp() override {
    root = ui.create(R"(Item {
  width: 360; height: 600
  property alias host: host
  property alias page: page
  property alias content: content
  Item { id: page; anchors.fill: parent; Item { objectName: "deep" } }
  BottomSheetHost { id: host; anchors.fill: parent; toolbarHeight: 32 }
  Component {
    id: content
    Rectangle {
      property BottomSheetRoute sheet
      implicitHeight: 200
      color: "red"
      MouseArea { anchors.fill: parent; onClicked: parent.sheet.close("done") }
    }
  }
})");
    ASSERT_TRUE(root);
    host = root->property("host").value<BottomSheetHost*>();
    host->setScheduler(&frames);
    builder = root->property("content").value<QQmlComponent*>();
    ASSERT_TRUE(ui.show(root));
  }
  void TearDown() override { ui.clear(); }

  // Opens a sheet and runs two simulated seconds, enough for the opening spring to finish. Tests
  // that look at the motion itself call showStupidBottomSheet directly and advance the frames on
  // their own.
  BottomSheetRoute* show(const BottomSheetOptions& options = {}) {
    QQuickItem* deep = root->property("page").value<QQuickItem*>()->childItems().front();
    BottomSheetRoute* route = showStupidBottomSheet(deep, builder, options);
    frames.advanceFrames(2s);
    return route;
  }
  // Takes the last child of the host as the frame of the open sheet. It needs at least one child,
  // so call it only while a sheet is up.
  QQuickItem* frameOf() { return host->childItems().back(); }
  QQuickItem* sheet() { return frameOf()->property("sheet").value<QQuickItem*>(); }

  // Declared before the window so that it is destroyed after it: the host living in that window
  // was given this scheduler's address.
  FrameScheduler frames{FrameScheduler::Manual{}};
  testing::QmlWindow ui{QSize(360, 600)};
  QQuickItem* root = nullptr;
  BottomSheetHost* host = nullptr;
  QQmlComponent* builder = nullptr;
};

TEST_F(SheetsTest, OpensAtTheBottomAndClosesWithTheContentsResult) {
  BottomSheetRoute* route = show();
  ASSERT_TRUE(route);
  EXPECT_EQ(host->count(), 1);
  EXPECT_DOUBLE_EQ(route->position(), 1);
  EXPECT_DOUBLE_EQ(sheet()->height(), 200);
  EXPECT_DOUBLE_EQ(sheet()->y(), 400);
  // Barrier: the surface-container-low colour at 70 %.
  const QColor low = ThemeObject::of(&ui.engine)->colors().surfaceContainerLow;
  const auto barrier =
      frameOf()->findChild<QQuickItem*>("barrier")->property("color").value<QColor>();
  // rgb() leaves the alpha out, so the colour is compared exactly here and the opacity separately
  // with a tolerance.
  EXPECT_EQ(barrier.rgb(), low.rgb());
  EXPECT_NEAR(barrier.alphaF(), 0.7, 0.01);

  QSignalSpy finished(route, &BottomSheetRoute::finished);
  // The point lies inside the sheet, which covers y from 400 to 600, so the content's own mouse
  // area gets the click and closes with "done".
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(180, 500));
  // Closing is set at once, but the finished signal comes only after the exit motion, hence the
  // frames advanced before the count is read.
  EXPECT_TRUE(route->closing());
  frames.advanceFrames(2s);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.front().front().toString(), "done");
  // Deferred deletes wait for an event loop that this test does not run, so they are forced here;
  // the host's count is checked after that.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(host->count(), 0);
}

TEST_F(SheetsTest, MotionIsASpringOfHalfASecond) {
  QQuickItem* deep = root->property("page").value<QQuickItem*>()->childItems().front();
  BottomSheetRoute* route = showStupidBottomSheet(deep, builder);
  ASSERT_TRUE(route);
  frames.advanceFrames(100ms);
  const qreal early = route->position();
  // Wide limits at 100 ms: the sheet must have left the bottom and must not have jumped to its
  // end.
  EXPECT_GT(early, 0.1);
  EXPECT_LT(early, 0.9);
  frames.advanceFrames(400ms);
  EXPECT_GT(route->position(), 0.95);
  EXPECT_TRUE(route->isAnimating());  // settling to within 0.001 takes longer
  frames.advanceFrames(1500ms);
  EXPECT_FALSE(route->isAnimating());
  EXPECT_DOUBLE_EQ(route->position(), 1);
}

TEST_F(SheetsTest, BarrierTapsAndDragsCloseOnlyWhenAllowed) {
  // The last two fields are the expected outcomes. When the tap already closes the sheet, the
  // fling is not tried, so closedByFling has no effect on the "defaults" row.
  struct Case {
    const char* name;
    bool dismissible;
    bool draggable;
    bool closedByTap;
    bool closedByFling;
  };
  const Case cases[] = {
      {"defaults", true, true, true, true},
      {"barrier kept", false, true, false, true},
      {"fixed", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BottomSheetOptions options;
    options.barrierDismissible = c.dismissible;
    options.draggable = c.draggable;
    BottomSheetRoute* route = show(options);
    ASSERT_TRUE(route);
    // y = 100 is above the sheet's top at 400, so the click hits the barrier. Escape follows the
    // same permission as the barrier, and one expectation covers both.
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(180, 100));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    EXPECT_EQ(route->closing(), c.closedByTap);
    if (!route->closing()) {
      route->beginDrag();
      route->dragBy(30);
      // Just over the fling threshold after a pull of only 30 of 200 pixels, so it is the speed
      // and not the distance that closes the sheet.
      route->endDrag(BottomSheetRoute::kFlingVelocity + 1);
      EXPECT_EQ(route->closing(), c.closedByFling);
    }
    QSignalSpy finished(route, &BottomSheetRoute::finished);
    route->close(QVariant(1));  // its own controls always close it
    frames.advanceFrames(2s);
    // Exactly one signal even where the sheet was already closing and close was called a second
    // time.
    ASSERT_EQ(finished.count(), 1);
    // A sheet closed by the barrier or a drag has no result; the first close wins.
    EXPECT_EQ(finished.front().front().isValid(), !c.closedByTap && !c.closedByFling);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(SheetsTest, ReleasedDragsSettleAtSnapPointsOrClose) {
  // The sheet is 200 high, so a drag of 120 leaves 0.4 showing, nearest to 0.5. A drag of 60
  // leaves 0.7, also nearer 0.5, yet an upward fling sends it to 1. A drag of 160 leaves 0.2,
  // under half of 0.5, and closes.
  struct Case {
    const char* name;
    qreal drag;      // pixels down
    qreal velocity;  // pixels a second, down
    qreal settled;   // -1: closed
  };
  // Snap points at 0.5 and 1 of a 200-pixel sheet.
  const Case cases[] = {
      {"small pull springs back", 40, 0, 1},
      {"nearer the lower point", 120, 0, 0.5},
      {"nearer the lower point, flung up", 60, -800, 1},
      {"below half the lowest point", 160, 0, -1},
      {"fling down", 10, 800, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BottomSheetOptions options;
    // The first snap point is where the sheet opens, which is why the drag below starts from the
    // full height although 0.5 is also listed.
    options.snapPoints = {1.0, 0.5};
    BottomSheetRoute* route = show(options);
    ASSERT_TRUE(route);
    route->beginDrag();
    route->dragBy(c.drag);
    // During the drag the sheet follows pixel for pixel; snapping starts only at the release.
    EXPECT_NEAR(sheet()->y(), 400 + c.drag, 0.01);
    route->endDrag(c.velocity);
    frames.advanceFrames(2s);
    if (c.settled < 0) {
      // Read before the deferred deletes are flushed, while the finished route still exists.
      EXPECT_TRUE(route->isFinished());
    } else {
      EXPECT_DOUBLE_EQ(route->position(), c.settled);
      route->close();
      frames.advanceFrames(2s);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(SheetsTest, TallContentStopsUnderTheTitleStrip) {
  root->setHeight(150);
  BottomSheetRoute* route = show();
  ASSERT_TRUE(route);
  // 150 high, the title bar 32 and 8 more: 110 for the sheet.
  EXPECT_DOUBLE_EQ(sheet()->height(), 110);
  EXPECT_DOUBLE_EQ(sheet()->y(), 40);
  // Without a title bar only the gap of 8 remains. The new position holds without advancing a
  // frame, so the layout follows the property directly.
  host->setToolbarHeight(0);
  EXPECT_DOUBLE_EQ(sheet()->y(), 8);
}

TEST_F(SheetsTest, ContentThatGrowsWhileTheSheetRisesEndsFullyShown) {
  QQuickItem* deep = root->property("page").value<QQuickItem*>()->childItems().front();
  BottomSheetRoute* route = showStupidBottomSheet(deep, builder);
  ASSERT_TRUE(route);
  frames.advanceFrames(100ms);
  // Grows the loaded item from 200 to 300 in the middle of the rise. Position is a fraction of the
  // height, so the spring still ends at 1, now with the top at 600 - 300 = 300.
  frameOf()
      ->property("content")
      .value<QQuickItem*>()
      ->property("item")
      .value<QQuickItem*>()
      ->setImplicitHeight(300);
  frames.advanceFrames(2s);
  EXPECT_DOUBLE_EQ(route->position(), 1);
  EXPECT_DOUBLE_EQ(sheet()->y(), 300);
}

// Content taller than the window scrolls inside the sheet, down to its last control; at a lower
// snap point it scrolls inside the part that shows.
TEST_F(SheetsTest, TallContentScrollsToItsLastControl) {
  QQmlComponent tall(&ui.engine);
  tall.setData(R"(import QtQuick
import Meridale
Item {
  property BottomSheetRoute sheet
  implicitHeight: 900
  Rectangle {
    objectName: "last"
    y: 850; width: parent.width; height: 50
    MouseArea { anchors.fill: parent; onClicked: sheet.close("last") }
  }
})",
               QUrl("qrc:/qt/qml/Meridale/Tall.qml"));
  ASSERT_TRUE(tall.isReady()) << tall.errorString().toStdString();
  for (const qreal snap : {1.0, 0.5}) {
    SCOPED_TRACE(snap);
    BottomSheetOptions options;
    options.snapPoints = {snap, 1.0};
    QQuickItem* deep = root->property("page").value<QQuickItem*>()->childItems().front();
    BottomSheetRoute* route = showStupidBottomSheet(deep, &tall, options);
    ASSERT_TRUE(route);
    frames.advanceFrames(2s);
    // 600 high less the title bar's 32 and 8: 560, of which the snap point shows its part.
    EXPECT_DOUBLE_EQ(sheet()->height(), 560);
    auto* shown = frameOf()->findChild<QQuickItem*>("sheetScroller");
    ASSERT_TRUE(shown);
    // The sheet keeps its 560 at both snap points; only the scroller shrinks, to 280 at 0.5, so
    // that its lower edge stays on the window's edge at 600.
    EXPECT_DOUBLE_EQ(shown->height(), 560 * snap);
    EXPECT_DOUBLE_EQ(shown->mapToScene(QPointF(0, shown->height())).y(), 600);
    auto* last = frameOf()->findChild<QQuickItem*>("last");
    // Turns the wheel until the lower edge of the last rectangle, 50 below its top, reaches the
    // window's bottom. The limit of 40 turns keeps a view that does not scroll from looping
    // forever.
    for (int i = 0; i < 40 && last->mapToScene(QPointF(0, 50)).y() > 600; ++i) {
      QWheelEvent turn(QPointF(180, 590), QPointF(180, 590), QPoint(), QPoint(0, -120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      turn.setTimestamp(1000 + 100 * i);
      QCoreApplication::sendEvent(&ui.window, &turn);
      // The view moves by its own animation, which runs with the window's frames.
      QTest::qWait(50);
    }
    // The last turn may still be animating, so its end is awaited before the exact comparison,
    // which also shows that the content stops at its own end.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return last->mapToScene(QPointF(0, 50)).y() <= 600; }, 10000));
    const QPointF bottom = last->mapToScene(QPointF(0, 50));
    EXPECT_DOUBLE_EQ(bottom.y(), 600);
    QSignalSpy finished(route, &BottomSheetRoute::finished);
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, last->mapToScene(QPointF(20, 25)).toPoint());
    frames.advanceFrames(2s);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.front().front().toString(), "last");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A dropdown in a sheet opens its menu over the sheet, and its rows take clicks.
TEST_F(SheetsTest, ADropdownInASheetOpensOverItAndItsLastRowTakesAClick) {
  QQmlComponent withDropdown(&ui.engine);
  withDropdown.setData(R"(import QtQuick
import Meridale
Item {
  property BottomSheetRoute sheet
  property string picked: ""
  implicitHeight: 200
  CustomDropdownButton {
    objectName: "dropdown"
    x: 20; y: 120; width: 200; height: 40
    items: ["One", "Two", "Three", "Four", "Five", "Six"]
    value: "One"
    onChanged: (value) => picked = value
    Text { text: "Pick" }
  }
})",
                       QUrl("qrc:/qt/qml/Meridale/WithDropdown.qml"));
  ASSERT_TRUE(withDropdown.isReady()) << withDropdown.errorString().toStdString();
  QQuickItem* deep = root->property("page").value<QQuickItem*>()->childItems().front();
  ASSERT_TRUE(showStupidBottomSheet(deep, &withDropdown));
  frames.advanceFrames(2s);
  auto* dropdown = frameOf()->findChild<QQuickItem*>("dropdown");
  ASSERT_TRUE(dropdown);
  QTest::mouseClick(&ui.window, Qt::LeftButton, {},
                    dropdown->mapToScene(QPointF(100, 20)).toPoint());
  // The menu opens through the event loop rather than the manual frames, so its route property is
  // polled until it is set.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown->property("route").value<QQuickItem*>(); }))
      << "the menu did not open";
  QQuickItem* last = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto* list = dropdown->property("route").value<QQuickItem*>()->findChild<QQuickItem*>("rows");
    if (list != nullptr) {
      // Index 5 is "Six", the last of six rows. The list returns null until it has built that row,
      // so the call is repeated until the row exists and has a height.
      QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                                Q_ARG(int, 5));
    }
    return last != nullptr && last->height() > 0;
  }));
  QTest::qWait(400);  // opened
  const QRectF box = last->mapRectToScene(last->boundingRect());
  // The button spans y from 520 to 560, leaving 40 pixels under it, so the menu must place itself
  // so that even its last row stays inside the window.
  EXPECT_TRUE(QRectF(0, 0, 360, 600).contains(box)) << box.y() << "-" << box.bottom();
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, box.center().toPoint());
  QQuickItem* content = frameOf()->property("content").value<QQuickItem*>();
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return content->property("item").value<QObject*>()->property("picked").toString() == "Six";
  }));
}

// An item without a host above it gets a null route instead of a sheet, so callers have to check
// the result.
TEST(SheetsWithoutHostTest, ShowsNothing) {
  QQuickItem lone;
  QQmlEngine engine;
  QQmlComponent component(&engine);
  EXPECT_EQ(showStupidBottomSheet(&lone, &component), nullptr);
}

}  // namespace
}  // namespace meridale
