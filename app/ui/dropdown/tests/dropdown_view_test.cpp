#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include "../../tests/step_animations.h"
#include "dropdown/custom_dropdown_core.h"
#include "dropdown/dropdown_layout.h"
#include "popovers/overlay_layer.h"
#include "qml_testing/qml_window.h"
#include "themes/theme_object.h"

namespace meridale {
namespace {

class DropdownViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.window.resize(800, 700);
    ui.window.setColor(QColor(0x80, 0x80, 0x80));
    ui.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
    root = ui.create(R"(Item {
    anchors.fill: parent
    property alias dropdown: dropdown
    property alias overlayLayer: layer
    property var reports: []
    CustomDropdownButton {
        id: dropdown
        x: 20; y: 20; width: 200; height: 40
        items: { const rows = []; for (let i = 0; i < 100; ++i) rows.push("Row " + i); return rows }
        value: "Row 3"
        selectedItemColor: "#ff0000"
        selectedItemTextColor: "#00ff00"
        onChanged: (value) => reports = reports.concat(["changed " + value])
        onMenuToggled: (open) => reports = reports.concat(["toggled " + open])
        Text { text: "Pick a row" }
    }
    OverlayLayer { id: layer; anchors.fill: parent }
})");
    ASSERT_NE(root, nullptr);
    root->setParentItem(ui.window.contentItem());
    dropdown = root->property("dropdown").value<QQuickItem*>();
    layer = root->property("overlayLayer").value<OverlayLayer*>();
    core = dropdown->property("core").value<CustomDropdownCore*>();
  }
  void TearDown() override { ui.clear(); }
  QStringList reports() const { return root->property("reports").toStringList(); }
  QQuickItem* route() const { return dropdown->property("route").value<QQuickItem*>(); }
  QQuickItem* routePart(const char* name) const { return route()->findChild<QQuickItem*>(name); }
  QQuickItem* list() const { return routePart("rows"); }
  QQuickItem* rowAt(int index) const {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                              Q_ARG(int, index));
    return item;
  }
  void openWithKeyboard() {
    dropdown->findChild<QQuickItem*>("dropdownWell")->forceActiveFocus();
    QTest::keyClick(&ui.window, Qt::Key_Return);
    animations.step(400);
  }
  void setPhase(bool opening, qreal progress) {
    route()->setProperty("opening", opening);
    route()->setProperty("progress", progress);
  }

  StepAnimations animations;
  testing::QmlWindow ui;
  QQuickItem* root = nullptr;
  QQuickItem* dropdown = nullptr;
  OverlayLayer* layer = nullptr;
  CustomDropdownCore* core = nullptr;
};

TEST_F(DropdownViewTest, EnterOpensItAndTheSelectedRowTakesFocusInItsColours) {
  openWithKeyboard();
  ASSERT_NE(route(), nullptr);
  EXPECT_EQ(layer->count(), 1);
  EXPECT_EQ(reports(), QStringList{"toggled true"});
  QQuickItem* selected = rowAt(3);
  ASSERT_NE(selected, nullptr);
  EXPECT_TRUE(selected->hasActiveFocus());
  // The menu sits 4 under the button, 360 high (4 + 100 rows + 4 would not fit).
  QQuickItem* menu = routePart("menu");
  EXPECT_EQ(menu->position(), QPointF(20, 64));
  EXPECT_EQ(menu->height(), 360);
  const QImage shot = ui.window.grabWindow();
  const QPointF inRow = selected->mapToScene(QPointF(selected->width() - 4, 18));
  EXPECT_EQ(shot.pixel(inRow.toPoint()), qRgb(255, 0, 0));
  // Down moves the focus to the next row.
  QTest::keyClick(&ui.window, Qt::Key_Down);
  EXPECT_TRUE(rowAt(4)->hasActiveFocus());
}

TEST_F(DropdownViewTest, TheMenuOpensScrolledToTheSelectedRow) {
  // The menu is 360 high: the search field, then the list with 4 of padding above and below
  // 100 rows of 36. Its first scroll centres the selected row in the menu's 360 as far as the
  // rows' 3608 allow.
  struct Case {
    const char* value;
    bool keyboard;
    int row;
    qreal top;  // of the selected row, in the list
  };
  const Case cases[] = {
      {"Row 3", false, 3, 4 + 3 * 36},        // near the top: not scrolled
      {"Row 50", false, 50, (360 - 36) / 2},  // 4 + 50 * 36 - (4 + 50 * 36 - 180 + 18)
      {"Row 50", true, 50, (360 - 36) / 2},
      {"Row 98", false, 98, 4 + 98 * 36 - (3608 - 360)},  // near the end: as far as it goes
      {"Row 7000", false, 0, 4},                          // not in the list: the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.keyboard ? " by keyboard" : ""));
    dropdown->setProperty("value", QString::fromUtf8(c.value));
    if (c.keyboard) {
      openWithKeyboard();
    } else {
      QMetaObject::invokeMethod(dropdown, "open");
      animations.step(400);
    }
    ASSERT_NE(route(), nullptr);
    QQuickItem* row = rowAt(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->mapToItem(list(), QPointF(0, 0)).y(), c.top);
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(700, 650));
    animations.step(400);
    ASSERT_EQ(layer->count(), 0);
  }
}

TEST_F(DropdownViewTest, APickReportsClosingThenTheValueAndTheBarrierOnlyCloses) {
  openWithKeyboard();
  QQuickItem* row = rowAt(5);
  ASSERT_NE(row, nullptr);
  const QPoint at = row->mapToScene(QPointF(40, 18)).toPoint();
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, at);
  animations.step(400);
  EXPECT_EQ(reports(), (QStringList{"toggled true", "toggled false", "changed Row 5"}));
  EXPECT_EQ(layer->count(), 0);

  root->setProperty("reports", QStringList{});
  QMetaObject::invokeMethod(dropdown, "open");
  animations.step(400);
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(700, 650));
  animations.step(400);
  EXPECT_EQ(reports(), (QStringList{"toggled true", "toggled false"}));
  EXPECT_EQ(layer->count(), 0);
}

TEST_F(DropdownViewTest, RemovalWhileOpenClosesTheMenuAndReportsOnlyTheClosing) {
  QMetaObject::invokeMethod(dropdown, "open");
  animations.step(100);
  delete dropdown;
  QCoreApplication::processEvents();
  EXPECT_EQ(reports(), (QStringList{"toggled true", "toggled false"}));
  EXPECT_EQ(layer->count(), 0);
}

TEST_F(DropdownViewTest, TheBackgroundGrowsFromOneRowAndTheClosedMenuHasFadedByAQuarter) {
  QMetaObject::invokeMethod(dropdown, "open");
  animations.step(400);
  QQuickItem* menu = routePart("menu");
  const QColor surface = ThemeObject::of(&ui.engine)->colors().surface;
  const qreal right = menu->x() + menu->width() - 3;

  QImage shot = ui.window.grabWindow();
  EXPECT_EQ(QColor(shot.pixel(right, menu->y() + 200)), surface);
  // Elevation-2 shadows under the bottom edge, darker than the window.
  EXPECT_LT(qRed(shot.pixel(right - 20, menu->y() + menu->height() + 1)), 0x80);

  setPhase(true, 0.25);  // faded in, not grown yet
  shot = ui.window.grabWindow();
  EXPECT_EQ(QColor(shot.pixel(right, menu->y() + 30)), surface);
  const QRgb below = shot.pixel(right, menu->y() + 120);
  EXPECT_NEAR(qRed(below), 0x80, 1);

  setPhase(false, 0.75);
  EXPECT_EQ(menu->opacity(), 0);
  EXPECT_EQ(routePart("background")->property("resize").toReal(), 1);
}

TEST_F(DropdownViewTest, AFilteredRowFadesOnItsOwnInterval) {
  QMetaObject::invokeMethod(dropdown, "open");
  animations.step(400);
  core->searchController()->setText("Row 57");
  QCoreApplication::processEvents();
  EXPECT_EQ(list()->property("count").toInt(), 1);
  const auto [start, end] = rowFadeInterval(57, 100);
  setPhase(true, (start + end) / 2);
  QQuickItem* row = rowAt(0);
  ASSERT_NE(row, nullptr);
  EXPECT_NEAR(row->opacity(), 0.5, 1e-6);
  setPhase(true, rowFadeInterval(0, 100).second);
  EXPECT_EQ(row->opacity(), 0);
}

}  // namespace
}  // namespace meridale
