/*
 * Exercises the pop-over in a real QML window, from opening through moving and closing to removal.
 * Two clocks are stepped by hand: the frame scheduler runs positionings and the close delay, and
 * the step animations move the slide and the fade. A test loads a page, opens the overlay, which
 * positions it unseen, and runs one more frame to start it sliding in. Clicks go through the
 * window, so hit testing takes part as well.
 */
#include <gtest/gtest.h>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

#include <chrono>

#include "../../tests/step_animations.h"
#include "popovers/anchored_overlay_controller.h"
#include "popovers/anchored_overlay_entry.h"
#include "popovers/overlay_layer.h"
#include "qml_testing/qml_window.h"

namespace meridale {
namespace {

using std::chrono::milliseconds;

class PopoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any page loads, so that controllers created from QML run on the manual frames.
    AnchoredOverlayController::setDefaultScheduler(&frames);
    ui.window.resize(800, 600);
    ui.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
  }
  void TearDown() override {
    // The page goes first, while its controllers can still use the scheduler.
    ui.clear();
    AnchoredOverlayController::setDefaultScheduler(nullptr);
  }
  // A page with an anchor at (390, 100), 20 × 20, and the overlay layer over it; the pop-over
  // holds four rows, 200 × 25 each.
  void load(const QByteArray& options) {
    // The options are spliced into the AnchoredOverlay's body, so they must be valid property
    // bindings, separated by semicolons when there are several.
    root = ui.create(R"(Item {
    anchors.fill: parent
    property alias overlay: overlay
    property alias overlayLayer: layer
    AnchoredOverlay {
        id: overlay
        x: 390; y: 100; width: 20; height: 20
        anchor: Component { Rectangle { color: "blue" } }
        content: Component { Column {
            width: 200
            Repeater {
                model: 4
                Rectangle { objectName: "row"; width: 200; height: 25; color: "green" }
            }
        } }
        )" + options +
                     R"(
    }
    OverlayLayer { id: layer; anchors.fill: parent }
})");
    ASSERT_NE(root, nullptr);
    // The page fills its parent, so it has no size until it is put into the window.
    root->setParentItem(ui.window.contentItem());
    overlay = root->property("overlay").value<QQuickItem*>();
    layer = root->property("overlayLayer").value<OverlayLayer*>();
    // Either the overlay's own controller or the one given through the options.
    controller = overlay->property("effectiveController").value<AnchoredOverlayController*>();
    ASSERT_NE(controller, nullptr);
  }
  QQuickItem* popover() const {
    auto* entry = overlay->property("popover").value<QQuickItem*>();
    return entry ? entry->findChild<QQuickItem*>("popover") : nullptr;
  }
  // Leaves the box positioned but transparent. The slide and fade need another runFrame, which
  // tests call themselves when they want it.
  void open() {
    QMetaObject::invokeMethod(overlay, "open");
    QCoreApplication::processEvents();
    frames.runFrame();  // positions
  }

  StepAnimations animations;
  // Declared before the window, so it is destroyed after it and outlives the items that use it.
  FrameScheduler frames{FrameScheduler::Manual{}};
  testing::QmlWindow ui;
  QQuickItem* root = nullptr;
  QQuickItem* overlay = nullptr;
  OverlayLayer* layer = nullptr;
  AnchoredOverlayController* controller = nullptr;
};

TEST_F(PopoverTest, OpensUnseenUnderItsAnchorThenSlidesAwayWhileFadingIn) {
  load("");
  open();
  ASSERT_EQ(layer->count(), 1);
  QQuickItem* box = popover();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->position(), QPointF(300, 120));
  EXPECT_EQ(box->opacity(), 0);
  EXPECT_EQ(box->width(), 200);
  frames.runFrame();  // the frame after: slide and fade
  // Stops partway, where both position and opacity must lie strictly between their ends.
  animations.step(48);
  EXPECT_GT(box->y(), 120);
  EXPECT_LT(box->y(), 127);
  EXPECT_GT(box->opacity(), 0);
  EXPECT_LT(box->opacity(), 1);
  animations.step(400);
  EXPECT_EQ(box->position(), QPointF(300, 127));
  EXPECT_EQ(box->opacity(), 1);
}

TEST_F(PopoverTest, MovesOverTimeWhenTheWindowResizesAndPositionsOncePerFrame) {
  load("");
  open();
  frames.runFrame();
  animations.step(400);
  auto* entry = overlay->property("popover").value<AnchoredOverlayEntry*>();
  ASSERT_NE(entry, nullptr);
  QQuickItem* box = popover();

  // The anchor moves down with the page; the window's new size asks for a positioning.
  overlay->setY(300);
  ui.window.resize(700, 600);
  QCoreApplication::processEvents();
  // Counted after the resize has been handled, so only what the next frame does is measured.
  const int before = entry->positionings();
  entry->requestReposition();
  entry->requestReposition();
  frames.runFrame();
  // Several requests before a frame merge into one positioning.
  EXPECT_EQ(entry->positionings(), before + 1);
  // It glides from where it was rather than jumping there.
  EXPECT_EQ(box->y(), 127);
  EXPECT_TRUE(entry->property("animate").toBool());
  animations.step(400);
  // The anchor's bottom is now 300 + 20, and the shift adds 7.
  EXPECT_EQ(box->y(), 327);
}

TEST_F(PopoverTest, AClickOutsideClosesItAndTheEntryGoesAfterTheCloseDuration) {
  load("");
  open();
  frames.runFrame();
  animations.step(400);
  // A click on the pop-over itself keeps it open.
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(400, 170));
  EXPECT_FALSE(controller->isClosing());
  // The settled box covers x 300 to 500 and y 127 to 227, so the earlier click hit it and this one
  // misses.
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(50, 500));
  EXPECT_TRUE(controller->isClosing());
  animations.step(100);
  EXPECT_EQ(popover()->opacity(), 0);
  // The fade has run on the animation clock, but the entry stays in the layer until the
  // scheduler's 100 ms have passed too.
  frames.advance(milliseconds(100));
  QCoreApplication::processEvents();
  EXPECT_EQ(layer->count(), 0);
}

TEST_F(PopoverTest, RemovalTakesThePopoverAwayAndDisposesOnlyItsOwnController) {
  load("");
  open();
  EXPECT_EQ(layer->count(), 1);
  // Guarded, because deleting the overlay may delete this controller as well.
  QPointer<AnchoredOverlayController> own = controller;
  delete overlay;
  QCoreApplication::processEvents();
  EXPECT_EQ(layer->count(), 0);
  // Its own controller is disposed with it (and goes with it).
  EXPECT_TRUE(own.isNull() || own->isDisposed());

  AnchoredOverlayController given;
  // The name must exist in the context before the page that binds to it is loaded.
  ui.engine.rootContext()->setContextProperty("givenController", &given);
  delete root;
  load("controller: givenController");
  EXPECT_EQ(controller, &given);
  open();
  EXPECT_EQ(layer->count(), 1);
  delete overlay;
  EXPECT_EQ(layer->count(), 0);
  // A controller handed in belongs to the caller and must stay usable after the overlay is gone.
  EXPECT_FALSE(given.isDisposed());
}

TEST_F(PopoverTest, ASignSizedPopoverIsWiderThanItsPlacementByItsInsets) {
  load("desiredOverlayWidth: 300; insets: 16; closeOnOutsideTap: false");
  open();
  QQuickItem* box = popover();
  // The insets come on top of the desired width: 300 + 16 + 16 = 332. Placement still works with
  // 300, which starts at 400 - 150 = 250.
  EXPECT_EQ(box->width(), 332);
  EXPECT_EQ(controller->overlaySize()->width(), 300);
  // No top margin faces the anchor below it; the arrow sits 16 in from the placed rectangle.
  EXPECT_EQ(box->height(), 100 + 16);
  EXPECT_DOUBLE_EQ(*controller->anchorOffset(), 400 - 250 - 5.5 - 16);
  frames.runFrame();
  animations.step(400);
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(50, 500));
  EXPECT_FALSE(controller->isClosing());
}

TEST_F(PopoverTest, ThePaintedBoxAndItsRowsStayInsideTheWindowAtEveryEdgeAndCorner) {
  struct Anchor {
    qreal x, y;  // negative: against the right or bottom edge
  };
  // Eight spots round the border. With windows 700 high, 340 is the vertical middle of a 20 high
  // anchor; 170 is the horizontal middle in the 360 wide window.
  const Anchor anchors[] = {{0, 0},   {-1, 0},   {0, -1},  {-1, -1},
                            {170, 0}, {170, -1}, {0, 340}, {-1, 340}};
  // The bare pop-over is 200 wide. The second is 332 with its insets, which leaves just 28 spare
  // in the narrow window.
  const QByteArray kinds[] = {"", "desiredOverlayWidth: 300; insets: 16"};
  for (const QSize size : {QSize(360, 700), QSize(800, 700)}) {
    ui.window.resize(size);
    QCoreApplication::processEvents();
    for (const QByteArray& kind : kinds) {
      for (const Anchor& a : anchors) {
        // A negative value puts the 20 wide anchor flush with the far edge, for example at 340 in
        // a width of 360.
        const qreal x = a.x < 0 ? size.width() - 20 : a.x;
        const qreal y = a.y < 0 ? size.height() - 20 : a.y;
        SCOPED_TRACE(QStringLiteral("anchor at %1,%2 in %3 x %4, %5")
                         .arg(x)
                         .arg(y)
                         .arg(size.width())
                         .arg(size.height())
                         .arg(QString::fromUtf8(kind))
                         .toStdString());
        load(kind);
        overlay->setPosition(QPointF(x, y));
        open();
        // The slide has to finish first, since the shift away from the anchor could itself carry
        // the box over an edge.
        frames.runFrame();
        animations.step(400);
        QQuickItem* entry = overlay->property("popover").value<QQuickItem*>();
        ASSERT_NE(entry, nullptr);
        auto* container = entry->property("container").value<QQuickItem*>();
        // The painter's parent is the item measured, so insets count as part of the painted box.
        QQuickItem* box = container->property("painter").value<QQuickItem*>()->parentItem();
        const QRectF painted = box->mapRectToScene(box->boundingRect());
        EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(painted))
            << painted.x() << "," << painted.y() << " " << painted.width() << " x "
            << painted.height();
        // Every row lies in the painted box, where a click reaches it.
        int rows = 0;
        for (QQuickItem* row : testing::descendants(entry)) {
          if (row->objectName() != QLatin1String("row")) continue;
          ++rows;
          const QRectF rowBox = row->mapRectToScene(row->boundingRect());
          EXPECT_TRUE(painted.contains(rowBox)) << "row " << rows << " at " << rowBox.y();
        }
        // Without this count the row checks would pass even if no row were found.
        EXPECT_EQ(rows, 4);
        // Removes the page so that the next round starts with a fresh overlay and controller.
        ui.clear();
        QCoreApplication::processEvents();
      }
    }
  }
}

}  // namespace
}  // namespace meridale
