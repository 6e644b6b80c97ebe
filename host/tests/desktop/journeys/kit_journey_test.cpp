#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <limits>

#include "journey.h"

namespace meridale::journeys {
namespace {

class KitJourney : public Journey {
 protected:
  // An onboarded user whose list holds one more card (Tokyo), on home in the program's default
  // window; the tutorial's signs come as they come.
  JourneyUser reachHomeWithACard() {
    return reachHome("Ada", "Europe/Lisbon", {{"kit_tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69}});
  }
  // How far the sign's box moves up and down over a second and a half.
  double bobbing(QQuickItem* signEntry) {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (int i = 0; i < 15; ++i) {
      const double y = signBox(signEntry).y();
      low = std::min(low, y);
      high = std::max(high, y);
      QTest::qWait(100);
    }
    return high - low;
  }
  void scroll(QQuickItem* item, int turns = 12) {
    for (int i = 0; i < turns; ++i) {
      wheel(item, -120);
      QTest::qWait(30);
    }
    QTest::qWait(600);
  }
  static QQuickItem* rowAt(QQuickItem* dropdown, int index) {
    auto* route = dropdown->property("route").value<QQuickItem*>();
    QQuickItem* list = route ? route->findChild<QQuickItem*>(QStringLiteral("rows")) : nullptr;
    QQuickItem* row = nullptr;
    if (list != nullptr) {
      QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                Q_ARG(int, index));
    }
    return row;
  }
  void zoneDropdownIn(const QString& look);
  void reminderDropdownIn(const QString& look);
  void expectInsideWindow(const QRectF& box) {
    const QRectF inside(0, 0, window()->width(), window()->height());
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(inside.contains(box))
        << box.x() << "," << box.y() << " " << box.width() << " x " << box.height() << " in "
        << inside.width() << " x " << inside.height();
  }
};

// A new user's first sign rings the add button inside the default 360-wide window and bobs;
// after it the time slider's sign opens on the user's card, inside the window and still.
TEST_F(KitJourney, TheAddSignOpensInsideTheWindowAndAloneBobs) {
  reachHomeWithACard();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* add = waitForSign(QStringLiteral("Add a person or place"));
  ASSERT_TRUE(add);
  shot("add_sign");
  expectInsideWindow(signBox(add));
  EXPECT_GT(bobbing(add), 3) << "the add sign stands still";
  expectInsideWindow(signBox(add));

  click(waitForNamed(QStringLiteral("signDismiss"), add));
  QQuickItem* slider = waitForSign(QStringLiteral("Time Slider"));
  ASSERT_TRUE(slider);
  shot("slider_sign");
  expectInsideWindow(signBox(slider));
  EXPECT_LT(bobbing(slider), 0.5) << "the slider sign bobs";
}

// The details page's "Offset from" dropdown lists every zone. Its menu runs to the window's
// bottom and stays inside it with the search field above the rows; the last zone, picked
// through the search, opens fully shown the next time and takes a click; the keys move the
// focus look and Enter picks the row that shows it.
TEST_F(KitJourney, TheZoneDropdownKeepsItsLastRowInReachAndEnterPicksTheFocusedRow) {
  reachHomeWithACard();
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  for (const Look look : {Look::dark, Look::light}) {
    SCOPED_TRACE(lookName(look).toStdString());
    chooseLook(look);
    ASSERT_FALSE(HasFatalFailure());
    zoneDropdownIn(lookName(look));
    ASSERT_FALSE(HasFatalFailure());
    back();
    ASSERT_TRUE(waitForPage("HomePageWrapper", 600));
  }
}

void KitJourney::zoneDropdownIn(const QString& look) {
  QQuickItem* details = openDetailsOf(QStringLiteral("Aiko"));
  ASSERT_TRUE(details);
  QQuickItem* dropdown = waitForNamed(QStringLiteral("referenceDropdown"), details);
  ASSERT_TRUE(dropdown);
  const QVariantList zones = dropdown->property("items").toList();
  ASSERT_GT(zones.size(), 300);
  const QString last = zones.back().toString();

  const auto openMenu = [&]() -> QQuickItem* {
    click(waitForNamed(QStringLiteral("referenceChip"), dropdown));
    QQuickItem* menu = nullptr;
    if (!waitFor([&] { return (menu = named(QStringLiteral("menu"))) != nullptr; })) return nullptr;
    QTest::qWait(600);  // opened
    return menu;
  };
  QQuickItem* menu = openMenu();
  ASSERT_TRUE(menu);
  shot(look + "_menu_open");
  expectInsideWindow(menu->mapRectToScene(menu->boundingRect()));
  // The last zone through the search: its row takes the click.
  const QString label = QString(last).replace('_', ' ');
  type(waitForNamed(QStringLiteral("searchInput"), menu), label);
  QQuickItem* found = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (int i = 0; i < 5 && found == nullptr; ++i) {
      QQuickItem* row = rowAt(dropdown, i);
      if (row != nullptr && withText(label, row) != nullptr) found = row;
    }
    return found != nullptr;
  })) << "no row "
      << label.toStdString();
  QTest::qWait(600);
  shot(look + "_searched");
  click(found);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("menu")) == nullptr; }));
  ASSERT_TRUE(waitFor([&] { return dropdown->property("value").toString() == last; }))
      << dropdown->property("value").toString().toStdString();

  // Opened again on the last of every zone: that row is wholly in the list and the window.
  menu = openMenu();
  ASSERT_TRUE(menu);
  shot(look + "_menu_on_last_row");
  const QRectF menuBox = menu->mapRectToScene(menu->boundingRect());
  expectInsideWindow(menuBox);
  QQuickItem* lastRow = rowAt(dropdown, static_cast<int>(zones.size()) - 1);
  ASSERT_TRUE(lastRow);
  QQuickItem* rows = menu->findChild<QQuickItem*>(QStringLiteral("rows"));
  ASSERT_TRUE(rows);
  const QRectF rowsBox = rows->mapRectToScene(rows->boundingRect());
  const QRectF lastBox = lastRow->mapRectToScene(lastRow->boundingRect());
  EXPECT_TRUE(rowsBox.contains(lastBox))
      << lastBox.y() << "-" << lastBox.bottom() << " in " << rowsBox.y() << "-" << rowsBox.bottom();
  EXPECT_LE(rowsBox.bottom(), window()->height());
  EXPECT_TRUE(lastRow->hasActiveFocus());

  // Up twice: the focus look is on the third row from the end, the selected row keeps its own
  // colour; Enter picks the row with the look.
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  const int target = static_cast<int>(zones.size()) - 3;
  QQuickItem* focused = rowAt(dropdown, target);
  ASSERT_TRUE(focused);
  const QColor ink = focused->property("disabledColor").value<QColor>();
  const QColor focusLook(ink.red(), ink.green(), ink.blue(), 0x1F);
  EXPECT_TRUE(waitFor([&] { return focused->property("fill").value<QColor>() == focusLook; }, 5000))
      << focused->property("fill").value<QColor>().name(QColor::HexArgb).toStdString();
  QQuickItem* between = rowAt(dropdown, target + 1);
  ASSERT_TRUE(between);
  EXPECT_EQ(between->property("fill").value<QColor>().alpha(), 0);
  EXPECT_NE(lastRow->property("fill").value<QColor>(), focusLook);
  shot(look + "_focus_look");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("menu")) == nullptr; }));
  EXPECT_TRUE(waitFor([&] { return dropdown->property("value") == zones.at(target); }))
      << dropdown->property("value").toString().toStdString() << " instead of "
      << zones.at(target).toString().toStdString();
  shot(look + "_picked");
}

// The reminder sheet's lead time is a dropdown low in the window, inside a bottom sheet: its menu
// opens over the sheet and ends inside the window, and its last row, scrolled to, takes the
// click.
TEST_F(KitJourney,
       TheReminderSheetsDropdownOpensOverTheSheetInsideTheWindowAndItsLastRowTakesAClick) {
  reachHomeWithACard();
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  for (const Look look : {Look::dark, Look::arabic}) {
    SCOPED_TRACE(lookName(look).toStdString());
    chooseLook(look);
    ASSERT_FALSE(HasFatalFailure());
    reminderDropdownIn(lookName(look));
    ASSERT_FALSE(HasFatalFailure());
    back();
    ASSERT_TRUE(waitForPage("HomePageWrapper", 600));
  }
}

void KitJourney::reminderDropdownIn(const QString& look) {
  QQuickItem* details = openDetailsOf(QStringLiteral("Aiko"));
  ASSERT_TRUE(details);
  // A moment pinned on the user's card, then "Set Reminder".
  QQuickItem* mine = waitForNamed(QStringLiteral("myCard"), details);
  ASSERT_TRUE(mine);
  QQuickItem* slider = mine->property("slider").value<QQuickItem*>();
  ASSERT_TRUE(slider);
  const QPointF from = slider->mapToScene(QPointF(slider->width() / 4, slider->height() - 12));
  drag(from, from + QPointF(slider->width() / 4, 0), 12);
  QQuickItem* bar = waitForTimeBar(details);
  ASSERT_TRUE(bar);
  click(bar->property("reminderButton").value<QQuickItem*>());
  QQuickItem* lead = waitForNamed(QStringLiteral("leadTimeDropdown"));
  ASSERT_TRUE(lead);
  QTest::qWait(1000);  // the sheet has risen
  // Scrolled into view inside the sheet, as a user would.
  scroll(waitForNamed(QStringLiteral("sheetScroller")), 4);
  const QRectF button = lead->mapRectToScene(lead->boundingRect());
  std::cout << "[lead time] at " << button.y() << " to " << button.bottom() << "\n";
  const QVariantList labels = lead->property("items").toList();
  ASSERT_GE(labels.size(), 3);
  shot(look + "_reminder_sheet");

  click(lead);
  QQuickItem* menu = nullptr;
  ASSERT_TRUE(waitFor([&] { return (menu = named(QStringLiteral("menu"))) != nullptr; }));
  QTest::qWait(600);
  shot(look + "_lead_time_menu");
  expectInsideWindow(menu->mapRectToScene(menu->boundingRect()));
  const int lastIndex = static_cast<int>(labels.size()) - 1;
  QQuickItem* rows = menu->findChild<QQuickItem*>(QStringLiteral("rows"));
  ASSERT_TRUE(rows);
  const QRectF rowsBox = rows->mapRectToScene(rows->boundingRect());
  EXPECT_LE(rowsBox.bottom(), window()->height());
  // The wheel over the rows brings the last one into the list, as a user would.
  QQuickItem* last = nullptr;
  for (int turn = 0; turn < 30; ++turn) {
    last = rowAt(lead, lastIndex);
    if (last != nullptr && rowsBox.contains(last->mapRectToScene(last->boundingRect()))) break;
    wheel(rows, -120);
    QTest::qWait(150);
  }
  ASSERT_TRUE(last);
  QTest::qWait(400);
  const QRectF lastBox = last->mapRectToScene(last->boundingRect());
  EXPECT_TRUE(rowsBox.contains(lastBox)) << lastBox.y() << "-" << lastBox.bottom();
  expectInsideWindow(lastBox);
  shot(look + "_lead_time_last_row");
  click(last);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("menu")) == nullptr; }));
  EXPECT_TRUE(waitFor([&] { return lead->property("value") == labels.at(lastIndex); }))
      << lead->property("value").toString().toStdString();
  shot(look + "_lead_time_picked");
  click(waitForNamed(QStringLiteral("cancelButton")));
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("bottomSheetFrame")) == nullptr; }));
}

}  // namespace
}  // namespace meridale::journeys
