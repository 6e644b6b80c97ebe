/*
 * Drives the QML dropdown in a shown window with keys and mouse, then checks what is focused,
 * painted, placed and reported. The first fixture builds a control with 100 rows beside an overlay
 * layer and reaches the open menu through the control's route; the second builds a fresh control
 * for each placement. Animations are stepped by the tests, so a menu is stepped after opening or
 * closing before its state is read. Where a colour may still be changing, the test polls until it
 * settles.
 */
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include <cstdlib>

#include "../../tests/step_animations.h"
#include "dropdown/custom_dropdown_core.h"
#include "dropdown/dropdown_layout.h"
#include "popovers/overlay_layer.h"
#include "qml_testing/qml_window.h"
#include "themes/theme_object.h"

namespace meridale {
namespace {

// The control covers 20 to 220 across and 20 to 60 down, so its menu opens below with plenty of
// the 800 x 700 window left free. Tests use the point (700, 650) as a place outside both.
class DropdownViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.window.resize(800, 700);
    ui.window.setColor(QColor(0x80, 0x80, 0x80));
    ui.window.show();
    // Key and mouse events and grabbed frames need a window that is really on screen, so the
    // set-up stops here if it is not.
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
  // Null while no menu is open, so a test asserts it before using routePart(), list() or rowAt(),
  // which go through it.
  QQuickItem* route() const { return dropdown->property("route").value<QQuickItem*>(); }
  QQuickItem* routePart(const char* name) const { return route()->findChild<QQuickItem*>(name); }
  QQuickItem* list() const { return routePart("rows"); }
  // The index is a position in the list as filtered, not the row's number among all items. The
  // view gives null for a row it has not created, such as one scrolled far away.
  QQuickItem* rowAt(int index) const {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                              Q_ARG(int, index));
    return item;
  }
  // Return acts on the item with the focus, so the control's well must take it first. The step
  // then carries the opening through.
  void openWithKeyboard() {
    dropdown->findChild<QQuickItem*>("dropdownWell")->forceActiveFocus();
    QTest::keyClick(&ui.window, Qt::Key_Return);
    animations.step(400);
  }
  // What `value` gives once it equals `expected` (within 1 a channel), or after five seconds.
  template <typename F>
  static QColor settled(F value, const QColor& expected) {
    auto near = [&] {
      const QColor v = value();
      return std::abs(v.red() - expected.red()) <= 1 &&
             std::abs(v.green() - expected.green()) <= 1 &&
             std::abs(v.blue() - expected.blue()) <= 1 && v.alpha() == expected.alpha();
    };
    return QTest::qWaitFor(near, 5000) ? expected : value();
  }
  static QColor fillOf(QQuickItem* well) { return well->property("fill").value<QColor>(); }
  QColor hoverColor() { return ThemeObject::of(&ui.engine)->current().touchFeedback.hoverColor; }
  QColor splashColor() { return ThemeObject::of(&ui.engine)->current().touchFeedback.splashColor; }
  // The theme's focus colour: 12 % of its ink.
  int ink() { return ThemeObject::of(&ui.engine)->current().isDark() ? 255 : 0; }
  QColor focusColor() { return QColor(ink(), ink(), ink(), 0x1F); }
  // Sets the route to a chosen point of its animation. Call it once the opening has been stepped
  // through, so that the values written here are the ones drawn.
  void setPhase(bool opening, qreal progress) {
    route()->setProperty("opening", opening);
    route()->setProperty("progress", progress);
  }

  // Declared before the window, so it is built first and destroyed after the window is gone.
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
  // The button ends at 60 and the menu starts 4 below it, with the left edges in line at 20.
  EXPECT_EQ(menu->position(), QPointF(20, 64));
  EXPECT_EQ(menu->height(), 360);
  // Its own red, tinted by the theme's focus colour (painted at 25 % over a base).
  const QPoint inRow = selected->mapToScene(QPointF(selected->width() - 4, 18)).toPoint();
  // With a black ink the tint is 0 and the red becomes (191, 0, 0); with a white ink it is 63,
  // which gives (254, 63, 63).
  const int tint = ink() / 4;
  const QColor focusedRed(255 - 64 + tint, tint, tint);
  EXPECT_EQ(settled([&] { return QColor(ui.window.grabWindow().pixel(inRow)); }, focusedRed),
            focusedRed);
  // Down moves the focus to the next row, which shows it; the selected row goes back to red.
  QTest::keyClick(&ui.window, Qt::Key_Down);
  EXPECT_TRUE(rowAt(4)->hasActiveFocus());
  EXPECT_EQ(settled([&] { return fillOf(rowAt(4)); }, focusColor()), focusColor());
  EXPECT_EQ(settled([&] { return fillOf(selected); }, QColor(255, 0, 0)), QColor(255, 0, 0));
  EXPECT_EQ(settled([&] { return QColor(ui.window.grabWindow().pixel(inRow)); }, QColor(255, 0, 0)),
            QColor(255, 0, 0));
}

TEST_F(DropdownViewTest, RowsAndTheClosedControlShowHoverPressAndFocusInTheThemesColours) {
  QQuickItem* well = dropdown->findChild<QQuickItem*>("dropdownWell");
  // The middle of the 200 x 40 control.
  const QPoint onControl = dropdown->mapToScene(QPointF(100, 20)).toPoint();
  QTest::mouseMove(&ui.window, onControl);
  EXPECT_EQ(settled([&] { return fillOf(well); }, hoverColor()), hoverColor());
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, onControl);
  EXPECT_EQ(settled([&] { return fillOf(well); }, splashColor()), splashColor());
  // The release completes the click, and that opens the menu.
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, onControl);
  animations.step(400);
  ASSERT_NE(route(), nullptr);
  ui.window.grabWindow();  // a drawn frame lays the menu out

  QQuickItem* row = rowAt(6);
  ASSERT_NE(row, nullptr);
  const QPoint onRow = row->mapToScene(QPointF(40, 18)).toPoint();
  QTest::mouseMove(&ui.window, onRow);
  EXPECT_EQ(settled([&] { return fillOf(row); }, hoverColor()), hoverColor());
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, onRow);
  EXPECT_EQ(settled([&] { return fillOf(row); }, splashColor()), splashColor());
  // Leaving the row before the release gives up the press: the row loses its colour and the menu
  // stays open for the Escape below.
  QTest::mouseMove(&ui.window, QPoint(700, 650));
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, QPoint(700, 650));
  EXPECT_EQ(settled([&] { return fillOf(row); }, QColor(Qt::transparent)), QColor(Qt::transparent));

  // Escape closes the menu and gives the focus back to the control, which shows it.
  QTest::keyClick(&ui.window, Qt::Key_Escape);
  animations.step(400);
  ASSERT_EQ(layer->count(), 0);
  // The focus must return to the well, or the next key press would not reach the control.
  EXPECT_TRUE(well->hasActiveFocus());
  EXPECT_EQ(settled([&] { return fillOf(well); }, focusColor()), focusColor());
}

TEST_F(DropdownViewTest, TheMenuOpensScrolledToTheSelectedRow) {
  // The menu is 360 high: the search field (40), then the list with 4 of padding above and
  // below 100 rows of 36. Its first scroll centres the selected row in the 320 the list shows,
  // as far as the rows' 3608 allow.
  struct Case {
    const char* value;
    bool keyboard;
    int row;
    qreal top;  // of the selected row, in the list
  };
  const Case cases[] = {
      {"Row 3", false, 3, 4 + 3 * 36},        // near the top: not scrolled
      {"Row 50", false, 50, (320 - 36) / 2},  // 4 + 50 * 36 - (4 + 50 * 36 - 160 + 18)
      {"Row 50", true, 50, (320 - 36) / 2},
      {"Row 98", false, 98, 4 + 98 * 36 - (3608 - 320)},  // near the end: as far as it goes
      {"Row 7000", false, 0, 4},                          // not in the list: the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.keyboard ? " by keyboard" : ""));
    // Changed while the menu is closed, so the next opening works out its scroll offset from the
    // new selection.
    dropdown->setProperty("value", QString::fromUtf8(c.value));
    if (c.keyboard) {
      openWithKeyboard();
    } else {
      // Opens without a key press, to show that the scroll position does not depend on how the
      // menu was opened.
      QMetaObject::invokeMethod(dropdown, "open");
      animations.step(400);
    }
    ASSERT_NE(route(), nullptr);
    QQuickItem* row = rowAt(c.row);
    ASSERT_NE(row, nullptr);
    // Measured from the top of the visible list, so the scroll offset is already taken off. Row 50
    // begins at 1804 and the offset is 1804 - 160 + 18 = 1662, which leaves 142; row 98 begins at
    // 3532, less the largest offset of 3288, which leaves 244.
    EXPECT_EQ(row->mapToItem(list(), QPointF(0, 0)).y(), c.top);
    // A click outside the menu closes it, so each case starts from a closed dropdown.
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(700, 650));
    animations.step(400);
    ASSERT_EQ(layer->count(), 0);
  }
}

TEST_F(DropdownViewTest, APickReportsClosingThenTheValueAndTheBarrierOnlyCloses) {
  openWithKeyboard();
  QQuickItem* row = rowAt(5);
  ASSERT_NE(row, nullptr);
  // Row 5 starts at 4 + 5 * 36 = 184 in a list showing 320, so it is in view without scrolling.
  const QPoint at = row->mapToScene(QPointF(40, 18)).toPoint();
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, at);
  animations.step(400);
  // The order matters: the closing is reported before the value.
  EXPECT_EQ(reports(), (QStringList{"toggled true", "toggled false", "changed Row 5"}));
  EXPECT_EQ(layer->count(), 0);

  // Empties the list so the second half sees its own reports alone.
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
  // A short step, so the control is removed while its menu is still opening.
  animations.step(100);
  // The reports are kept on the root item, so they can still be read after the control is gone.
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
  // Three in from the right edge of the menu, to sample the background beside the row labels.
  const qreal right = menu->x() + menu->width() - 3;

  QImage shot = ui.window.grabWindow();
  // The selected row 3 covers 152 to 188 from the top of the menu, after the field's 40; a sample
  // at 200 misses its red and shows the surface.
  EXPECT_EQ(QColor(shot.pixel(right, menu->y() + 200)), surface);
  // Elevation-2 shadows under the bottom edge, darker than the window.
  EXPECT_LT(qRed(shot.pixel(right - 20, menu->y() + menu->height() + 1)), 0x80);

  setPhase(true, 0.25);  // faded in, not grown yet
  shot = ui.window.grabWindow();
  // With no growth yet the background is one item high, 36. So 30 lies inside it, and 120 lies
  // outside and shows the window's grey of 0x80. The rows hide nothing here, as their fades start
  // after 0.5.
  EXPECT_EQ(QColor(shot.pixel(right, menu->y() + 30)), surface);
  const QRgb below = shot.pixel(right, menu->y() + 120);
  EXPECT_NEAR(qRed(below), 0x80, 1);

  setPhase(false, 0.75);
  EXPECT_EQ(menu->opacity(), 0);
  // While closing, the background keeps its full size and only the opacity falls.
  EXPECT_EQ(routePart("background")->property("resize").toReal(), 1);
}

TEST_F(DropdownViewTest, AFilteredRowFadesOnItsOwnInterval) {
  QMetaObject::invokeMethod(dropdown, "open");
  animations.step(400);
  // Among "Row 0" to "Row 99" just one label contains this text, so row 57 moves to position 0 of
  // the list.
  core->searchController()->setText("Row 57");
  QCoreApplication::processEvents();
  EXPECT_EQ(list()->property("count").toInt(), 1);
  // Row 57 of 100 fades from about 0.786 to 0.793, whatever its position in the filtered list.
  const auto [start, end] = rowFadeInterval(57, 100);
  setPhase(true, (start + end) / 2);
  QQuickItem* row = rowAt(0);
  ASSERT_NE(row, nullptr);
  EXPECT_NEAR(row->opacity(), 0.5, 1e-6);
  // By this point, about 0.512, a row timed by its list position 0 would be fully visible. Row 57
  // has not begun to fade in.
  setPhase(true, rowFadeInterval(0, 100).second);
  EXPECT_EQ(row->opacity(), 0);
}

// Menus opened at each edge and corner of a narrow and a wide window stay inside it, and every
// row of them can be seen: a short menu shows all its rows, a long one its selected last row.
class DropdownPlacementTest : public ::testing::Test {
 protected:
  void TearDown() override { ui.clear(); }
  StepAnimations animations;
  testing::QmlWindow ui;
};

// Selects the last row in each case, which asks the most of the scrolling: it must be visible,
// focused and inside the list. Both window sizes run all the placements, the narrow one in
// portrait and the wide one in landscape.
TEST_F(DropdownPlacementTest, MenusAtEveryEdgeStayInTheWindowWithEveryRowInReach) {
  struct Case {
    int rows;
    qreal x, y;  // of the 200 × 40 button; -1: against the right or bottom edge, -2: centred
  };
  const Case cases[] = {
      {6, 0, 0},     {6, -1, 0},     {6, 0, -1},   {6, -1, -1},   {6, 80, 640},  {6, -2, 0},
      {6, -1, -2},   {6, -2, -1},    {6, 0, -2},   {100, 0, 0},   {100, -1, 0},  {100, 0, -1},
      {100, -1, -1}, {100, 80, 330}, {100, -2, 0}, {100, -1, -2}, {100, -2, -1}, {100, 0, -2},
  };
  for (const QSize size : {QSize(360, 700), QSize(800, 700)}) {
    ui.window.resize(size);
    ui.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
    // A menu open while the window turns to landscape would close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.window.contentItem()->width() == size.width(); }));
    for (const Case& c : cases) {
      // Turns a case's marker into a coordinate. In the 360 x 700 window the right edge gives x =
      // 160 and the centre gives 80; the bottom edge gives y = 660 and the centre 330.
      const auto place = [](qreal given, int extent, int length) {
        if (given == -1) return qreal(extent - length);
        if (given == -2) return qreal(extent - length) / 2;
        return given;
      };
      const qreal x = place(c.x, size.width(), 200);
      const qreal y = place(c.y, size.height(), 40);
      SCOPED_TRACE(QStringLiteral("%1 rows at %2,%3 in %4 x %5")
                       .arg(c.rows)
                       .arg(x)
                       .arg(y)
                       .arg(size.width())
                       .arg(size.height())
                       .toStdString());
      // The last argument is the number of rows less one, so the value names the last item.
      QQuickItem* root = ui.create(QStringLiteral(R"(Item {
    anchors.fill: parent
    property alias dropdown: dropdown
    CustomDropdownButton {
        id: dropdown
        x: %1; y: %2; width: 200; height: 40
        items: { const rows = []; for (let i = 0; i < %3; ++i) rows.push("Row " + i); return rows }
        value: "Row %4"
        Text { text: "Pick a row" }
    }
    OverlayLayer { anchors.fill: parent }
})")
                                       .arg(x)
                                       .arg(y)
                                       .arg(c.rows)
                                       .arg(c.rows - 1)
                                       .toUtf8());
      ASSERT_NE(root, nullptr);
      root->setParentItem(ui.window.contentItem());
      auto* dropdown = root->property("dropdown").value<QQuickItem*>();
      // The menu is opened by keyboard, and the selected row is expected to take the focus below.
      dropdown->findChild<QQuickItem*>("dropdownWell")->forceActiveFocus();
      QTest::keyClick(&ui.window, Qt::Key_Return);
      // Drawn frames lay the menu out (its column and its rows).
      for (int frame = 0; frame < 3; ++frame) {
        animations.step(200);
        ui.window.grabWindow();
      }
      auto* route = dropdown->property("route").value<QQuickItem*>();
      ASSERT_NE(route, nullptr);
      QQuickItem* menu = route->findChild<QQuickItem*>("menu");
      QQuickItem* list = route->findChild<QQuickItem*>("rows");
      const QRectF window(0, 0, size.width(), size.height());
      const QRectF menuBox = menu->mapRectToScene(menu->boundingRect());
      // A button at x = 160 in the 360 window would put a menu of 280 past the right edge, so it
      // is moved left to 80. One at y = 660 with six rows needs 40 + 8 + 216 = 264 and is moved up
      // to 436.
      EXPECT_TRUE(window.contains(menuBox))
          << menuBox.x() << " " << menuBox.y() << " " << menuBox.width() << " " << menuBox.height();
      // The list ends with the menu: nothing of it hides under the window's edge.
      const QRectF listBox = list->mapRectToScene(list->boundingRect());
      EXPECT_LE(listBox.bottom(), menuBox.bottom());
      QQuickItem* last = nullptr;
      QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                                Q_ARG(int, c.rows - 1));
      // The view creates the last of 100 rows only when it is scrolled near the end, so a null
      // here means the list did not open at the selection.
      ASSERT_NE(last, nullptr);
      EXPECT_TRUE(last->hasActiveFocus());
      const QRectF lastBox = last->mapRectToScene(last->boundingRect());
      // For 100 rows the last one starts at 4 + 99 * 36 = 3568. Less the offset of 3288 it covers
      // 280 to 316 of the 320 shown.
      EXPECT_TRUE(listBox.contains(lastBox))
          << lastBox.y() << " in " << listBox.y() << "–" << listBox.bottom();
      // Six rows fit without scrolling, so the first must be visible together with the last. A
      // hundred rows cannot meet this.
      if (c.rows == 6) {
        QQuickItem* first = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first),
                                  Q_ARG(int, 0));
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(listBox.contains(first->mapRectToScene(first->boundingRect())));
      }
      // Removes this case's control and menu before the next is built, so that a menu left open
      // cannot take its keys or be there when the window is resized.
      ui.clear();
      QCoreApplication::processEvents();
    }
  }
}

}  // namespace
}  // namespace meridale
