/*
 * Runs small QML scenes in a shown 400 by 300 window and checks a tag chip, a time-control bar and
 * a row backdrop through their properties, real clicks and grabbed pictures. Each test first loads
 * its scene, because the lookups read alias properties from the root item that loading stores.
 * Tests of moving parts push the animations on by hand with the stepped clock, so the expected
 * values follow from the sum of the steps so far and not from the machine's speed.
 */
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include <core/location/timezone_model.h>
#include <views/time_controls.h>

#include "qml_testing/qml_window.h"
#include "step_animations.h"

namespace meridale {
namespace {

class HomeViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.window.resize(400, 300);
    ui.window.show();
    // A fatal failure here makes GoogleTest skip the test body, so no scene is loaded into a
    // window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
  }
  void TearDown() override { ui.clear(); }

  // The visual parent puts the item into the window's scene; without it nothing would be drawn or
  // receive a click.
  QQuickItem* load(const QByteArray& body) {
    root = ui.create(body);
    if (root) root->setParentItem(ui.window.contentItem());
    return root;
  }
  // The name is that of an alias property on the root, not an id or objectName; an unknown name
  // gives null.
  QQuickItem* child(const char* name) { return root->property(name).value<QQuickItem*>(); }
  // An unknown property reads as 0, the same as a real zero.
  double value(QQuickItem* item, const char* property) {
    return item->property(property).toDouble();
  }
  // Takes scene coordinates, so callers map an item's own point first. Events queued by the click
  // are handled before returning, and the checks can follow at once.
  void click(QPointF at) {
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, at.toPoint());
    QCoreApplication::processEvents();
  }

  // Declared before the window, so it is constructed first and destroyed last.
  StepAnimations animations;
  testing::QmlWindow ui;
  QQuickItem* root = nullptr;
};

TEST_F(HomeViewsTest, TagChipSpinsHopsAndSettles) {
  load(R"(Item {
    width: 400; height: 300
    property alias chip: chip
    property int taps: 0
    TagChip { id: chip; x: 10; y: 10; tag: "Work"; tapAction: function() { taps++ } }
    // Keeps the stepped clock running between the chip's runs: restarted after a full stop,
    // Qt's timer takes the whole time since its last tick as the first step.
    Item { NumberAnimation on z { from: 0; to: 1; duration: 1000; loops: Animation.Infinite } }
  })");
  QQuickItem* chip = child("chip");
  EXPECT_DOUBLE_EQ(value(chip, "iconScale"), 1.0);  // never changed: normal size and place
  chip->setProperty("selected", true);
  animations.step(304);
  EXPECT_NEAR(value(chip, "iconAngle"), 360, 0.5);
  EXPECT_NEAR(value(chip, "iconScale"), 1.2, 0.01);
  EXPECT_NEAR(value(chip, "iconShift"), -10, 0.1);
  // The selected chip comes to rest at 0.96, not at the 1.0 of a chip that was never changed.
  animations.step(500);
  EXPECT_NEAR(value(chip, "iconScale"), 0.96, 0.001);
  EXPECT_NEAR(value(chip, "iconShift"), 0, 0.001);

  // Deselecting turns the other way; a change mid-run starts again from the normal size.
  chip->setProperty("selected", false);
  animations.step(96);
  EXPECT_LT(value(chip, "iconAngle"), -180);
  EXPECT_GT(value(chip, "iconScale"), 1.15);
  chip->setProperty("compact", true);
  chip->setProperty("selected", true);
  // One short step after the second change the scale is below 1.1, though it was above 1.15 just
  // before, and the angle is positive again: the run started over instead of carrying on.
  animations.step(16);
  EXPECT_LT(value(chip, "iconScale"), 1.1);
  EXPECT_GT(value(chip, "iconAngle"), 0);
  // 16 + 288 = 304, the same point of the run as in the first check, where the shift was -10; the
  // compact chip hops half as far.
  animations.step(288);
  EXPECT_NEAR(value(chip, "iconShift"), -5, 0.1);

  click(chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)));
  EXPECT_EQ(root->property("taps").toInt(), 1);
}

TEST_F(HomeViewsTest, InertChipAndTrailingBadge) {
  load(R"(Item {
    width: 400; height: 300
    property alias plain: plain
    property alias badged: badged
    TagChip { id: plain; tag: "Work" }
    TagChip { id: badged; y: 50; tag: "Work"; trailing: Component { Item { width: 20; height: 10 } } }
  })");
  QQuickItem* plain = child("plain");
  // This chip was given no tapAction, unlike the one in the test above, so its well must stay
  // inactive.
  EXPECT_FALSE(plain->property("well").value<QObject*>()->property("active").toBool());
  // Both chips carry the same tag, so the text width cancels out: 20 for the badge and 4 more from
  // the chip.
  EXPECT_DOUBLE_EQ(child("badged")->implicitWidth(), plain->implicitWidth() + 24);
}

TEST_F(HomeViewsTest, TimeControlBarSlidesWithTheCustomTime) {
  load(R"(Item {
    width: 400; height: 300
    property alias bar: bar
    property int below: 0
    MouseArea { anchors.fill: parent; onClicked: below++ }
    TimeControlOverlay { id: bar; y: 252; width: parent.width; height: 48 }
  })");
  // The store of the screen: owned by an item above the bar.
  auto* store = new TimeControlsStore({TimezoneModel("UTC").location(), {}, {}}, root);
  QQuickItem* bar = child("bar");
  QMetaObject::invokeMethod(bar, [bar] { bar->setParentItem(bar->parentItem()); });
  bar->setProperty("found", QVariant::fromValue(store));
  animations.step(16);
  // The bar is 48 high, so an offset of 56 moves it by its whole height and 8 more.
  EXPECT_DOUBLE_EQ(value(bar, "offset"), 56);
  click(QPointF(350, 276));  // where Reset would be: the press reaches the page below
  EXPECT_EQ(root->property("below").toInt(), 1);

  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = "tokyo";
  fields.userLocation = std::make_shared<const TimezoneModel>("Asia/Tokyo");
  store->setCustomDateTime(TimezoneModel("Asia/Tokyo").location()->at(TimePoint{}),
                           Entity(privacy, fields));
  // Half of the 352 run. An even movement would stand at 28 here, half of 56, so a value under 10
  // shows the easing.
  animations.step(176);
  EXPECT_GT(value(bar, "offset"), 0);
  EXPECT_LT(value(bar, "offset"), 10);  // ease-out: most of the way at half time
  animations.step(176);
  EXPECT_DOUBLE_EQ(value(bar, "offset"), 0);

  auto* reset = bar->property("resetButton").value<QQuickItem*>();
  click(reset->mapToScene(QPointF(reset->width() / 2, reset->height() / 2)));
  EXPECT_FALSE(store->isCustom());
  // Still 1 from the earlier click: now that the bar is in place, it takes the press and the page
  // below gets none.
  EXPECT_EQ(root->property("below").toInt(), 1);
  animations.step(352);
  EXPECT_DOUBLE_EQ(value(bar, "offset"), 56);
}

TEST_F(HomeViewsTest, ARowsBackdropShowsNothingWhileTheMomentMoves) {
  load(R"(Item {
    width: 400; height: 300
    property alias backdrop: backdrop
    Rectangle {
      anchors.fill: parent
      gradient: Gradient {
        GradientStop { position: 0; color: "#1d2b45" }
        GradientStop { position: 1; color: "#f3c86a" }
      }
    }
    Rectangle { x: 60; y: 50; width: 120; height: 80; radius: 16; color: "#80ffffff" }
    RowBackdrop { id: backdrop; x: 20; y: 30; width: 300; height: 140 }
  })");
  QQuickItem* backdrop = child("backdrop");
  // The reference picture is grabbed with the backdrop hidden. The gradient and the translucent
  // card behind it vary from place to place, so a tint or a shifted copy would change pixels.
  backdrop->setVisible(false);
  const QImage without = ui.window.grabWindow();
  backdrop->setVisible(true);
  // The picture is grabbed right after the moment changes, with no clock step between, and must
  // equal the reference exactly.
  for (const double moment : {0.0, 6.25, 6.5, 23.75}) {
    backdrop->setProperty("moment", moment);
    EXPECT_EQ(ui.window.grabWindow(), without) << moment;
  }
}

}  // namespace
}  // namespace meridale
