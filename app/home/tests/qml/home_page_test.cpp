/*
 * Loads the home page into a real window, drives it with the mouse, the keyboard and calls on its
 * store, and checks rows, chips, menus, focus, search and posted statistics. SetUp provides a
 * source that reads the fixture's state; load() then builds the page and picks up the store the
 * page holds, so the services must be in place before it. Animations move only as far as a test
 * steps them, while pop-ups and posts are awaited in real time. TearDown removes the page before
 * the shared services are restored.
 */
#include <gtest/gtest.h>
#include <test_support/event_loop.h>
#include <QJSValue>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <chrono>

#include <core/location/timezone_model.h>
#include <home/home_view_services.h>
#include <services/app_manager_state.h>
#include <services_system/stat_service.h>
#include <views/time_controls.h>

#include "fake_stats_endpoint.h"
#include "qml_testing/inert_view_services.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"
#include "step_animations.h"

namespace meridale {
namespace {

Entity entity(const std::string& id, const std::string& name, const std::string& zone, double lat,
              double lon) {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = id;
  fields.name = name;
  fields.userLocation = std::make_shared<const TimezoneModel>(zone, lat, lon);
  return Entity(std::move(privacy), std::move(fields));
}

// A signed-in user with eight entities, three tagged "Work" and two "Family".
class HomePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.user.set(entity("me", "Me", "Europe/Berlin", 52.5, 13.4));
    state.syncingUser.set(false);
    state.syncingAccount.set(false);
    state.syncingEntities.set(false);
    setEntities({entity("a", "Tokyo office", "Asia/Tokyo", 35.7, 139.7),
                 entity("b", "Mum", "Europe/Lisbon", 38.7, -9.1),
                 entity("c", "Sam", "America/New_York", 40.7, -74.0),
                 entity("d", "Priya", "Asia/Kolkata", 28.6, 77.2),
                 entity("e", "Sydney", "Australia/Sydney", -33.9, 151.2),
                 entity("f", "Dad", "Europe/London", 51.5, -0.1),
                 entity("g", "Lagos team", "Africa/Lagos", 6.5, 3.4),
                 entity("h", "Lima", "America/Lima", -12.0, -77.0)});
    // The home services start out inert and only the source is replaced, so the rest of the page's
    // services do nothing of their own here.
    HomeViewServices home = testing::InertViewScope::home();
    home.source = [this] {
      HomeStoreSource source;
      source.user = [this] { return state.userView.value(); };
      source.account = [this] { return state.account.value(); };
      source.entities = [this] { return state.entities.value(); };
      source.syncing = [this] { return state.syncing.value(); };
      // Each order is accepted at once and kept in orders. The state is not updated, so an order
      // seen later in the store is the one the store holds itself.
      source.setEntityIdsOrder = [this](std::vector<std::string> order) -> QCoro::Task<bool> {
        orders.push_back(std::move(order));
        co_return true;
      };
      return source;
    };
    testing::testViewScope().provide(std::move(home));
    ui.window.resize(420, 900);
    ui.window.show();
    // Mouse and key events need a window that is really on screen, so no test starts before it is
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
  }
  void TearDown() override {
    // The page goes first: its store reads the fixture's state through callbacks that capture
    // this.
    ui.clear();
    testing::restoreInertViewServices();
  }

  // Tags are set for fixed ids whatever the list holds, so a shorter list leaves tags for entities
  // that are not there. An empty list gets no tags at all. "Work" is set before "Family", which is
  // the order the chips are expected in.
  void setEntities(const std::vector<Entity>& list) {
    std::vector<std::string> ids;
    for (const auto& e : list) ids.push_back(e.id());
    EntityTags tags;
    if (!list.empty()) {
      tags.set("a", {"Work"});
      tags.set("c", {"Work", "Family"});
      tags.set("g", {"Work"});
      tags.set("f", {"Family"});
    }
    Account::Fields fields;
    fields.id = "u1";
    fields.entityIds = ids;
    fields.tags = tags;
    // The list and the account that orders it are changed within one scope, as parts of a single
    // update.
    ActionScope scope;
    state.unsortedEntities.set(SharedList<Entity>(list));
    state.account.set(Account(std::move(fields)));
  }

  // Builds the page with the overlay layer declared after it, so that what the layer shows lies on
  // top. The wrapper and the store are borrowed from the page and are valid only until ui.clear().
  // The last step carries the opening animations forward, so tests begin with a page at rest.
  void load() {
    root = ui.create(R"(Item {
    anchors.fill: parent
    property alias wrapper: wrapper
    HomePageWrapper { id: wrapper; anchors.fill: parent }
    OverlayLayer { anchors.fill: parent }
})");
    ASSERT_NE(root, nullptr);
    root->setParentItem(ui.window.contentItem());
    wrapper = root->property("wrapper").value<QQuickItem*>();
    store = wrapper->property("homeStore").value<HomeStore*>();
    animations.step(800);
  }
  QQuickItem* find(const char* name) { return root->findChild<QQuickItem*>(name); }
  // Views made by lists and repeaters have no object parent: search the visual tree.
  static void findItems(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (item->objectName() == name) out.push_back(item);
    for (QQuickItem* child : item->childItems()) findItems(child, name, out);
  }
  // The same object name can belong to several items, such as a tag's chip in two different rows.
  // The first visible one in tree order is returned, or null when none is shown, so look an item
  // up again after the page has changed.
  QQuickItem* findVisible(const char* name) {
    QList<QQuickItem*> found;
    findItems(root, QString::fromLatin1(name), found);
    for (QQuickItem* item : found) {
      if (item->isVisible()) return item;
    }
    return nullptr;
  }
  // The result stays null when the list has no item for the index, for example a row too far out
  // of view to have been made.
  QQuickItem* rowAt(QQuickItem* list, int index) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                              Q_ARG(int, index));
    return item;
  }
  // QTest's mouse calls take window positions, and the scene's coordinates are the window's.
  QPoint centre(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }

  // Declared before ui, so it is destroyed after the window whose page reads it.
  AppManagerState state;
  std::vector<std::vector<std::string>> orders;
  StepAnimations animations;
  testing::QmlWindow ui;
  QQuickItem* root = nullptr;
  QQuickItem* wrapper = nullptr;
  HomeStore* store = nullptr;
};

TEST_F(HomePageTest, ListsTheCardsWithTheirTagsAndFiltersThem) {
  load();
  QQuickItem* list = find("homeList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->property("count").toInt(), 8);
  EXPECT_EQ(store->liveTagList(), (QStringList{"Work", "Family"}));
  const QString shot = qEnvironmentVariable("MERIDALE_HOME_SCREENSHOT");
  // A picture is saved only when the environment variable names a file; an ordinary run skips
  // this.
  if (!shot.isEmpty()) ui.window.grabWindow().save(shot);

  // Either selected tag shows its rows; the others fold away.
  store->toggleTag("Family");
  animations.step(700);
  // A filtered row is not removed but folded to height 0, so the indexes stay those of the full
  // list: 0 is Tokyo, 1 Mum, 2 Sam.
  EXPECT_DOUBLE_EQ(rowAt(list, 0)->height(), 0);  // Tokyo: Work only
  EXPECT_GT(rowAt(list, 2)->height(), 100);       // Sam: both
  store->toggleTag("Work");
  animations.step(700);
  // With both tags chosen a row needs only one of them: Tokyo has "Work" alone and comes back.
  EXPECT_GT(rowAt(list, 0)->height(), 100);
  EXPECT_DOUBLE_EQ(rowAt(list, 1)->height(), 0);  // Mum: none
}

TEST_F(HomePageTest, ATagsCountFollowsAnAccountOnlyChange) {
  load();
  QQuickItem* chip = findVisible("tagChip_Work");
  ASSERT_NE(chip, nullptr);
  // Reads the text really drawn in the badge, which could lag behind the chip's count property. A
  // missing badge gives an empty string, so the comparison fails without a crash.
  const auto badgeText = [&] {
    QList<QQuickItem*> badges;
    findItems(chip, "tagCountBadge", badges);
    if (badges.isEmpty()) return QString();
    for (QQuickItem* child : badges.front()->childItems()) {
      if (child->property("text").isValid()) return child->property("text").toString();
    }
    return QString();
  };
  // The three are a, c and g.
  EXPECT_EQ(badgeText(), "3");
  // The edit page (or another device) adds "Work" to Mum: the entities stay as they are, only
  // the account's tags change.
  Account::Fields fields;
  fields.id = "u1";
  // The ids are copied unchanged, so that the tags are the only difference between the old and the
  // new account.
  fields.entityIds = state.account.value()->entityIds();
  EntityTags tags = state.account.value()->tags();
  tags.set("b", {"Work"});
  fields.tags = tags;
  {
    ActionScope scope;
    state.account.set(Account(std::move(fields)));
  }
  animations.step(400);
  // Mum joins a, c and g, making 4. The store, the chip and the drawn text are checked in turn,
  // which tells at which stage an update stopped.
  EXPECT_EQ(store->tagCount("Work"), 4);
  EXPECT_EQ(chip->property("count").toInt(), 4);
  EXPECT_EQ(badgeText(), "4");
}

TEST_F(HomePageTest, ChoosingATagChipFiltersShowsTheGroupCardAndEndsReordering) {
  load();
  // Reordering is switched on beforehand so that the choice of a tag has something to end.
  store->setIsReorderable(true);
  animations.step(100);
  QQuickItem* chip = findVisible("tagChip_Work");
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->property("count").toInt(), 3);
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre(chip));
  animations.step(500);
  EXPECT_EQ(store->selectedTagList(), QStringList{"Work"});
  EXPECT_FALSE(store->isReorderable());
  QQuickItem* group = findVisible("homeGroupCard");
  ASSERT_NE(group, nullptr);
  auto* groupState = group->property("groupState").value<QObject*>();
  EXPECT_EQ(groupState->property("memberCount").toInt(), 3);
  EXPECT_EQ(groupState->property("title").toString(), "Work");
  EXPECT_GT(find("homeGroupHeader")->height(), 100);

  // The group card's title-row action empties the filter; the card leaves.
  group->property("tapAction").value<QJSValue>().call();
  animations.step(500);
  EXPECT_TRUE(store->selectedTagList().isEmpty());
  // The header stays in the tree with height 0, hence find() and not findVisible().
  EXPECT_DOUBLE_EQ(find("homeGroupHeader")->height(), 0);
}

// A chip chosen and let go from the keyboard: its row gives way to the other, and the focus is
// on the same tag there each time, not on a chip no longer shown.
TEST_F(HomePageTest, AChipChosenFromTheKeyboardKeepsTheFocusOnItsTag) {
  load();
  QQuickItem* chip = findVisible("tagChip_Work");
  ASSERT_NE(chip, nullptr);
  QMetaObject::invokeMethod(chip, "takeFocus");
  // The first Space chooses the tag and the second lets it go. No focus is set between the passes,
  // so the second key arrives only if the first pass left the focus on the right chip.
  for (const bool filtering : {true, false}) {
    SCOPED_TRACE(filtering ? "chosen" : "let go");
    QTest::keyClick(&ui.window, Qt::Key_Space);
    animations.step(500);
    testing::drainEvents();
    EXPECT_EQ(store->selectedTagList().isEmpty(), !filtering);
    QQuickItem* focused = ui.window.activeFocusItem();
    ASSERT_NE(focused, nullptr);
    // The chip is looked up afresh, because the one shown now may be another item than the one
    // that took the key.
    QQuickItem* shown = findVisible("tagChip_Work");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->property("keyFocused").toBool()) << focused->metaObject()->className();
    EXPECT_TRUE(focused->isVisible());
  }
}

// Opened from the keyboard, the sort menu takes the keys on the order in use: the arrows move
// between the orders, Enter takes one, Escape closes it; the focus is back on its button after.
TEST_F(HomePageTest, TheSortMenuOpenedByKeysTakesTheArrowsAndGivesTheFocusBack) {
  load();
  QQuickItem* sort = findVisible("homeSortButton");
  ASSERT_NE(sort, nullptr);
  // The focus belongs to the button's inner item, given by its "well" property, so that is what
  // must have it again at the end.
  auto* button = sort->property("well").value<QQuickItem*>();
  ASSERT_NE(button, nullptr);
  button->forceActiveFocus(Qt::TabFocusReason);
  // After each key the animations are stepped and queued events delivered, so the next key finds
  // the focus already moved.
  const auto pressKey = [&](Qt::Key key) {
    QTest::keyClick(&ui.window, key);
    animations.step(600);
    testing::drainEvents();
  };
  // Walks up from the item with the active focus, so focus on something inside the named option
  // counts too.
  const auto focusIn = [&](const char* name) {
    QQuickItem* target = findVisible(name);
    for (QQuickItem* item = ui.window.activeFocusItem(); item; item = item->parentItem())
      if (target != nullptr && item == target) return true;
    return false;
  };
  // The pop-over is placed on the frames of the program's own clock.
  const auto menuShown = [&](bool shown) {
    // Open means visible and enabled, ready for keys; closed means that no visible menu is left.
    return QTest::qWaitFor([&] {
      QQuickItem* menu = findVisible("homeSortMenu");
      return shown ? menu != nullptr && menu->isEnabled() : menu == nullptr;
    });
  };
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(menuShown(true));
  EXPECT_TRUE(focusIn("homeSort0"));
  // From option 0 the keys go to 1, to 2 and back to 1, which tries both directions and ends on a
  // different order than the one in use.
  pressKey(Qt::Key_Down);
  pressKey(Qt::Key_Down);
  pressKey(Qt::Key_Up);
  EXPECT_TRUE(focusIn("homeSort1"));
  pressKey(Qt::Key_Return);
  EXPECT_EQ(store->sortBy(), SortBy::name);
  EXPECT_TRUE(menuShown(false));
  EXPECT_TRUE(button->hasActiveFocus());
  // Again on the order now in use; Escape changes nothing.
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(menuShown(true));
  // The menu now opens on option 1, the order just taken, and not on the first one.
  EXPECT_TRUE(focusIn("homeSort1"));
  pressKey(Qt::Key_Escape);
  EXPECT_TRUE(menuShown(false));
  EXPECT_EQ(store->sortBy(), SortBy::name);
  EXPECT_TRUE(button->hasActiveFocus());
}

TEST_F(HomePageTest, ChoosingATagChipPostsTagsFilteredOnceAndLettingItGoNothing) {
  testing::FakeStatsEndpoint stats;
  // The endpoint is set before the page is loaded and a chip is tapped, so that the posts reach
  // the fake one.
  StatService::configure({stats.endpoint(), std::chrono::seconds(10)});
  const auto filtered = [&stats] {
    // Whole bodies are compared, so other statistics posted meanwhile are not counted.
    return std::count(stats.bodies.begin(), stats.bodies.end(), R"({"label":"tags_filtered"})");
  };
  const auto tap = [this](const char* name) {
    QQuickItem* chip = findVisible(name);
    ASSERT_NE(chip, nullptr) << name;
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre(chip));
    animations.step(500);
  };
  load();

  tap("tagChip_Family");
  EXPECT_EQ(store->selectedTagList(), QStringList{"Family"});
  // The post arrives asynchronously, so the test waits for it instead of reading the count
  // straight after the tap.
  EXPECT_TRUE(QTest::qWaitFor([&] { return filtered() >= 1; }));
  // Letting the tag go posts nothing: the next choice is the second statistic, not the third.
  tap("tagChip_Family");
  EXPECT_TRUE(store->selectedTagList().isEmpty());
  // The tag row is back whole at the top of the list, not scrolled off above it.
  QQuickItem* work = findVisible("tagChip_Work");
  ASSERT_NE(work, nullptr);
  // A position below 0 in the list's own coordinates would put the chip above its visible top
  // edge, out of reach of the next tap.
  EXPECT_GE(work->mapToItem(find("homeList"), QPointF(0, 0)).y(), 0);
  tap("tagChip_Work");
  EXPECT_TRUE(QTest::qWaitFor([&] { return filtered() >= 2; }));
  // The wait above ends at the second post. This extra time lets a surplus one arrive, so that the
  // exact count can fail.
  QTest::qWait(100);
  EXPECT_EQ(filtered(), 2);
  // The configuration is shared by the whole program, so it is put back for the tests that follow.
  StatService::configure(StatService::defaultConfig());
}

TEST_F(HomePageTest, DraggingTheThirdRowAboveTheFirstStoresThatOrder) {
  load();
  QQuickItem* list = find("homeList");
  store->setIsReorderable(true);
  animations.step(100);
  QQuickItem* third = rowAt(list, 2);
  QQuickItem* first = rowAt(list, 0);
  ASSERT_NE(third, nullptr);
  const QPoint from = centre(third);
  // The target is 10 pixels below the first row's top edge, well above its middle, so the dragged
  // row lands before it.
  const QPoint to = first->mapToScene(QPointF(first->width() / 2, 10)).toPoint();
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, from);
  // The way is split into ten equal moves with a 16 ms step after each, so the list can follow the
  // pointer as in a real drag. The last move, i = 10, lands exactly on the target.
  for (int i = 1; i <= 10; ++i) {
    QTest::mouseMove(&ui.window, from + (to - from) * i / 10);
    animations.step(16);
  }
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, to);
  animations.step(100);
  // The whole drag gives a single write, although the row passes two others on its way.
  ASSERT_EQ(orders.size(), 1u);
  // Moving index 2 to 0 turns a, b, c into c, a, b; only these three places are compared.
  EXPECT_EQ(std::vector<std::string>(orders[0].begin(), orders[0].begin() + 3),
            (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(store->entities()[0].id(), "c");
}

// A list card's slider drags like the user's own card's: every card follows the pinned
// instant. The card's menu lies under its controls and opens on a long press or a secondary
// click elsewhere on the card, and on a press held still on the slider.
TEST_F(HomePageTest, AListCardsSliderScrubsEveryCardAndItsMenuOpensAroundIt) {
  load();
  QQuickItem* list = find("homeList");
  QQuickItem* row = rowAt(list, 1);
  ASSERT_NE(row, nullptr);
  QQuickItem* card = row->property("card").value<QQuickItem*>();
  QQuickItem* slider = card->property("slider").value<QQuickItem*>();
  auto* timeControls = wrapper->property("timeControls").value<TimeControlsStore*>();
  ASSERT_TRUE(slider && timeControls);
  QQuickItem* other = rowAt(list, 0)->property("card").value<QQuickItem*>();
  // Another card's position is noted before the drag, to show later that it moved along.
  const QString before =
      other->property("cardState").value<QObject*>()->property("shownFraction").toString();

  // Ten moves of 8 pixels take the pointer 80 pixels to the right, starting from the slider's
  // centre.
  const QPoint from = centre(slider);
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 10; ++i) {
    QTest::mouseMove(&ui.window, from + QPoint(8 * i, 0));
    animations.step(16);
  }
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, from + QPoint(80, 0));
  animations.step(100);
  EXPECT_TRUE(timeControls->isCustom());
  EXPECT_TRUE(slider->property("value").isValid());
  // Only Mum's slider was dragged. Tokyo's card can change only through the instant the two share
  // in the time controls.
  EXPECT_NE(other->property("cardState").value<QObject*>()->property("shownFraction").toString(),
            before);

  QObject* menu = card->findChild<QObject*>("contextMenuHook")->property("item").value<QObject*>();
  ASSERT_NE(menu, nullptr);
  auto* popup = menu->property("popup").value<QObject*>();
  const auto opened = [&] { return popup->property("opened").toBool(); };
  // Waits until the pop-up is no longer visible, so that the next press reaches the card and not a
  // menu still closing.
  const auto close = [&] {
    QMetaObject::invokeMethod(popup, "close");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 10000));
  };
  // A secondary click on the slider, a long press on the header, a press held on the slider.
  QTest::mouseClick(&ui.window, Qt::RightButton, {}, centre(slider));
  EXPECT_TRUE(QTest::qWaitFor(opened, 10000));
  close();
  QQuickItem* header = card->property("header").value<QQuickItem*>();
  // A point inside the header, 60 across and 20 down from its corner, away from the slider.
  const QPoint title = header->mapToScene(QPointF(60, 20)).toPoint();
  for (const QPoint at : {title, centre(slider)}) {
    // The button is held until the menu has opened and is released only then, since an earlier
    // release would end the long press.
    QTest::mousePress(&ui.window, Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor(opened, 10000)) << at.x() << "," << at.y();
    QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, at);
    close();
  }
}

TEST_F(HomePageTest, SearchFindsTagsAndOffersToAddWhenNothingMatches) {
  load();
  QQuickItem* field = find("homeSearchField");
  ASSERT_NE(field, nullptr);
  store->setShowSearchView(true);
  // The text is set directly on the field, so this test covers the search itself and not the
  // typing.
  field->setProperty("text", "work");
  animations.step(400);
  QQuickItem* results = find("homeSearchBody");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->property("matchingTags").toStringList(), QStringList{"Work"});
  EXPECT_FALSE(results->property("nothing").toBool());

  // No entity or tag is close to this text, which is the state in which the page offers to add
  // one.
  field->setProperty("text", "zzzz");
  animations.step(100);
  EXPECT_TRUE(results->property("nothing").toBool());

  // The tag found is a group card of that tag alone; a tap filters the list by it.
  field->setProperty("text", "work");
  animations.step(400);
  QQuickItem* tagCard = findVisible("searchTagCard_Work");
  ASSERT_NE(tagCard, nullptr);
  EXPECT_EQ(tagCard->property("groupState").value<QObject*>()->property("memberCount").toInt(), 3);
  tagCard->property("tapAction").value<QJSValue>().call();
  EXPECT_EQ(store->selectedTagList(), QStringList{"Work"});
  // Choosing the tag also closes the search, so the filtered list is what the user sees next.
  EXPECT_FALSE(store->showSearchView());
}

TEST_F(HomePageTest, TheScrollBarShowsOnlyWhenTheListHasMoreThanItShows) {
  // The bar's thumb with the list scrolled or at rest, by the "always show" setting's policy.
  const auto thumbOpacity = [&](const char* policy, bool active) {
    QQuickItem* bar = find("homeScrollBar");
    // No real opacity is negative, so a missing bar fails the comparison instead of crashing on
    // null.
    if (bar == nullptr) return -1.0;
    bar->setProperty("policy", QString::fromLatin1(policy));
    bar->setProperty("active", active);
    animations.step(400);
    return bar->property("contentItem").value<QQuickItem*>()->opacity();
  };
  load();
  // Eight cards are taller than the window. The bar then shows at rest under "AlwaysOn", and under
  // "AsNeeded" only while active.
  EXPECT_EQ(thumbOpacity("AlwaysOn", false), 1);
  EXPECT_EQ(thumbOpacity("AsNeeded", false), 0);
  EXPECT_EQ(thumbOpacity("AsNeeded", true), 1);

  // One card: nothing to scroll, no bar at all.
  setEntities({entity("a", "Tokyo office", "Asia/Tokyo", 35.7, 139.7)});
  animations.step(800);
  // The checks below mean something only once the list really is down to one row.
  ASSERT_EQ(find("homeList")->property("count").toInt(), 1);
  // Even "AlwaysOn" gives way when everything fits.
  EXPECT_EQ(thumbOpacity("AlwaysOn", false), 0);
  EXPECT_EQ(thumbOpacity("AsNeeded", true), 0);
}

TEST_F(HomePageTest, EmptyListShowsTheInvitation) {
  // The list is emptied before load(), so the page opens empty rather than losing its rows
  // afterwards.
  setEntities({});
  load();
  EXPECT_TRUE(find("homeEmptyState")->isVisible());
  // With no rows there is nothing to reorder, so the button is inactive.
  EXPECT_FALSE(find("homeReorderButton")->property("active").toBool());
}

}  // namespace
}  // namespace meridale
