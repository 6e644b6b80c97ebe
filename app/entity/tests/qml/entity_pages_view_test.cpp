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
    drainEvents();
    ui.window.grabWindow().save(QStringLiteral("%1.png").arg(QLatin1String(name)));
  }

  QmlWindow ui{QSize(420, 760)};
  QQuickItem* page = nullptr;
};

TEST_F(EntityPageViewsTest, AddPageSavesTheNewEntityOnce) {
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
  auto storeOf = [](QQuickItem* card) {
    return card->property("cardState")
        .value<QObject*>()
        ->property("resolvedStore")
        .value<TimeControlsStore*>();
  };
  TimeControlsStore* shared = storeOf(placeCard);
  ASSERT_NE(shared, nullptr);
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
  QJSValue action =
      reset->property("button").value<QQuickItem*>()->property("action").value<QJSValue>();
  action.call();
  drainEvents();
  EXPECT_FALSE(shared->isCustom());
  EXPECT_FALSE(reset->property("custom").toBool());
}

TEST_F(EntityPageViewsTest, EditPageLoadsByIdAndShowsTheForm) {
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
