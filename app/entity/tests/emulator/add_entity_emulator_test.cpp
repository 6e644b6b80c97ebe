/*
 * Runs the add page against a real store and the database emulator, then looks at the result from
 * three sides: the server's documents, the store's list and the home page's list view. The fixture
 * connects the store to the app manager before a page is created, and show() swaps one page for
 * the next in the same window. The test drives the page through its state object instead of
 * through clicks.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <algorithm>

#include <core/location/timezone_model.h>
#include <services/app_manager_object.h>

#include "emulator_store_fixture.h"
#include "entity/add_entity_page_state.h"
#include "qml_testing/qml_window.h"

namespace meridale::testing {
namespace {

// The add page and the home page over a store on the document database emulator, as the
// program shows them.
class AddEntityOnEmulatorTest : public EmulatorStoreTest {
 protected:
  void SetUp() override {
    EmulatorStoreTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(startStore(ClientMode::memory));
    AppManagerObject::instance()->setStore(store);
    ui.window.resize(420, 900);
    ui.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
  }
  // The page goes first and its pending events are run, so that nothing on screen still uses the
  // store when it is taken away.
  void TearDown() override {
    delete page;
    drainEvents();
    AppManagerObject::instance()->setStore(nullptr);
    EmulatorStoreTest::TearDown();
  }
  // Replaces the page shown before. The overlay layer is a sibling placed after the page, so the
  // first child is the page itself, while the page member holds the item around both.
  QQuickItem* show(const char* type) {
    delete page;
    page = ui.create(QByteArray("Item { anchors.fill: parent\n") + type +
                     " { anchors.fill: parent }\nOverlayLayer { anchors.fill: parent } }");
    if (page == nullptr) return nullptr;
    page->setParentItem(ui.window.contentItem());
    drainEvents();
    return page->childItems().first();
  }

  QmlWindow ui;
  QQuickItem* page = nullptr;
};

TEST_F(AddEntityOnEmulatorTest, AnEntityAddedOnTheAddPageIsStoredAndListedOnTheHomePage) {
  QQuickItem* add = show("AddEntityPageWrapper");
  ASSERT_TRUE(add);
  auto* state = add->property("pageState").value<AddEntityPageState*>();
  ASSERT_TRUE(state);
  state->setLocationModel(std::make_shared<const TimezoneModel>("Asia/Tokyo"));
  ASSERT_TRUE(state->next());
  state->setNameText("Kenji");
  state->setTags({"work"});
  ASSERT_TRUE(await(state->saveTask()));
  ASSERT_NO_FATAL_FAILURE(awaitAnswers());
  const std::string id = state->entity()->id();

  // On the server: the entity with its name, once in the account's list.
  EXPECT_TRUE(serverEventually([&] { return !read("entities/" + id).is_null(); }));
  const Json stored = read("entities/" + id);
  EXPECT_EQ(stored.value("name", ""), "Kenji");
  const auto ids = serverEntityIds();
  // Counting, instead of just finding the id, also catches an entity that was listed twice.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1);

  // On the home page: one row for it beside the shared entity.
  QQuickItem* home = show("HomePageWrapper");
  ASSERT_TRUE(home);
  // Searched from the surrounding item held in page, not from the wrapper that show() returned.
  QQuickItem* list = page->findChild<QQuickItem*>("homeList");
  ASSERT_TRUE(list);
  EXPECT_TRUE(waitUntil([&] { return list->property("count").toInt() == 2; }, kServerWait));
  const auto listed = storeEntityIds();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), id), 1);
  ui.window.grabWindow().save(QStringLiteral("entity_add_to_home.png"));
}

}  // namespace
}  // namespace meridale::testing
