// Every bottom sheet a user meets, in the program's default 360 × 700 window: no taller than
// the window, its controls inside the window (after scrolling the sheet where it must) and
// answering a click; and the context menus of the details page's two cards.

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

#include <cmath>
#include <iostream>

#include "journey.h"

namespace meridale::journeys {
namespace {

class SheetsJourney : public Journey {
 protected:
  // An onboarded user whose list holds Aiko in Tokyo, tagged "team", on home with the tutorial's
  // signs dismissed, in `look` chosen the way a user chooses it (a first start is dark).
  void reachHomeIn(Look look) {
    look_ = look;
    reachHome("Ada", "Europe/Lisbon", {{"aiko", "Aiko", "Asia/Tokyo", 35.68, 139.69, {"team"}}});
    ASSERT_FALSE(HasFatalFailure());
    dismissSigns(5000);
  }
  QString shotOf(const QString& name) { return shot(lookName(look_) + QLatin1Char('_') + name); }
  QVariant evaluate(QQuickItem* item, const QString& expression) {
    QQmlExpression read(qmlContext(item), item, expression);
    return read.evaluate();
  }

  // ---- sheets ----
  // The topmost sheet once it has risen to where it rests.
  QQuickItem* risenSheet() {
    QQuickItem* frame = nullptr;
    EXPECT_TRUE(waitFor([&] {
      const std::vector<QQuickItem*> frames = findAll(
          [](QQuickItem* item) { return item->objectName() == QLatin1String("bottomSheetFrame"); });
      frame = frames.empty() ? nullptr : frames.back();
      if (!frame) return false;
      auto* route = frame->property("route").value<QObject*>();
      return route && !route->property("closing").toBool() &&
             std::abs(route->property("position").toReal() -
                      route->property("lowestSnap").toReal()) < 1e-3;
    })) << "no sheet rose";
    if (!frame) return nullptr;
    QTest::qWait(300);
    frame_ = frame;
    QQuickItem* sheet = named(QStringLiteral("sheet"), frame);
    QQuickItem* shown = named(QStringLiteral("sheetScroller"), frame);
    EXPECT_TRUE(sheet && shown);
    if (!sheet || !shown) return nullptr;
    // No taller than the window, under its title strip; what shows of it ends at its bottom.
    const QRectF box = sceneRect(sheet);
    const QRectF part = sceneRect(shown);
    std::cout << "[sheet] " << describe(box) << " shows " << describe(part) << " of "
              << named(QStringLiteral("sheet"), frame)->property("wanted").toReal() << "\n";
    EXPECT_GE(box.top(), 0) << describe(box);
    EXPECT_LE(box.height(), window()->height());
    EXPECT_LE(part.bottom(), window()->height() + 0.5) << describe(part);
    return sheet;
  }
  bool sheetClosed() const {
    return findAll([](QQuickItem* item) {
             return item->objectName() == QLatin1String("bottomSheetFrame");
           })
        .empty();
  }
  // The scrolling view around `item` inside the sheet that can move, if any.
  QQuickItem* scrollerOf(QQuickItem* item) const {
    for (QQuickItem* up = item->parentItem(); up && up != frame_; up = up->parentItem()) {
      if (up->inherits("QQuickFlickable") && up->property("interactive").toBool() &&
          up->property("contentHeight").toReal() > up->height() + 0.5)
        return up;
    }
    return nullptr;
  }
  // The visible part of the view that clips `item` (its scroller, else the sheet's own).
  QRectF shownPart(QQuickItem* item) const {
    QQuickItem* scroller = scrollerOf(item);
    if (!scroller) scroller = named(QStringLiteral("sheetScroller"), frame_);
    return sceneRect(scroller);
  }
  // A control of the open sheet, scrolled into view by the wheel as a user would, then inside
  // the window and inside what shows of the sheet.
  QQuickItem* reachable(const QString& name) {
    QQuickItem* item = waitForNamed(name, frame_);
    if (!item) return nullptr;
    for (int turn = 0; turn < 30; ++turn) {
      const QRectF box = sceneRect(item);
      const QRectF part = shownPart(item);
      if (part.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box)) break;
      QQuickItem* scroller = scrollerOf(item);
      if (!scroller) break;
      wheel(scroller, box.bottom() > part.bottom() ? -120 : 120);
      QTest::qWait(150);
    }
    QTest::qWait(300);
    const QRectF box = sceneRect(item);
    const QRectF window(0, 0, this->window()->width(), this->window()->height());
    EXPECT_TRUE(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
        << name.toStdString() << " at " << describe(box);
    EXPECT_TRUE(shownPart(item).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
        << name.toStdString() << " at " << describe(box) << " outside "
        << describe(shownPart(item));
    return item;
  }
  // The card's menu, opened by a secondary click, inside the window.
  QQuickItem* openMenu(QQuickItem* card) {
    QQuickItem* header = card->property("header").value<QQuickItem*>();
    EXPECT_TRUE(header);
    if (!header) return nullptr;
    clickAt(header->mapToScene(QPointF(header->width() * 0.3, 12)), Qt::RightButton);
    QQuickItem* entries = waitForNamed(QStringLiteral("contextMenuEntries"));
    if (!entries) return nullptr;
    QTest::qWait(400);
    const QRectF box = sceneRect(entries);
    EXPECT_GE(box.left(), 0) << describe(box);
    EXPECT_GE(box.top(), 0) << describe(box);
    EXPECT_LE(box.right(), window()->width()) << describe(box);
    EXPECT_LE(box.bottom(), window()->height()) << describe(box);
    return entries;
  }
  // Closes the open menu by a click beside it, as a user would.
  void closeMenu() {
    QQuickItem* entries = named(QStringLiteral("contextMenuEntries"));
    ASSERT_TRUE(entries);
    QRectF box = sceneRect(entries);
    if (QQuickItem* preview = named(QStringLiteral("contextMenuPreview")))
      box = box.united(sceneRect(preview->parentItem()));
    const double x = window()->width() / 2.0;
    clickAt(box.bottom() < window()->height() - 12 ? QPointF(x, box.bottom() + 6)
                                                   : QPointF(x, std::max(4.0, box.top() - 6)));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("contextMenuEntries")) == nullptr; }))
        << "the menu stayed";
  }
  // An entry of the open menu by its place (0: "View details", 1: "Share").
  QQuickItem* menuEntry(QQuickItem* entries, int index) {
    const std::vector<QQuickItem*> all = findAll(
        [](QQuickItem* item) { return item->objectName().startsWith("contextEntry_"); }, entries);
    EXPECT_GT(all.size(), size_t(index));
    return all.size() > size_t(index) ? all[index] : nullptr;
  }

  void run(Look look);

  Look look_ = Look::dark;
  QQuickItem* frame_ = nullptr;
};

void SheetsJourney::run(Look look) {
  reachHomeIn(look);
  ASSERT_FALSE(HasFatalFailure());

  // ---- the settings: the language sheet (Arabic chosen there), the sign-out confirmation ----
  QQuickItem* hub = openSettings();
  ASSERT_TRUE(hub);
  if (look == Look::light) {
    QQuickItem* appearance = chooseLightTheme();
    ASSERT_TRUE(appearance);
    ASSERT_TRUE(waitFor([&] { return !evaluate(appearance, "Theme.dark").toBool(); }));
    back();
    hub = waitForPage("SettingsPage");
    ASSERT_TRUE(hub);
  }
  click(waitForNamed("languageRow", hub));
  QQuickItem* language = waitForPage("LanguageSettingsPage");
  ASSERT_TRUE(language);
  click(waitForNamed("languageTile", language));
  ASSERT_TRUE(risenSheet());
  QQuickItem* search = reachable("searchField");
  reachable("closeButton");
  shotOf("language_sheet");
  if (look == Look::arabic) {
    type(search, QStringLiteral("arabic"));
    QTest::qWait(300);
    click(reachable("language_ar"));
    EXPECT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
  } else {
    // The last row of the list, scrolled to inside what shows of the sheet at its lower rest.
    type(search, QStringLiteral("e"));
    QTest::qWait(300);
    reachable("closeButton");
    click(named("closeButton", frame_));
  }
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "the language sheet stayed";
  back();
  hub = waitForPage("SettingsPage");
  ASSERT_TRUE(hub);
  QQuickItem* logOut = waitForNamed("logOutButton", hub);
  for (int i = 0; i < 10 && centreOf(logOut).y() > window()->height() - 40; ++i) wheel(hub, -120);
  QTest::qWait(500);
  click(logOut);
  ASSERT_TRUE(risenSheet());
  reachable("confirmButton");
  QQuickItem* cancel = reachable("cancelButton");
  shotOf("sign_out_confirmation");
  click(cancel);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "Cancel did not close";
  EXPECT_TRUE(waitForPage("SettingsPage", 0)) << "still signed in";
  back();
  ASSERT_TRUE(waitForPage("HomePageWrapper", 600));

  // ---- the group card's share sheet ----
  click(waitForNamed("tagChip_team"));
  QQuickItem* groupTitle = waitForNamed("groupTitle");
  ASSERT_TRUE(groupTitle);
  QTest::qWait(800);
  rightClick(groupTitle);
  QQuickItem* entries = waitForNamed("contextMenuEntries");
  ASSERT_TRUE(entries);
  QTest::qWait(400);
  EXPECT_LE(sceneRect(entries).bottom(), window()->height());
  click(menuEntry(entries, 0));
  ASSERT_TRUE(risenSheet());
  for (const char* name : {"copyAsImage", "copyAsText", "shareAsImage", "shareAsText"})
    reachable(QString::fromLatin1(name));
  QQuickItem* close = reachable("closeButton");
  shotOf("group_share_sheet");
  click(close);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "the group sheet stayed";
  click(waitForNamed("tagChip_team"));  // the filter off again
  QTest::qWait(600);

  // ---- the details page ----
  QQuickItem* details = openDetailsOf(QStringLiteral("Aiko"));
  ASSERT_TRUE(details);
  QQuickItem* top = waitForNamed("entityCard", details);
  QQuickItem* mine = waitForNamed("myCard", details);
  ASSERT_TRUE(top && mine);

  // Both cards have their menu; Share on the entity's opens its share sheet.
  entries = openMenu(mine);
  ASSERT_TRUE(entries);
  shotOf("details_my_card_menu");
  closeMenu();
  ASSERT_FALSE(HasFatalFailure());
  entries = openMenu(top);
  ASSERT_TRUE(entries);
  shotOf("details_card_menu");
  click(menuEntry(entries, 1));
  ASSERT_TRUE(risenSheet());
  for (const char* name : {"copyAsImage", "copyAsText", "shareAsImage", "shareAsText"})
    reachable(QString::fromLatin1(name));
  shotOf("share_sheet_bottom");
  close = reachable("closeButton");
  shotOf("share_sheet");
  QGuiApplication::clipboard()->clear();
  click(reachable("copyAsText"));
  EXPECT_TRUE(waitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }))
      << "Copy as text copied nothing";
  click(reachable("closeButton"));
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "the share sheet stayed";
  // A feedback dialog of the copy may still be up.
  if (QQuickItem* dismiss = withText(QStringLiteral("Dismiss"))) click(dismiss);

  // The coordinates: Cancel closes and keeps them, Save stores the ones typed.
  QQuickItem* scroller = waitForNamed("detailsScroller", details);
  click(waitForNamed("coordinatesTile", details));
  ASSERT_TRUE(risenSheet());
  reachable("closeButton");
  // The field holds the coordinates the entry has.
  EXPECT_EQ(reachable("coordinatesInput")->property("text").toString().toStdString(),
            "35.68, 139.69");
  reachable("cancelButton");
  reachable("saveButton");
  shotOf("coordinates_sheet");
  click(reachable("cancelButton"));
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "Cancel did not close";
  click(waitForNamed("coordinatesTile", details));
  ASSERT_TRUE(risenSheet());
  QQuickItem* input = reachable("coordinatesInput");
  click(input);
  key(Qt::Key_A, Qt::ControlModifier);
  keys(QStringLiteral("34.69, 135.50"));
  click(reachable("saveButton"));
  EXPECT_TRUE(waitFor([&] { return sheetClosed(); })) << "Save did not close";
  EXPECT_TRUE(waitFor([&] {
    const auto stored = readDocument(QStringLiteral("entities/aiko"));
    return stored && stored->dump().find("34.69") != std::string::npos &&
           stored->dump().find("135.5") != std::string::npos;
  })) << "the coordinates did not reach the cloud";

  // The share action's sheet.
  for (int i = 0; i < 12; ++i) wheel(scroller, -120);
  QTest::qWait(600);
  click(waitForNamed("shareAction", details));
  ASSERT_TRUE(risenSheet());
  reachable("shareAsImage");
  reachable("closeButton");
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); }));

  // The time picker of the entity's clock: Cancel closes it.
  click(waitForType("ClockWidget", top));
  ASSERT_TRUE(risenSheet());
  reachable("okButton");
  QQuickItem* cancelPick = reachable("cancelButton");
  shotOf("time_picker");
  click(cancelPick);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "the picker stayed";

  // A reminder without the desktop's notification service: the permission sheet, whose Retry
  // asks again (now granted) and closes it; then the reminder sheet itself.
  QQuickItem* slider = mine->property("slider").value<QQuickItem*>();
  const QPointF from = slider->mapToScene(QPointF(slider->width() / 4, slider->height() - 12));
  drag(from, from + QPointF(slider->width() / 4, 0), 12);
  QQuickItem* bar = waitForTimeBar(details);
  ASSERT_TRUE(bar);
  notifications().unregisterService();
  click(bar->property("reminderButton").value<QQuickItem*>());
  ASSERT_TRUE(risenSheet());
  reachable("closeButton");
  QQuickItem* retry = reachable("actionButton");
  shotOf("permission_sheet");
  ASSERT_TRUE(notifications().registerService());
  click(retry);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "Retry did not close";
  QTest::qWait(1000);
  EXPECT_TRUE(sheetClosed()) << "asked again although the service is back";

  click(bar->property("reminderButton").value<QQuickItem*>());
  ASSERT_TRUE(risenSheet());
  reachable("saveButton");
  QQuickItem* cancelReminder = reachable("cancelButton");
  shotOf("reminder_sheet");
  click(cancelReminder);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "the reminder sheet stayed";
  EXPECT_TRUE(readCollection("reminders").empty());
  // Saved this time: the confirmation in its place, with Done inside the window.
  click(bar->property("reminderButton").value<QQuickItem*>());
  ASSERT_TRUE(risenSheet());
  click(reachable("saveButton"));
  QQuickItem* done = nullptr;
  ASSERT_TRUE(waitFor([&] { return (done = named("doneButton", frame_)) != nullptr; }));
  QTest::qWait(600);  // the sheet's change of height
  done = reachable("doneButton");
  shotOf("reminder_saved");
  click(done);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "Done did not close";
  EXPECT_TRUE(waitFor([&] { return readCollection("reminders").size() == 1; }));

  // ---- the reminders page's delete confirmation, the account's, the picture options ----
  back();
  ASSERT_TRUE(waitForPage("HomePageWrapper", 600));
  hub = openSettings();
  ASSERT_TRUE(hub);
  click(waitForNamed("remindersRow", hub));
  QQuickItem* reminders = waitForPage("RemindersSettingsPage");
  ASSERT_TRUE(reminders);
  QQuickItem* reminderCard = waitForType("ReminderCard", reminders);
  ASSERT_TRUE(reminderCard);
  rightClick(reminderCard);
  click(waitForNamed("deleteAction"));
  ASSERT_TRUE(risenSheet());
  reachable("confirmButton");
  cancel = reachable("cancelButton");
  shotOf("reminder_delete_confirmation");
  click(cancel);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "Cancel did not close";
  EXPECT_EQ(readCollection("reminders").size(), 1u) << "Cancel deleted the reminder";
  back();

  hub = waitForPage("SettingsPage");
  ASSERT_TRUE(hub);
  click(waitForNamed("accountRow", hub));
  QQuickItem* account = waitForPage("AccountPage");
  ASSERT_TRUE(account);
  QQuickItem* deleteAccount = waitForNamed("deleteButton", account);
  ASSERT_TRUE(deleteAccount);
  for (int i = 0; i < 15 && centreOf(deleteAccount).y() > window()->height() - 40; ++i)
    wheel(account, -120);
  QTest::qWait(600);
  click(deleteAccount);
  ASSERT_TRUE(risenSheet());
  reachable("confirmButton");
  cancel = reachable("cancelButton");
  shotOf("account_delete_confirmation");
  click(cancel);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "Cancel did not close";
  EXPECT_TRUE(waitForPage("AccountPage", 0)) << "still signed in";
  back();
  ASSERT_TRUE(waitForPage("SettingsPage"));
  back();
  ASSERT_TRUE(waitForPage("HomePageWrapper", 600));

  // The picture options of the entry, from its edit page.
  details = openDetailsOf(QStringLiteral("Aiko"));
  ASSERT_TRUE(details);
  scroller = waitForNamed("detailsScroller", details);
  for (int i = 0; i < 12; ++i) wheel(scroller, -120);
  QTest::qWait(600);
  click(waitForNamed("editAction", details));
  QQuickItem* edit = waitForPage("EditEntityPage");
  ASSERT_TRUE(edit);
  click(waitForNamed("avatar", edit));
  ASSERT_TRUE(risenSheet());
  reachable("photo_pick");
  reachable("photo_icon");
  close = reachable("closeButton");
  shotOf("photo_options");
  click(close);
  ASSERT_TRUE(waitFor([&] { return sheetClosed(); })) << "the picture options stayed";
}

TEST_F(SheetsJourney, EverySheetFitsTheWindowInTheDarkTheme) {
  run(Look::dark);
}
TEST_F(SheetsJourney, EverySheetFitsTheWindowInTheLightTheme) {
  run(Look::light);
}
TEST_F(SheetsJourney, EverySheetFitsTheWindowInArabic) {
  run(Look::arabic);
}

}  // namespace
}  // namespace meridale::journeys
