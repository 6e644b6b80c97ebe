/*
 * Drives the reminder views in a window on a fake clock: the sheet that sets or edits a reminder,
 * the time bar that opens it, the details sheet, the list page and the colours of a card. The
 * fixture provides the services and shows the scene; a test opens a view, moves the frames on by
 * hand, and then reads items by object name or asks the state object behind them. The service's
 * list and queue show what a save kept. The viewer is in Paris, six hours ahead of the New York
 * moments.
 */
#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <core/location/timezone_model.h>
#include <core/time/world_map.h>
#include <l10n/localization_scope.h>
#include <l10n/localizations_delegate.h>
#include <records_testing/fake_clock.h>
#include <test_support/contrast.h>

#include "frames/frame_scheduler.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/sheet_host_scene.h"
#include "qml_testing/test_view_scope.h"
#include "reminder_sheets.h"
#include "reminders_fixture.h"
#include "reminders_page_state.h"
#include "set_reminder_sheet_state.h"
#include "sheets/bottom_sheet_host.h"
#include "sheets/bottom_sheet_route.h"
#include "step_animations.h"
#include "themes/theme_object.h"

using meridale::testing::wcagContrast;

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::runTaskFor;

// 2027-01-15 09:00 in New York (14:00 UTC).
constexpr std::int64_t kNow = 1'800'000'000'000 + 6 * 3600'000;

TimePoint newYork(int day, int hour, int minute) {
  return WorldMap::getLocation("America/New_York")
      ->toInstant(LocalDateTime{2027, 1, day, hour, minute, 0, 0});
}

Entity office() {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = "office";
  fields.name = "Office";
  fields.userLocation = std::make_shared<const TimezoneModel>("America/New_York");
  return Entity(std::move(privacy), std::move(fields));
}

// The views over a signed-in reminders service; the central store has no user.
class ReminderViewsTest : public ::testing::Test {
 public:
  // Services, local zone and locale are in place before the scene is shown, so the views have them
  // from the start. The provided services point into this fixture: the clock by address, and the
  // signed-in check through this, which reads the user at each call.
  void SetUp() override {
    RemindersViewServices services;
    services.service = fixture.service;
    services.scheduler = fixture.scheduler;
    services.clock = &clock;
    services.settings = &testing::inertSettingsBox();
    services.signedIn = [this] { return fixture.auth->user.has_value(); };
    testing::testViewScope().provide(services);
    WorldMap::setLocalLocation(WorldMap::getLocation("Europe/Paris"));

    scope.setLocale(AppLocale("en"));
    ASSERT_NO_FATAL_FAILURE(scene.show(&scope, QSize(420, 760)));
  }
  // The scene goes first, while the services its views use are still provided. Those services
  // point into this fixture and the local zone is shared by the process, so both are taken back.
  // One test tears the scene down itself, so scene.tearDown() has to bear a second call.
  void TearDown() override {
    scene.tearDown();
    testing::testViewScope().withdraw<RemindersViewServices>();
    WorldMap::setLocalLocation(nullptr);
  }

  // The viewer's zone is Paris and the moment is zoned in New York. A second of frames passes
  // before the state is returned, so that the sheet is up when a test reads it.
  SetReminderSheetState* open(TimePoint moment, std::optional<Entity> entity = office()) {
    auto* route =
        SetReminderBottomSheet::show(page, WorldMap::getLocation("Europe/Paris"), std::move(entity),
                                     ZonedTime{moment, WorldMap::getLocation("America/New_York")});
    // ASSERT_TRUE cannot be used here: it returns without a value, and this function returns a
    // pointer.
    EXPECT_TRUE(route);
    frames.advanceFrames(1s);
    return SetReminderBottomSheet::lastState();
  }
  // Searches the scene's whole tree and gives null when nothing has that name. text() and shown()
  // use the result unchecked, so their item has to exist by then.
  QQuickItem* item(const char* name) const { return root->findChild<QQuickItem*>(name); }
  QString text(const char* name) const { return item(name)->property("text").toString(); }
  bool shown(const char* name) const { return item(name)->isVisible(); }

  FakeClock clock = FakeClock::atMillis(kNow);
  testing::RemindersFixture fixture{clock};
  LocalizationScope scope{appLocalizationsDelegates()};
  testing::SheetHostScene scene;
  // These four are references into scene, so scene has to be declared before them. root and page
  // refer to the pointers themselves and follow when scene changes them.
  QQmlEngine& engine = scene.engine;
  FrameScheduler& frames = scene.frames;
  std::unique_ptr<QQuickItem>& root = scene.root;
  QQuickItem*& page = scene.page;
};

// Follows one reminder from the form to the confirmation, the service, the page and its deletion.
// 08:00 has passed at 09:00, so the target moves to the 16th; an hour's lead makes it 07:00 in New
// York, 1:00 PM for the viewer.
TEST_F(ReminderViewsTest, SheetSavesARolledOverReminderAndConfirmsItsRealFireTime) {
  SetReminderSheetState* state = open(newYork(15, 8, 0));
  ASSERT_TRUE(state);
  EXPECT_EQ(text("headerTitle"), "Set Reminder");
  EXPECT_EQ(item("titleField")->property("text").toString(), "It's 8:00 AM for Office");
  EXPECT_TRUE(shown("rolloverNotice"));
  EXPECT_FALSE(shown("firesAt"));  // lead time exact

  state->setLeadTimeIndex(9);  // one hour before
  EXPECT_TRUE(shown("firesAt"));
  EXPECT_EQ(text("firesAt"), "Fires at 1:00 PM your time.");  // 07:00 in New York

  runTaskFor(state->runSave(), 5s);
  frames.advanceFrames(1s);
  ASSERT_TRUE(state->saved());
  EXPECT_TRUE(shown("success"));
  EXPECT_FALSE(shown("formScroll"));
  EXPECT_EQ(text("successTitle"), "Reminder Created!");
  EXPECT_EQ(text("successMessage"), "You will be notified at 1:00 PM your time.");
  EXPECT_TRUE(shown("fanOutNotice"));
  EXPECT_TRUE(shown("viewAllButton"));

  // The reminder is listed and queued; the page shows it and its delete takes it from both.
  ASSERT_EQ(fixture.service->reminders().size(), 1u);
  const Reminder saved = fixture.service->reminders()[0];
  EXPECT_EQ(saved.fireAt(), newYork(16, 7, 0));
  EXPECT_EQ(fixture.queuedIds(), std::set<std::string>{saved.id()});

  // The QML engine does not create this state, so its parent is set and componentComplete() is
  // called by hand before it is asked for rows.
  RemindersPageState pageState;
  pageState.setParent(root.get());
  pageState.componentComplete();
  ASSERT_EQ(pageState.count(), 1);
  const QModelIndex row = pageState.index(0);
  // The reminder names an entity, but the central store has no user and so no entity to match it:
  // the row falls back to "Unknown" and a pin.
  EXPECT_EQ(pageState.data(row, RemindersPageState::NameRole).toString(), "Unknown");
  EXPECT_EQ(pageState.data(row, RemindersPageState::AvatarKindRole).toString(), "pin");
  EXPECT_EQ(pageState.deleteMessage(0),
            "You will not be notified about \"It's 8:00 AM for Office\". This cannot be "
            "undone.");
  pageState.cancelReminder(QString::fromStdString(saved.id()));
  // cancelReminder() is not waited for, so reconcile() is run to its end before the list and the
  // queue are checked.
  runTaskFor(fixture.service->reconcile(), 5s);
  EXPECT_EQ(pageState.count(), 0);
  EXPECT_TRUE(fixture.service->reminders().empty());
  EXPECT_TRUE(fixture.queuedIds().empty());
}

TEST_F(ReminderViewsTest, TheSheetsHeightMovesFromTheFormToTheConfirmationIn300Ms) {
  // The animations run on the test's clock. Columns take their height when the window lays
  // them out, on a frame that comes when the machine gets to it: the test waits for that layout
  // (generously) before it moves the clock, never for a time.
  const auto laidOut = [this] { return QQuickTest::qWaitForPolish(&scene.window, 60000); };
  // Made before the sheet opens, so that the sheet's animations are stepped by the test from their
  // start.
  StepAnimations animations;
  SetReminderSheetState* state = open(newYork(16, 8, 0));
  ASSERT_TRUE(state);
  ASSERT_TRUE(laidOut());
  animations.step(400);  // at rest on the form
  // The confirmation's parent carries the animated height: the form's before the save, the
  // confirmation's own at the end.
  QQuickItem* view = item("success")->parentItem();
  const qreal form = view->implicitHeight();

  runTaskFor(state->runSave(), 5s);
  ASSERT_TRUE(state->saved());
  ASSERT_TRUE(laidOut());  // the confirmation too
  const qreal confirmation = item("success")->implicitHeight();
  // The two heights have to differ clearly, or the checks on the value in between would say
  // nothing.
  ASSERT_GT(std::abs(form - confirmation), 20);
  EXPECT_NEAR(view->implicitHeight(), form, 1);
  animations.step(100);
  const qreal between = view->implicitHeight();
  EXPECT_GT(std::abs(between - form), 1);
  EXPECT_GT(std::abs(between - confirmation), 1);
  // 100 and 250 make 350 ms, past the 300 ms of the animation, so the height has to be at rest.
  animations.step(250);
  EXPECT_NEAR(view->implicitHeight(), confirmation, 0.5) << "the sheet ends at its height";
  EXPECT_NEAR(item("success")->implicitHeight(), confirmation, 0.5);
}

// 10:00 is still ahead, so there is no rollover notice. The user signs out with the sheet already
// open; after the refused save the form stays, with the reason shown and saving() false again.
TEST_F(ReminderViewsTest, SheetWithoutTheUsersEntitySaysWhyASaveKeptNothing) {
  // No entity and no user of the central store: the sheet still opens, in the viewer's zone.
  SetReminderSheetState* state = open(newYork(15, 10, 0), std::nullopt);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->title(), "It's 10:00 AM there");
  EXPECT_FALSE(shown("rolloverNotice"));
  EXPECT_FALSE(shown("saveError"));

  fixture.auth->user.reset();
  runTaskFor(state->runSave(), 5s);
  frames.advanceFrames(1s);
  EXPECT_FALSE(state->saved());
  EXPECT_FALSE(state->saving());
  EXPECT_TRUE(shown("formScroll"));
  EXPECT_TRUE(shown("saveError"));
  EXPECT_EQ(text("saveError"), "You are signed out. Sign in to save reminders.");
  EXPECT_TRUE(fixture.service->reminders().empty());
}

// An edit takes its title and delivery from the reminder, not from the defaults of a new one, and
// its header and success title say that something existing is changed.
TEST_F(ReminderViewsTest, EditingSaysSoAndClosingDuringASaveLeavesTheFlags) {
  Reminder::Fields fields;
  fields.id = "r1";
  fields.userId = "u1";
  fields.entityId = "office";
  fields.title = "Stand-up";
  // A TimePoint counts milliseconds, so its count goes into the field as it is.
  fields.targetAtMs = newYork(15, 12, 0).time_since_epoch().count();
  fields.fireAtMs = fields.targetAtMs;
  fields.displayTimeZone = "America/New_York";
  fields.cloudEnabled = false;
  SetReminderBottomSheet::edit(page, office(), WorldMap::getLocation("Europe/Paris"),
                               Reminder(fields));
  frames.advanceFrames(1s);
  SetReminderSheetState* state = SetReminderBottomSheet::lastState();
  ASSERT_TRUE(state);
  EXPECT_EQ(text("headerTitle"), "Edit Reminder");
  EXPECT_EQ(state->title(), "Stand-up");
  EXPECT_FALSE(state->sendToAllDevices());
  EXPECT_EQ(state->successTitle(), "Reminder Updated!");
  EXPECT_FALSE(shown("viewAllButton"));
}

// The sheet is reached in two ways: by the bar's button, for which the hooks are provided in the
// view scope, and by runSetReminder(), which is given them directly. With the button, the moment
// and the entity in the title are the ones pinned in the store.
TEST_F(ReminderViewsTest, TimeBarSetReminderOpensTheSheetAtThePinnedMomentUntilItCloses) {
  testing::testViewScope().provide(setReminderSheetHooks());
  TimeControlsStore store({WorldMap::getLocation("Europe/Paris"), std::nullopt, std::nullopt});
  store.setCustomDateTime(WorldMap::getLocation("America/New_York")->at(newYork(16, 8, 0)),
                          office());

  // The bar's own button, as the home page shows it.
  QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Meridale/TimeControlOverlay.qml"_qs));
  std::unique_ptr<QQuickItem> bar(qobject_cast<QQuickItem*>(
      testing::createUnder(component, page, {{"store", QVariant::fromValue(&store)}})));
  ASSERT_TRUE(bar) << component.errorString().toStdString();
  bar->setParentItem(page);
  auto* button = bar->property("reminderButton").value<QQuickItem*>();
  ASSERT_TRUE(button);
  // The button holds its action as a JavaScript function, which is called directly here instead of
  // through a click.
  QJSValue action = button->property("action").value<QJSValue>();
  ASSERT_TRUE(action.isCallable());
  action.call();
  QCoreApplication::processEvents();
  frames.advanceFrames(1s);
  SetReminderSheetState* state = SetReminderBottomSheet::lastState();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->title(), "It's 8:00 AM for Office");
  EXPECT_TRUE(shown("headerTitle"));
  state->close();
  frames.advanceFrames(4s);
  QCoreApplication::processEvents();

  // Opening through the hooks completes once the sheet has closed, also when its host goes.
  for (const bool hostGoes : {false, true}) {
    // The task stays unfinished while the sheet is open. The case where the host goes has to come
    // last, because it tears down the scene that the other one needs.
    auto task = runSetReminder(page, &store, std::nullopt, setReminderSheetHooks());
    QCoreApplication::processEvents();
    frames.advanceFrames(1s);
    ASSERT_TRUE(SetReminderBottomSheet::lastState()) << hostGoes;
    EXPECT_FALSE(task.isReady()) << hostGoes;
    if (hostGoes) {
      // bar belongs to the test's unique_ptr but was created under page. Left there, it would be
      // deleted with the scene and then once more by the pointer, so it leaves both the item tree
      // and the object tree first.
      bar->setParentItem(nullptr);
      bar->setParent(nullptr);  // the test's own, not the page's
      scene.tearDown();
    } else {
      SetReminderBottomSheet::lastState()->close();
      frames.advanceFrames(4s);  // the sheet springs down and goes
    }
    EXPECT_TRUE(runTaskFor(std::move(task), 5s)) << hostGoes;
  }
  testing::testViewScope().withdraw<SetReminderHooks>();
}

// No viewer is passed here: 6:00 PM is noon in New York read in the Paris zone that SetUp made
// local. cloudEnabled is left unset, so "All devices" is the default delivery.
TEST_F(ReminderViewsTest, DetailsSheetShowsTheRowsOfItsReminder) {
  Reminder::Fields fields;
  fields.id = "r1";
  fields.title = "Call mum";
  fields.note = "She is back from Lisbon";
  fields.targetAtMs = newYork(15, 12, 0).time_since_epoch().count();
  fields.fireAtMs = fields.targetAtMs;
  fields.displayTimeZone = "America/New_York";
  ASSERT_TRUE(ReminderDetailsBottomSheet::show(page, Reminder(fields)));
  frames.advanceFrames(1s);
  EXPECT_EQ(text("title"), "Call mum");
  EXPECT_EQ(text("note"), "She is back from Lisbon");
  const auto content = ReminderDetailsBottomSheet::contentFor(Reminder(fields), page);
  const QVariantList rows = content["rows"].toList();
  ASSERT_EQ(rows.size(), 3);  // no lead time, no "Notified"
  EXPECT_EQ(rows[0].toMap()["label"].toString(), "In New York");
  EXPECT_EQ(rows[1].toMap()["value"].toString(), u"6:00 PM \u00B7 Fri, Jan 15"_qs);
  EXPECT_EQ(rows[2].toMap()["value"].toString(), "All devices");
}

TEST_F(ReminderViewsTest, PageShowsTheEmptyViewOrOneCardPerUpcomingReminder) {
  QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Meridale/RemindersSettingsPage.qml"_qs));
  std::unique_ptr<QQuickItem> pageView(
      qobject_cast<QQuickItem*>(testing::createUnder(component, root.get())));
  ASSERT_TRUE(pageView) << component.errorString().toStdString();
  pageView->setParentItem(page);
  pageView->setSize({420, 760});
  auto* pageState = pageView->property("pageState").value<RemindersPageState*>();
  ASSERT_TRUE(pageState);
  EXPECT_TRUE(pageView->findChild<QQuickItem*>("emptyView")->isVisible());

  // The target has no location of its own; the display zone is passed separately, and the card's
  // line is read in it. Without an entity the reminder is about the user, hence "You".
  runTaskFor(fixture.service->createReminder("Call", ZonedTime{newYork(15, 12, 0), nullptr},
                                             ReminderLeadTime::oneHour, "America/New_York", false,
                                             "", std::nullopt),
             5s);
  ASSERT_EQ(pageState->count(), 1);
  frames.advanceFrames(1s);
  EXPECT_FALSE(pageView->findChild<QQuickItem*>("emptyView")->isVisible());
  const QModelIndex row = pageState->index(0);
  EXPECT_EQ(pageState->data(row, RemindersPageState::NameRole).toString(), "You");
  EXPECT_EQ(pageState->data(row, RemindersPageState::TargetLineRole).toString(),
            u"12:00 PM \u00B7 Fri, Jan 15 \u00B7 1 hour before"_qs);
  EXPECT_EQ(pageState->data(row, RemindersPageState::DeliveryLabelRole).toString(), "Local");
  // The clock shows the fire time in the viewer's zone, not the target: noon less an hour is 11:00
  // in New York and 17:00 in Paris.
  EXPECT_EQ(pageState->data(row, RemindersPageState::ClockTextRole).toString(), "5:00");
  pageView->setParentItem(nullptr);
}

// Every text and icon of a reminder card over its sky at every phase of the day, in both themes:
// its colour (laid over what lies behind it) against every pixel rendered under its box, itself
// hidden. Texts need 4.5 : 1, the 24 px clock and the icons 3 : 1; and the ink is the one of the
// two that reads better there.
TEST_F(ReminderViewsTest, EveryTextOfACardReadsOverItsSkyAtEveryPhaseInBothThemes) {
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Meridale
ReminderCard {
  width: 380
  name: "Office"; targetLine: "12:00 PM · Fri, Jan 15 · 1 hour before"
  deliveryLabel: "Local"; cloudEnabled: false; avatarKind: "pin"
  title: "Call the bank"; note: "Ask about the transfer"
  clockText: "5:00"; clockSuffix: " PM"
  texts: ({scheduledFor: "Scheduled for", titleLabel: "Title", bodyLabel: "Note"})
})",
                    QUrl(u"reminder_card_contrast.qml"_qs));
  std::unique_ptr<QQuickItem> card(
      qobject_cast<QQuickItem*>(testing::createUnder(component, root.get())));
  ASSERT_TRUE(card) << component.errorString().toStdString();
  card->setParentItem(page);
  card->setPosition({20, 20});
  struct Kind {
    std::string name;
    QQuickItem* item;
    double wanted;
    bool onDisc;
  };
  std::vector<Kind> kinds;
  // Texts are collected from the card and not listed by name, so a new one cannot go unchecked: it
  // changes the count asserted below.
  for (auto* item : card->findChildren<QQuickItem*>()) {
    // Shown in the card (not the closed menu's items), with something written.
    if (item->window() == nullptr || !item->isVisible() || !item->inherits("QQuickText") ||
        item->property("text").toString().isEmpty())
      continue;
    // An icon is a glyph of the icon font drawn by a text.
    const bool icon =
        QString(item->parentItem()->metaObject()->className()).startsWith("TazelIcon");
    kinds.push_back({item->property("text").toString().toStdString(), item,
                     icon || item->property("font").value<QFont>().pixelSize() >= 24 ? 3.0 : 4.5,
                     item->property("text") == "location_on"});
  }
  // The name, target line, delivery, "Scheduled for", clock and suffix, two labels and two
  // values, the delivery icon and the pin.
  ASSERT_EQ(kinds.size(), 12u);
  ThemeObject* theme = ThemeObject::of(card.get());
  ASSERT_TRUE(theme);
  // The names cross over: the dark theme writes in a light ink and the light theme in a dark one.
  const QColor lightInk = theme->darkColors().onSurface;
  const QColor darkInk = theme->lightColors().onSurface;
  for (bool dark : {true, false}) {
    theme->setDark(dark);
    // Steps of 45 minutes from 00:30 to 23:45, 32 in all. Both 0.5 and 0.75 are exact in binary,
    // so the hours gather no rounding error.
    for (double hour = 0.5; hour < 24; hour += 0.75) {
      card->setProperty("fireHour", hour);
      frames.advanceFrames(1s);
      // The image is not used: this grab renders the card at its new hour before inks and boxes
      // are read.
      scene.window.grabWindow();
      for (const Kind& kind : kinds) {
        const QColor ink = kind.item->property("color").value<QColor>();
        // Scene coordinates serve as pixel positions below, which holds at a device pixel ratio of
        // 1. The box is rounded outwards: 20.4 to 50.2 covers 20 to 51.
        const QRect box = kind.item->mapRectToScene(kind.item->boundingRect()).toAlignedRect();
        // Opacity and not visibility hides the item, because a layout closes the gap of an
        // invisible item and would move its neighbours.
        kind.item->setOpacity(0);
        const QImage behind = scene.window.grabWindow().convertToFormat(QImage::Format_RGB32);
        kind.item->setOpacity(1);
        // Cut to the image so that pixel() stays in range. An empty box would leave worstOf() at
        // its starting value and pass, hence the check.
        const QRect shown = box.intersected(behind.rect());
        ASSERT_FALSE(shown.isEmpty()) << kind.name;
        auto worstOf = [&](const QColor& colour) {
          // 21 : 1, black on white, is the highest ratio there is, so a pixel can only lower it.
          double worst = 21;
          const double a = colour.alphaF();
          for (int y = shown.top(); y <= shown.bottom(); ++y) {
            for (int x = shown.left(); x <= shown.right(); ++x) {
              const QRgb under = behind.pixel(x, y);
              // A translucent ink is mixed with the pixel beneath, channel by channel, before it
              // is compared: 255 at an alpha of 0.6 over 100 gives 193.
              const QRgb over = qRgb(qRound(colour.red() * a + qRed(under) * (1 - a)),
                                     qRound(colour.green() * a + qGreen(under) * (1 - a)),
                                     qRound(colour.blue() * a + qBlue(under) * (1 - a)));
              worst = std::min(worst, wcagContrast(over, under));
            }
          }
          return worst;
        };
        const double worst = worstOf(ink);
        // Above 128 the current ink is the light one, so its rival is the dark one. It gets the
        // same alpha, so that only the colour differs.
        QColor other = ink.lightness() > 128 ? darkInk : lightInk;
        other.setAlphaF(ink.alphaF());
        const std::string where = std::string(dark ? "dark" : "light") + " theme, " +
                                  std::to_string(hour) + " h, " + kind.name + ": " +
                                  ink.name(QColor::HexArgb).toStdString();
        // The pin's disc is a tint of the ink itself: the other ink would bring its own disc.
        if (!kind.onDisc) {
          // The margin lets a near tie pass: 4.50 against 4.54 is accepted, 4.50 against 4.60 is
          // not.
          EXPECT_GE(worst, worstOf(other) - 0.05) << where << " reads worse than the other ink";
        }
        EXPECT_GE(worst, kind.wanted) << where;
      }
    }
  }
  theme->setDark(true);
  card->setParentItem(nullptr);
}

}  // namespace
}  // namespace meridale
