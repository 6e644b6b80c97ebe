/*
 * Loads the real QML pages in a window and uses them with mouse clicks and keys, or through the
 * state object where input is not the point. The fixture signs in a user, fills the store and
 * hands it to the app manager that the views follow; helpers then find items by name, click them
 * and read back what was stored. Because pages animate and save asynchronously, the tests wait for
 * a visible condition before the next input. A second fixture adds opening and saving an edit
 * page, for tests about what a save may overwrite.
 */
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include <core/location/timezone_model.h>
#include <core/time/world_map.h>
#include <services/app_manager_object.h>
#include <shell/page_args.h>
#include <test_support/event_loop.h>
#include <views/time_controls.h>

#include "entity/add_entity_page_state.h"
#include "entity/edit_entity_page_state.h"
#include "qml_testing/qml_window.h"
#include "store_fixture.h"

namespace meridale {
namespace {

using testing::drainEvents;
using testing::findItem;
using testing::finish;
using testing::makeAccount;
using testing::makeEntity;
using testing::QmlWindow;

// The pages over a signed-in store that the views' AppManager follows. Each test also leaves a
// picture of the page in the build folder for people to look at.
class EntityPageViewsTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auth->user = SessionUser{"u1", false};
    seedServer("u1", makeAccount("u1", {"e1"}, {{"e1", {"work"}}}), makeEntity("u1", "Me", {"u1"}),
               {makeEntity("e1", "Alice", {"u1"})});
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
    AppManagerObject::instance()->setStore(store);
  }
  // The reverse of the setup: views go first, then the store is taken from the app manager, and
  // only then is it torn down. Otherwise live bindings could still read from it.
  void TearDown() override {
    ui.clear();
    AppManagerObject::instance()->setStore(nullptr);
    StoreTest::TearDown();
  }

  QQuickItem* load(const QString& type, const QVariantMap& properties = {}) {
    page = ui.loadType(type, properties);
    drainEvents();
    return page;
  }
  void shot(const char* name) {
    // Pending updates are run first, so the picture shows the finished state.
    drainEvents();
    ui.window.grabWindow().save(QStringLiteral("%1.png").arg(QLatin1String(name)));
  }

  // Input as a user gives it: a click at the middle of the item, keys to the focused field.
  void click(QQuickItem* item) {
    // Inside a helper this leaves only the helper; the test itself runs on with the failure
    // recorded.
    ASSERT_NE(item, nullptr);
    // Mouse events take window coordinates, so the middle of the item is mapped out of its own
    // system first.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre.toPoint());
    drainEvents();
  }
  void typeInto(QQuickItem* field, const QString& text) {
    click(field);
    // Makes sure the keys reach the field itself, even if the click was taken by something inside
    // it.
    field->forceActiveFocus();
    // Keys are sent one by one as Latin-1, so the text must stay within that range.
    for (const QChar c : text) QTest::keyClick(&ui.window, c.toLatin1());
    drainEvents();
  }
  QQuickItem* item(const char* name) { return findItem(ui.window.contentItem(), name); }
  // The text field is reached through a property of the section, not by a name of its own.
  QQuickItem* tagField() {
    QQuickItem* section = item("tagsSection");
    return section ? section->property("field").value<QQuickItem*>() : nullptr;
  }
  // The first tile of the location search that the field opened, once it shows one.
  QQuickItem* firstTile() {
    QQuickItem* found = nullptr;
    // Looks again on every round, since the search view, its list and the rows appear one after
    // another.
    testing::waitUntil([&] {
      QQuickItem* search = item("locationSearchView");
      if (search == nullptr) return false;
      auto* list = search->property("resultsView").value<QQuickItem*>();
      auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
      if (content == nullptr) return false;
      for (QQuickItem* child : content->childItems()) {
        // Hidden children and rows that are not results are passed over.
        if (!child->isVisible() || child->property("rowKind").toString() != "result") continue;
        // Child items are not sorted by position, so the smallest y decides which tile is on top.
        if (found == nullptr || child->y() < found->y()) found = child;
      }
      return found != nullptr;
    });
    return found;
  }
  // Gives a copy from the store's current list, or nothing while the entity is not there, which
  // lets waits use it as their condition.
  std::optional<Entity> stored(const std::string& id) {
    for (const auto& entity : store->entities())
      if (entity.id() == id) return entity;
    return std::nullopt;
  }
  // No account and no entry for the entity both give an empty list.
  std::vector<std::string> accountTags(const std::string& id) {
    const auto account = store->account();
    const auto* tags = account ? account->tags().find(id) : nullptr;
    return tags ? *tags : std::vector<std::string>{};
  }

  QmlWindow ui{QSize(420, 760)};
  QQuickItem* page = nullptr;
};

TEST_F(EntityPageViewsTest, AddPageSavesATypedButUnconfirmedTag) {
  ASSERT_TRUE(load("AddEntityPageWrapper"));
  auto* state = page->property("pageState").value<AddEntityPageState*>();
  // The location search opens at once: type a zone, take its tile.
  QQuickItem* search = nullptr;
  // The view must be fully opaque and as wide as the window before it is clicked, because
  // positions taken during the opening animation would miss.
  ASSERT_TRUE(testing::waitUntil([&] {
    search = item("locationSearchView");
    return search != nullptr && search->opacity() == 1 && search->width() == ui.window.width();
  }));
  auto* searchField = search->property("searchField").value<QQuickItem*>();
  typeInto(searchField, "asia/tokyo");
  // Checked before waiting for tiles, so that lost keys show up here and not as a missing result.
  ASSERT_EQ(searchField->property("text").toString(), "asia/tokyo");
  QQuickItem* tile = firstTile();
  ASSERT_NE(tile, nullptr);
  click(tile);
  ASSERT_TRUE(testing::waitUntil([&] { return state->hasLocation(); }));
  // The search covers the page; a click sent before it has gone would not reach the Next button.
  ASSERT_TRUE(testing::waitUntil([&] { return item("locationSearchView") == nullptr; }));
  click(item("nextButton"));
  // Both conditions are needed: the page number can change while the pager is still sliding and
  // the fields are still moving.
  ASSERT_TRUE(testing::waitUntil([&] { return state->page() == 1 && !state->pagerMoving(); }));
  typeInto(item("nameField"), "Kenji");
  typeInto(tagField(), "trip");  // no Enter
  click(item("saveButton"));
  // The entity must have reached the store, not just the page's state, before its name and tags
  // are read.
  ASSERT_TRUE(testing::waitUntil([&] { return state->entity() && stored(state->entity()->id()); }));
  const std::string id = state->entity()->id();
  EXPECT_EQ(stored(id)->name(), "Kenji");
  EXPECT_EQ(accountTags(id), std::vector<std::string>{"trip"});
}

TEST_F(EntityPageViewsTest, AddPageFirstStepShowsTheUsersOwnCardAtTheBottom) {
  ASSERT_TRUE(load("AddEntityPageWrapper"));
  QQuickItem* mine = item("myCard");
  ASSERT_NE(mine, nullptr);
  // myCard holds the card in its item property, so the outer and the inner height can be compared.
  auto* card = mine->property("item").value<QQuickItem*>();
  ASSERT_NE(card, nullptr);
  // Its own height, flush with the window's bottom edge, with Next above it.
  EXPECT_GT(mine->height(), 100);
  EXPECT_EQ(card->height(), mine->height());
  // Mapped to the scene so that it can be compared with the window's size and with the Next
  // button.
  const QRectF box = mine->mapRectToScene(QRectF(0, 0, mine->width(), mine->height()));
  EXPECT_DOUBLE_EQ(box.bottom(), ui.window.height());
  EXPECT_DOUBLE_EQ(box.width(), ui.window.width());
  QQuickItem* next = item("nextButton");
  const QRectF nextBox = next->mapRectToScene(QRectF(0, 0, next->width(), next->height()));
  EXPECT_LE(nextBox.bottom(), box.top());
  shot("entity_add_where_own_card");
}

TEST_F(EntityPageViewsTest, AddPageSavesTheNewEntityOnce) {
  // Starting with a search text makes the page ask for the search to be open; the place is then
  // set directly, without going through a tile.
  ASSERT_TRUE(load("AddEntityPageWrapper", {{"initialSearchText", "tok"}}));
  auto* state = page->property("pageState").value<AddEntityPageState*>();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->openSearch());
  state->setLocationModel(std::make_shared<const TimezoneModel>("Asia/Tokyo"));
  shot("entity_add_where");
  ASSERT_TRUE(state->next());
  state->setNameText("Kenji");
  state->setTags({"work"});
  shot("entity_add_who");
  EXPECT_TRUE(finish(state->saveTask()));
  drainEvents();
  int copies = 0;
  // Counts matches in the whole list, as a search for the first one would hide a second copy.
  for (const auto& entity : store->entities())
    if (entity.id() == state->entity()->id()) ++copies;
  EXPECT_EQ(copies, 1);
}

TEST_F(EntityPageViewsTest, AddPageCardsShareOneTimeAndResetReturnsBothToNow) {
  ASSERT_TRUE(load("AddEntityPageWrapper"));
  auto* state = page->property("pageState").value<AddEntityPageState*>();
  ASSERT_NE(state, nullptr);
  QQuickItem* preview = findItem(page, "previewCard");
  QQuickItem* mine = findItem(page, "myCard");
  ASSERT_TRUE(preview && mine);
  EXPECT_FALSE(preview->isVisible());  // no place chosen yet
  QQuickItem* myCard = mine->property("item").value<QQuickItem*>();
  ASSERT_NE(myCard, nullptr);
  EXPECT_EQ(myCard->property("cardState").value<QObject*>()->property("titleText").toString(),
            "Me");

  state->setLocationModel(std::make_shared<const TimezoneModel>("Asia/Tokyo"));
  drainEvents();
  ASSERT_TRUE(preview->isVisible());
  QQuickItem* placeCard = preview->property("item").value<QQuickItem*>();
  ASSERT_NE(placeCard, nullptr);
  // Follows a card to the time store it uses in the end, through its state object.
  auto storeOf = [](QQuickItem* card) {
    return card->property("cardState")
        .value<QObject*>()
        ->property("resolvedStore")
        .value<TimeControlsStore*>();
  };
  TimeControlsStore* shared = storeOf(placeCard);
  ASSERT_NE(shared, nullptr);
  // Compares the objects themselves: two separate stores could show the same time and still drift
  // apart.
  EXPECT_EQ(storeOf(myCard), shared);
  QQuickItem* reset = findItem(page, "whereReset");
  ASSERT_NE(reset, nullptr);
  EXPECT_FALSE(reset->property("custom").toBool());

  // A time pinned on the place's card shows on the user's card too; Reset brings both back.
  // As the place's slider does: the pinned instant with the card's entity as the focal one.
  shared->setCustomDateTime(WorldMap::getLocation("Asia/Tokyo")->at(TimePoint{}),
                            makeEntity("tokyo", "", {"u1"}, "Asia/Tokyo"));
  drainEvents();
  EXPECT_TRUE(reset->property("custom").toBool());
  EXPECT_TRUE(myCard->property("cardState").value<QObject*>()->property("custom").toBool());
  shot("entity_add_where_pinned");
  // The button's action is a script function held in a property. It is called directly, so this
  // checks the reset and not the click.
  QJSValue action =
      reset->property("button").value<QQuickItem*>()->property("action").value<QJSValue>();
  action.call();
  drainEvents();
  EXPECT_FALSE(shared->isCustom());
  EXPECT_FALSE(reset->property("custom").toBool());
}

TEST_F(EntityPageViewsTest, EditPageLoadsByIdAndShowsTheForm) {
  // Only the id is given and the entity is null, so the page has to load it by itself.
  EntityPageArgs args{"e1", nullptr, false, false};
  ASSERT_TRUE(load("EditEntityPage", {{"args", QVariant::fromValue(args)}}));
  auto* state = page->property("pageState").value<EditEntityPageState*>();
  ASSERT_NE(state, nullptr);
  drainEvents();
  ASSERT_TRUE(state->hasEntity());
  EXPECT_EQ(state->nameText(), "Alice");
  EXPECT_EQ(state->tags(), QStringList{"work"});
  EXPECT_EQ(state->systemTitle(), "Edit Alice");
  shot("entity_edit");
}

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

// Adds the two steps that the edit tests share. Its tests compare the account's tags and the
// entity after a save, to show that only what the user touched was written.
class EditPageViewsTest : public EntityPageViewsTest {
 protected:
  EditEntityPageState* open(const std::string& id) {
    EntityPageArgs args{id, nullptr, false, false};
    if (!load("EditEntityPage", {{"args", QVariant::fromValue(args)}})) return nullptr;
    auto* state = page->property("pageState").value<EditEntityPageState*>();
    // The result of the wait is not checked here, so each test asserts hasEntity() after opening.
    testing::waitUntil([&] { return state->hasEntity(); });
    drainEvents();
    return state;
  }
  // Save pressed: waits until the page has written and is no longer saving.
  void save(EditEntityPageState* state, int writesBefore) {
    click(item("saveButton"));
    ASSERT_TRUE(
        testing::waitUntil([&] { return cloud->writeCount() > writesBefore && !state->saving(); }));
    drainEvents();
  }
};

TEST_F(EditPageViewsTest, SaveKeepsATypedButUnconfirmedTag) {
  auto* state = open("e1");
  ASSERT_TRUE(state && state->hasEntity());
  typeInto(tagField(), "trip");  // no Enter
  save(state, cloud->writeCount());
  // The typed tag goes behind the stored one, whose place does not change.
  EXPECT_EQ(accountTags("e1"), (std::vector<std::string>{"work", "trip"}));
}

TEST_F(EditPageViewsTest, UntouchedTagsAreNotWrittenBackOverAnotherDevicesTag) {
  auto* state = open("e1");
  ASSERT_TRUE(state && state->hasEntity());
  // Another device adds a tag while the page is open.
  cloud->setServerDocument("accounts/u1",
                           makeAccount("u1", {"e1"}, {{"e1", {"work", "family"}}}).toJson());
  // The other device's tag must have arrived in the store first, or the save would not be tested
  // against it.
  ASSERT_TRUE(testing::waitUntil([&] { return accountTags("e1").size() == 2; }));
  // Typed behind the existing name, so the cursor must stand after Alice; the result is Alice
  // Smith.
  typeInto(item("nameField"), " Smith");
  save(state, cloud->writeCount());
  EXPECT_EQ(stored("e1")->name(), "Alice Smith");
  EXPECT_EQ(accountTags("e1"), (std::vector<std::string>{"work", "family"}));
  // The server is asked too, since the store alone could hide a write that dropped the new tag.
  EXPECT_EQ(cloud->serverDocument("accounts/u1")->at("tags").at("e1").size(), 2u);
}

TEST_F(EditPageViewsTest, AnUntouchedMissingNameStaysMissing) {
  Entity nameless = makeEntity("e2", "", {"u1"}, "Asia/Tokyo");
  Entity::Changes none;
  none.name = std::nullopt;
  // Set together with the null name; the assertion below confirms that the name is really gone.
  none.forceName = true;
  nameless = nameless.copyWith(none);
  ASSERT_FALSE(nameless.name());
  cloud->setServerDocument("entities/e2", nameless.toJson());
  // The list names e2 only after its document exists, so the store can load it as soon as the new
  // list arrives.
  cloud->setServerDocument("accounts/u1",
                           makeAccount("u1", {"e1", "e2"}, {{"e1", {"work"}}}).toJson());
  ASSERT_TRUE(testing::waitUntil([&] { return stored("e2").has_value(); }));
  auto* state = open("e2");
  ASSERT_TRUE(state && state->hasEntity());
  // Only the colour changes; the name field is left alone.
  click(item("color_tomato"));
  save(state, cloud->writeCount());
  const auto saved = stored("e2");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->colorKey(), "tomato");
  // The field shows some text for a nameless entity or none at all, but saving must not turn that
  // into a name.
  EXPECT_FALSE(saved->name().has_value());
  // No tags were touched: none are written for it.
  EXPECT_EQ(cloud->serverDocument("accounts/u1")->at("tags").count("e2"), 0u);
}

}  // namespace
}  // namespace meridale
