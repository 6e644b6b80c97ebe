/*
 * Loads the details views into a real window over a seeded store and checks what a user would see
 * and can do. Most tests create a QML type by name, find items by object name, drive them through
 * properties, QML functions or mouse and wheel events, and then read texts, visibility, geometry
 * or rendered pixels. The views reach the store and the settings through process-wide objects,
 * which the fixture fills before a test and empties after it. Work in the views and the fake cloud
 * runs through the event loop, so nearly every step is followed by draining events before anything
 * is read.
 */
#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include <core/location/timezone_model.h>
#include <frame/frame_context.h>
#include <services/app_manager_object.h>
#include <settings/app_settings.h>
#include <sheets/bottom_sheet_host.h>
#include <shell/page_args.h>
#include <test_support/contrast.h>
#include <test_support/event_loop.h>
#include <themes/theme_object.h>
#include <views/time_controls.h>

#include "details/coordinate_dialog_state.h"
#include "details/details_page_state.h"
#include "qml_testing/qml_window.h"
#include "store_fixture.h"

using meridale::testing::wcagContrast;

namespace meridale {
namespace {

using testing::drainEvents;
using testing::findItem;
using testing::finish;
using testing::makeAccount;
using testing::makeEntity;
using testing::QmlWindow;

Entity withLocation(const Entity& entity, LocationModelPtr location) {
  Entity::Changes changes;
  changes.userLocation = std::move(location);
  return entity.copyWith(changes);
}

// The details views over a signed-in store that the views' AppManager follows. Each test also
// leaves a picture of what it shows in the build folder.
class DetailsViewsTest : public testing::StoreTest {
 protected:
  // The process-wide objects get the store and the settings box last, after init, so a view
  // created by a test finds the user and both entities loaded. Here Bob is in Chicago, unlike the
  // user, and has no coordinates yet.
  void SetUp() override {
    StoreTest::SetUp();
    auth->user = SessionUser{"u1", false};
    paris = withLocation(makeEntity("e1", "Alice", {"u1"}),
                         std::make_shared<const TimezoneModel>("Europe/Paris", 48.8566, 2.3522));
    seedServer("u1", makeAccount("u1", {"e1", "e2"}, {{"e1", {"work", "trip"}}}),
               makeEntity("u1", "Me", {"u1"}, "Asia/Kolkata"),
               {paris, makeEntity("e2", "Bob", {"u1"}, "America/Chicago")});
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
    AppManagerObject::instance()->setStore(store);
    AppSettings::instance()->setBox(settings);
  }
  // Taken down in reverse: first the views, which still read the shared objects, then the shared
  // objects' hold on the settings and the store, and last the base's store itself. Another order
  // would leave views or shared objects looking at things already gone.
  void TearDown() override {
    ui.clear();
    AppSettings::instance()->setBox(nullptr);
    AppManagerObject::instance()->setStore(nullptr);
    StoreTest::TearDown();
  }

  // Draining right after creation lets the page's start-up work finish, so tests can read loaded
  // values at once. Items loaded earlier stay alive, and one test relies on that to compare two
  // tiles.
  QQuickItem* load(const QString& type, const QVariantMap& properties = {}) {
    QQuickItem* item = ui.loadType(type, properties);
    drainEvents();
    return item;
  }
  // Packs the entity the way the page receives it when opened from elsewhere, so the tests go
  // through the same args property.
  QVariant argsOf(const Entity& entity, bool isMe = false) {
    EntityPageArgs args;
    args.id = entity.id();
    args.entity = std::make_shared<const Entity>(entity);
    args.isMe = isMe;
    return QVariant::fromValue(args);
  }
  // The offset tile and the coordinate dialog take the entity as a JSON map, so it is written out
  // as text and parsed again into a QVariant that QML can read.
  QVariant json(const Entity& entity) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(entity.toJson().dump())).toVariant();
  }
  // The name has no folder, so the file lands in the test's working directory, and a second shot
  // of the same name replaces the first.
  void shot(const char* name) {
    drainEvents();
    ui.window.grabWindow().save(QStringLiteral("%1.png").arg(QLatin1String(name)));
  }
  static QString textOf(QQuickItem* root, const QString& name) {
    QQuickItem* item = findItem(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<none>");
  }
  // Visible in Qt's sense, which needs every ancestor to be visible too. A null item counts as not
  // shown, so a negative check holds whether the view leaves the item out or hides it.
  static bool shown(QQuickItem* item) { return item != nullptr && item->isVisible(); }

  Entity paris = makeEntity("e1", "Alice", {"u1"});
  QmlWindow ui{QSize(420, 900)};
};

TEST_F(DetailsViewsTest, AnotherEntitysPageShowsItsFactsActionsAndTheUsersCard) {
  QQuickItem* page = load("EntityDetailsPage", {{"args", argsOf(paris)}});
  ASSERT_TRUE(page);
  // The state is read from the page itself: it must have subscribed without any call from the
  // test, just by being loaded.
  auto* state = page->property("pageState").value<DetailsPageState*>();
  ASSERT_TRUE(state && state->subscribed());
  EXPECT_EQ(textOf(page, "name"), u"Alice");
  EXPECT_EQ(textOf(page, "coordinates"), u"48.8566, 2.3522");
  EXPECT_FALSE(shown(findItem(page, "locationTile")));  // a plain zone
  EXPECT_TRUE(shown(findItem(page, "sunEventsTile")));
  EXPECT_EQ(textOf(page, "tagCount"), u"2 tags");
  EXPECT_TRUE(shown(findItem(page, "editAction")));
  EXPECT_TRUE(shown(findItem(page, "deleteAction")));
  EXPECT_TRUE(shown(findItem(page, "bottomBar")));
  EXPECT_TRUE(findItem(page, "coordinatesTile")->property("active").toBool());
  shot("details_page");
}

// The title strip's app name, the app bar's title and its back arrow over the page's sky, at
// every phase of Paris's day in both themes: each one's colour against every pixel rendered under
// what it writes on, itself hidden. Texts need 4.5 : 1, the arrow (an icon) 3 : 1.
TEST_F(DetailsViewsTest, TheTitleStripReadsOverThePageSkyAtEveryPhaseInBothThemes) {
  // The strip as tall as in the program's window, over its caption buttons' band.
  FrameContext::instance()->setWindowToolbarHeight(32);
  QQuickItem* page = load("EntityDetailsPage", {{"args", argsOf(paris)}});
  ASSERT_TRUE(page);
  auto* sky = findItem(page, "pageSky");
  auto* card = findItem(page, "entityCard");
  ASSERT_TRUE(sky && card);
  auto* slider = card->property("slider").value<QQuickItem*>();
  ASSERT_TRUE(slider);
  sky->setProperty("transition", 1);  // None: each pinned hour at once
  auto* appName = findItem(page, "app-title");
  auto* back = findItem(page, "backButton");
  QQuickItem* title = nullptr;
  const QString titleText =
      page->property("pageState").value<QObject*>()->property("title").toString();
  // The title is recognised by its text and type, as the test has no object name to look for; with
  // several matches the last one is used.
  for (auto* item : page->findChildren<QQuickItem*>())
    if (item->inherits("QQuickText") && item->property("text").toString() == titleText)
      title = item;
  ASSERT_TRUE(appName && back && title);
  // A text item's bounding box is the part its text covers.
  auto written = [](QQuickItem* item) {
    // toAlignedRect rounds outwards to whole pixels, so pixels only partly under the text are
    // measured as well.
    return item->mapRectToScene(item->boundingRect()).toAlignedRect();
  };
  ThemeObject* theme = ThemeObject::of(page);
  ASSERT_TRUE(theme);
  for (bool dark : {true, false}) {
    theme->setDark(dark);
    page->setProperty("dark", dark);
    // Steps through 0.5, 2, 3.5 and so on up to 23, which makes 16 hours per theme. These values
    // are exact in binary, so the sum doesn't drift.
    for (double hour = 0.5; hour < 24; hour += 1.5) {
      // The slider works in fractions of a day: 12.5 h is sent as about 0.52. Ending a change pins
      // that time on the page, and the sky follows it.
      QMetaObject::invokeMethod(slider, "changeEnded", Q_ARG(QVariant, QVariant(hour / 24)));
      drainEvents();
      // The picture is dropped; the call is there to render a frame, so that the positions and
      // colours read next belong to this hour.
      ui.window.grabWindow();
      const QRectF arrow = back->mapRectToScene(back->boundingRect());
      struct Kind {
        const char* name;
        QQuickItem* item;
        QColor ink;
        QRect box;
        double wanted;
      } kinds[] = {
          {"app name", appName, appName->property("color").value<QColor>(), written(appName), 4.5},
          {"title", title, title->property("color").value<QColor>(), written(title), 4.5},
          // The 20 px arrow in the middle of its button.
          {"back arrow", back, back->property("foregroundColor").value<QColor>(),
           QRectF(arrow.center() - QPointF(10, 10), QSizeF(20, 20)).toAlignedRect(), 3.0}};
      for (const Kind& kind : kinds) {
        // Opacity instead of visibility: a hidden item could make a layout close the gap and move
        // its neighbours, while a transparent one keeps its place and merely uncovers what is
        // behind it.
        kind.item->setOpacity(0);
        const QImage behind = ui.window.grabWindow().convertToFormat(QImage::Format_RGB32);
        kind.item->setOpacity(1);
        // Cut to the picture so that pixel() is never asked for a point outside it. The check
        // below matters because an empty box would skip the loops and pass with the starting
        // value.
        const QRect box = kind.box.intersected(behind.rect());
        ASSERT_FALSE(box.isEmpty()) << kind.name;
        // 21 is the highest ratio there is, black on white: (1 + 0.05) / (0 + 0.05). Any pixel can
        // therefore only lower it, and the least readable one decides.
        double worst = 21;
        // QRect's bottom() and right() name the last row and column inside the box, so the loops
        // include them.
        for (int y = box.top(); y <= box.bottom(); ++y)
          for (int x = box.left(); x <= box.right(); ++x)
            worst = std::min(worst, wcagContrast(kind.ink.rgb(), behind.pixel(x, y)));
        EXPECT_GE(worst, kind.wanted) << (dark ? "dark" : "light") << " theme, " << hour << " h, "
                                      << kind.name << ": " << kind.ink.name().toStdString();
      }
    }
  }
  // The frame context is shared by the whole process, so the strip's height has to go back to 0,
  // or later tests would lay out their pages beneath a 32 px strip.
  theme->setDark(true);
  FrameContext::instance()->setWindowToolbarHeight(0);
}

// In the program's default window (360 x 700) the actions scroll clear of the user's own card
// at the bottom: each can be clicked whole.
TEST_F(DetailsViewsTest, InTheDefaultWindowEveryActionScrollsClearOfTheBottomCard) {
  ui.window.resize(360, 700);
  QQuickItem* page = load("EntityDetailsPage", {{"args", argsOf(paris)}});
  ASSERT_TRUE(page);
  // The page is given its size as well as the window, so that its layout really is the narrow one
  // being tested.
  page->setSize(QSizeF(360, 700));
  drainEvents();
  QQuickItem* scroller = findItem(page, "detailsScroller");
  QQuickItem* bar = findItem(page, "bottomBar");
  ASSERT_TRUE(scroller && bar);
  const auto centre = [](QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  };
  // Thirty turns of one notch each; a negative angle scrolls down. That is meant to be more than
  // the list needs, so it ends at its bottom whatever its exact height.
  for (int i = 0; i < 30; ++i) {
    const QPointF at = centre(scroller);
    QWheelEvent wheel(at, ui.window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // A list takes a wheel turn only after the one before it in time.
    wheel.setTimestamp(static_cast<quint64>(1000 + 40 * i));
    QCoreApplication::sendEvent(&ui.window, &wheel);
    QTest::qWait(30);
  }
  QTest::qWait(1000);  // the wheel's flick settles
  const double barTop = bar->mapToScene(QPointF(0, 0)).y();
  for (const char* name : {"shareAction", "editAction", "deleteAction"}) {
    QQuickItem* action = findItem(page, name);
    ASSERT_TRUE(action) << name;
    // Scene coordinates grow downwards, so the action's lower edge must be at or above the card's
    // upper edge; any overlap would let the card cover part of the button.
    EXPECT_LE(action->mapToScene(QPointF(0, action->height())).y(), barTop) << name;
  }
  shot("details_page_narrow");
}

TEST_F(DetailsViewsTest, TheUsersOwnPageOnlyShares) {
  // The user's own entity is passed with the isMe flag, which is what takes away editing, deleting
  // and the card at the bottom.
  QQuickItem* page = load("EntityDetailsPage", {{"args", argsOf(*store->user(), true)}});
  ASSERT_TRUE(page);
  EXPECT_TRUE(shown(findItem(page, "shareAction")));
  EXPECT_FALSE(shown(findItem(page, "editAction")));
  EXPECT_FALSE(shown(findItem(page, "deleteAction")));
  EXPECT_FALSE(shown(findItem(page, "bottomBar")));
  // No coordinates on a plain zone: "Not set", and the row takes no press.
  EXPECT_TRUE(shown(findItem(page, "notSet")));
  EXPECT_FALSE(findItem(page, "coordinatesTile")->property("active").toBool());
  shot("details_page_me");
}

TEST_F(DetailsViewsTest, TheShareSheetShowsTheInstantPinnedOnThePage) {
  // The share sheet opens in a BottomSheetHost, so this scene puts one over the page, as its
  // sibling. The alias lets the test reach the page from the root.
  QQuickItem* root = ui.create(R"(Item {
    id: root
    property var args
    property alias page: page
    width: 420; height: 900
    EntityDetailsPage { id: page; anchors.fill: parent; args: root.args }
    BottomSheetHost { objectName: "sheetHost"; anchors.fill: parent }
})",
                               {{"args", argsOf(paris)}});
  ASSERT_TRUE(root);
  root->setParentItem(ui.window.contentItem());
  ui.window.show();
  // The mouse events below are sent to the window, so it has to be on screen before the first
  // press.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
  drainEvents();
  auto* page = root->property("page").value<QQuickItem*>();
  auto* pageStore = page->property("timeStore").value<TimeControlsStore*>();
  ASSERT_TRUE(pageStore);
  // Scrub the page's card: a time is pinned on the page's own store.
  QQuickItem* card = findItem(page, "entityCard");
  ASSERT_TRUE(card);
  // The press lands in the middle of the card's width, three quarters of the way down. Ten moves
  // of 10 px follow, because a drag has to travel before it is told apart from a click.
  const QPoint from = card->mapToScene(QPointF(card->width() / 2, card->height() * 0.75)).toPoint();
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, from);
  for (int dx = 10; dx <= 100; dx += 10) QTest::mouseMove(&ui.window, from + QPoint(dx, 0));
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, from + QPoint(100, 0));
  drainEvents();
  ASSERT_TRUE(pageStore->isCustom());
  // Kept before the sheet opens, so the later comparison would notice if opening the sheet moved
  // or dropped the pinned time.
  const TimePoint pinned = pageStore->customDateTime()->instant;

  QQuickItem* share = findItem(page, "shareAction");
  ASSERT_TRUE(shown(share));
  QTest::mouseClick(&ui.window, Qt::LeftButton, {},
                    share->mapToScene(QPointF(share->width() / 2, share->height() / 2)).toPoint());
  // Opening the sheet takes several rounds of the event loop, as its content is created and bound
  // step by step.
  for (int i = 0; i < 10; ++i) drainEvents();
  auto* host = qobject_cast<BottomSheetHost*>(findItem(root, "sheetHost"));
  ASSERT_TRUE(host);
  ASSERT_EQ(host->count(), 1);
  // In a sheet of radius 16.
  EXPECT_EQ(host->routes().front()->radius(), 16);
  QQuickItem* passport = nullptr;
  // The passport is recognised by having a passportState property, since isValid() is false for a
  // property that an item doesn't have.
  for (QQuickItem* item : testing::descendants(host)) {
    if (item->property("passportState").isValid()) passport = item;
  }
  ASSERT_TRUE(passport) << "no passport in the share sheet";
  // The sheet's passport reads the page's store: the pinned instant, not now.
  auto* shownStore = passport->property("store").value<TimeControlsStore*>();
  // The same object, not merely the same time: a copy of the store would pass the check on the
  // instant but no longer follow the page.
  EXPECT_EQ(shownStore, pageStore);
  ASSERT_TRUE(shownStore && shownStore->customDateTime());
  EXPECT_EQ(shownStore->customDateTime()->instant, pinned);
  shot("details_share_pinned");
}

TEST_F(DetailsViewsTest, ARefusedDeleteKeepsThePageAndShowsTheError) {
  cloud->refusePaths["entities/e1"] = "permission-denied";
  QQuickItem* page = load("EntityDetailsPage", {{"args", argsOf(paris)}});
  ASSERT_TRUE(page);
  QVariant ignored;
  // Calls the page's own functions in the order of a user's two steps, the request and then the
  // confirmation, without clicking through the question between them.
  QMetaObject::invokeMethod(page, "onDelete");
  drainEvents();
  QMetaObject::invokeMethod(page, "confirmDelete", Q_RETURN_ARG(QVariant, ignored));
  // The refusal has to travel from the cloud through the store to the page, which takes more than
  // one round of events.
  for (int i = 0; i < 20; ++i) drainEvents();
  // Looked up among the page's QObject children and not with findItem, so it is found even if it
  // isn't an item in the visual tree.
  auto* error = page->findChild<QObject*>("deleteError");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->property("opened").toBool());
  EXPECT_EQ(error->property("message").toString(),
            u"The entry could not be deleted. Please try again.");
  bool kept = false;
  for (const auto& entity : store->entities()) kept = kept || entity.id() == "e1";
  EXPECT_TRUE(kept);
  shot("details_delete_refused");
}

TEST_F(DetailsViewsTest, TheCoordinateSheetChecksSavesWestAsWestAndKeepsARefusal) {
  // The dialog gets Bob as the store holds him now. He has no coordinates, hence the empty field
  // and the hidden clear button below.
  QQuickItem* sheet = load("CoordinateInputDialog", {{"entity", json(*[&] {
                                                        for (const auto& e : store->entities())
                                                          if (e.id() == "e2")
                                                            return std::optional<Entity>(e);
                                                        return std::optional<Entity>();
                                                      }())}});
  ASSERT_TRUE(sheet);
  auto* input = findItem(sheet, "coordinatesInput");
  ASSERT_TRUE(input);
  EXPECT_EQ(input->property("text").toString(), u"");
  EXPECT_FALSE(shown(findItem(sheet, "clearButton")));

  QVariant ignored;
  // One number only, so the save stops at the check and the field explains why; nothing is sent to
  // the cloud.
  input->setProperty("text", u"41.88"_qs);
  QMetaObject::invokeMethod(sheet, "onSave", Q_RETURN_ARG(QVariant, ignored));
  drainEvents();
  EXPECT_EQ(textOf(sheet, "fieldError"), u"Less than two numbers found.");

  input->setProperty("text", u"41.88, -87.62 W"_qs);
  QMetaObject::invokeMethod(sheet, "onSave", Q_RETURN_ARG(QVariant, ignored));
  for (int i = 0; i < 20; ++i) drainEvents();
  LocationModelPtr stored;
  for (const auto& entity : store->entities())
    if (entity.id() == "e2") stored = entity.userLocation();
  ASSERT_TRUE(stored);
  // Read back from the store and not from the dialog, so this shows that the value was written and
  // that the W after the minus sign did not turn it east.
  EXPECT_EQ(stored->latitude(), 41.88);
  EXPECT_EQ(stored->longitude(), -87.62);

  // Set only now, so that the save above could go through. From here on each write to Bob's
  // document is refused.
  cloud->refusePaths["entities/e2"] = "permission-denied";
  // A valid text on purpose: it passes the check, so the message that appears must come from the
  // refused write.
  input->setProperty(
      "text",
      u"...latitude of Chicago, IL, USA is 41.881832, and the longitude is -87.623177..."_qs);
  QMetaObject::invokeMethod(sheet, "onSave", Q_RETURN_ARG(QVariant, ignored));
  for (int i = 0; i < 20; ++i) drainEvents();
  EXPECT_EQ(textOf(sheet, "fieldError"), u"Failed to save changes. Please try again.");
  shot("details_coordinates_refused");
}

TEST_F(DetailsViewsTest, EveryOffsetTileFollowsTheReferenceZone) {
  // Two tiles for the same entity, neither told about the other, show that the choice is kept in
  // the shared settings and that both listen to it.
  QQuickItem* first = load("EntityDetailsOffsetTile", {{"entity", json(paris)}});
  QQuickItem* second = load("EntityDetailsOffsetTile", {{"entity", json(paris)}});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(textOf(first, "referenceName"), u"UTC");
  AppSettings::instance()->setDetailsReferenceTimezone(u"Asia/Kolkata"_qs);
  drainEvents();
  EXPECT_EQ(textOf(first, "referenceName"), u"Kolkata");
  EXPECT_EQ(textOf(second, "referenceName"), u"Kolkata");
  // Paris is behind Kolkata in summer and winter alike, so the minus sign doesn't depend on the
  // day the test runs.
  EXPECT_TRUE(textOf(second, "offset").startsWith(u'-'));
  AppSettings::instance()->setDetailsReferenceTimezone(u"Europe/Paris"_qs);
  drainEvents();
  // The entity's own zone: no difference, drawn in the inherited colour.
  EXPECT_EQ(first->property("offset").toMap().value("sign").toInt(), 0);
  // A name the database does not know reads UTC; the stored text stays.
  AppSettings::instance()->setDetailsReferenceTimezone(u"Mars/Olympus_Mons"_qs);
  drainEvents();
  EXPECT_EQ(textOf(first, "referenceName"), u"UTC");
  EXPECT_EQ(AppSettings::instance()->detailsReferenceTimezone(), u"Mars/Olympus_Mons");
}

}  // namespace
}  // namespace meridale
