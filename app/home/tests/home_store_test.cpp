/*
 * Runs a HomeStore on a hand-written application state and checks what it derives from it: sort
 * orders, live tags, the tag filter, the photo version and reordering that shows before it is
 * stored. The store reads the state through callbacks, so a test changes the state and then looks
 * at the store. Order writes are recorded and stay pending until the test completes orderAnswer
 * and drains the events. The store borrows the fixture's settings, clock and time controls, so it
 * must go before the fixture does.
 */
#include "home/home_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <core/location/timezone_offset_model.h>
#include <core/model/abbr_utc_offset.h>
#include <records_testing/fake_clock.h>
#include <services/app_manager_state.h>
#include <services/completer.h>
#include <test_support/event_loop.h>

namespace meridale {
namespace {

using std::chrono::minutes;

// A place with a fixed offset has no daylight saving, so expected differences hold for any date.
// One text fills all the name arguments, which makes the place's name predictable when a test
// sorts by it.
LocationModelPtr offsetPlace(int offsetMinutes, const std::string& abbr) {
  auto offset = std::make_shared<const AbbrUTCOffset>(abbr, abbr, abbr, offsetMinutes);
  return std::make_shared<const TimezoneOffsetModel>(offset, offsetMinutes);
}

Entity entity(const std::string& id, std::optional<std::string> name,
              LocationModelPtr location = std::make_shared<const TimezoneModel>("Europe/Paris"),
              std::optional<std::string> photoUrl = std::nullopt) {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = id;
  fields.name = std::move(name);
  fields.userLocation = std::move(location);
  fields.photoUrl = std::move(photoUrl);
  return Entity(std::move(privacy), std::move(fields));
}

// The id is the same "u1" that entity() writes as the owner, so account and entities belong to one
// user.
Account account(std::vector<std::string> ids, EntityTags tags = {}) {
  Account::Fields fields;
  fields.id = "u1";
  fields.entityIds = std::move(ids);
  fields.tags = std::move(tags);
  return Account(std::move(fields));
}

std::vector<std::string> ids(const SharedList<Entity>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.id());
  return out;
}

// The application core's observable state, written by hand, and an order writer the test
// answers.
class HomeStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes = BoxStore::inMemory();
    settings = &boxes->openBox("settings");
    // The user sits an hour ahead of UTC while the time controls below start at UTC. The gap lets
    // a test see that the store moved the controls to the user's place.
    state.user.set(entity("me", "Me", offsetPlace(60, "UTC+1")));
    // All three flags start cleared, so that raising one of them is enough to change the combined
    // syncing value.
    state.syncingUser.set(false);
    state.syncingAccount.set(false);
    state.syncingEntities.set(false);
    timeControls = std::make_unique<TimeControlsStore>(
        TimeControlsInitialState{TimezoneModel("UTC").location(), std::nullopt, std::nullopt});
  }

  // The account's id order is taken from the list itself, so the stored order is the order in
  // which a test writes its entities. List and account are set within one ActionScope because they
  // describe the same change.
  void setEntities(const std::vector<Entity>& list, EntityTags tags = {}) {
    std::vector<std::string> order;
    for (const auto& e : list) order.push_back(e.id());
    ActionScope scope;
    state.unsortedEntities.set(SharedList<Entity>(list));
    state.account.set(account(order, std::move(tags)));
  }

  // The callbacks capture the fixture and the pointers are borrowed; the caller owns only the
  // store.
  std::unique_ptr<HomeStore> makeStore() {
    HomeStoreSource source;
    source.user = [this] { return state.userView.value(); };
    source.account = [this] { return state.account.value(); };
    source.entities = [this] { return state.entities.value(); };
    source.syncing = [this] { return state.syncing.value(); };
    source.setEntityIdsOrder = [this](std::vector<std::string> order) -> QCoro::Task<bool> {
      // The order is recorded before the coroutine suspends, so a test can check what was sent
      // while the answer is still open.
      writtenOrders.push_back(order);
      // The copy lives in the coroutine's frame across the suspension and is resolved when the
      // test completes the fixture's orderAnswer.
      auto answer = orderAnswer;
      const bool stored = co_await answer.future();
      co_return stored;
    };
    source.settings = settings;
    source.clock = &clock;
    return std::make_unique<HomeStore>(timeControls.get(), std::move(source));
  }

  AppManagerState state;
  std::unique_ptr<BoxStore> boxes;
  Box* settings = nullptr;
  std::unique_ptr<TimeControlsStore> timeControls;
  // A fixed time keeps offsets, and so the sort by time from the user, independent of the day the
  // tests run.
  FakeClock clock = FakeClock::atMillis(1'700'000'000'000);
  Completer<bool> orderAnswer;
  std::vector<std::vector<std::string>> writtenOrders;
};

TEST_F(HomeStoreTest, SortsFourWays) {
  struct Case {
    const char* name;
    SortBy sortBy;
    std::vector<Entity> entities;
    std::vector<std::string> want;
  };
  // The user is at +60 minutes. In the fourth case p030 is at -30, p1 at 0, p5 at +240 and p0 at
  // -60: only p0 is a full hour behind, so it goes last. In the fifth, m5 at -360 and p0 at -60
  // are both behind and stand in ascending order. By code units capitals come before small
  // letters, which puts "Berlin" and "Cape" ahead of "amsterdam", and "Århus" after them all.
  const std::vector<Case> cases = {
      {"custom keeps the stored order",
       SortBy::custom,
       {entity("b", "B"), entity("a", "A")},
       {"b", "a"}},
      {"names by code units; a nameless entity by its place",
       SortBy::name,
       {entity("aarhus", "Århus"), entity("amsterdam", "amsterdam"), entity("berlin", "Berlin"),
        entity("nameless", std::nullopt, offsetPlace(0, "Cape"))},
       {"berlin", "nameless", "amsterdam", "aarhus"}},
      {"place names",
       SortBy::locationName,
       {entity("x", "A", offsetPlace(0, "Zulu")), entity("y", "B", offsetPlace(0, "Alpha"))},
       {"y", "x"}},
      {"half an hour behind is not behind; a full hour is",
       SortBy::timeFromMe,
       {entity("p0", "p0", offsetPlace(0, "UTC")), entity("p5", "p5", offsetPlace(300, "UTC+5")),
        entity("p1", "p1", offsetPlace(60, "UTC+1")),
        entity("p030", "p030", offsetPlace(30, "UTC+0:30"))},
       {"p030", "p1", "p5", "p0"}},
      {"two behind ascend",
       SortBy::timeFromMe,
       {entity("p0", "p0", offsetPlace(0, "UTC")), entity("m5", "m5", offsetPlace(-300, "UTC-5"))},
       {"m5", "p0"}},
  };
  for (const auto& c : cases) {
    setEntities(c.entities);
    auto store = makeStore();
    store->setSortBy(c.sortBy);
    EXPECT_EQ(ids(store->sortedEntities()), c.want) << c.name;
  }
}

TEST_F(HomeStoreTest, InitStartsLiveAtTheUsersZone) {
  // The controls are pinned first, so that the checks after makeStore() show the pin being cleared
  // by the store and not merely absent.
  timeControls->setCustomDateTime(TimezoneModel("UTC").location()->at(clock.now()),
                                  entity("x", "X"));
  ASSERT_TRUE(timeControls->isCustom());
  auto store = makeStore();
  EXPECT_FALSE(timeControls->isCustom());
  EXPECT_FALSE(timeControls->customDateTime().has_value());
  ASSERT_NE(timeControls->myLocation(), nullptr);
  EXPECT_EQ(timeControls->myLocation()->offsetAt(clock.now()), minutes(60));
}

TEST_F(HomeStoreTest, MirrorsTheCoreUntilDisposed) {
  setEntities({entity("a", "A")});
  auto store = makeStore();
  EXPECT_FALSE(store->syncing());  // stays false until the core's state first changes

  setEntities({entity("a", "A"), entity("b", "B")});
  EXPECT_EQ(ids(store->entities()), (std::vector<std::string>{"a", "b"}));
  state.syncingEntities.set(true);
  EXPECT_TRUE(store->syncing());
  // A new user place reaches the time controls as well as me(), so both are checked.
  state.user.set(entity("me", "Me", offsetPlace(300, "UTC+5")));
  EXPECT_EQ(timeControls->myLocation()->offsetAt(clock.now()), minutes(300));
  EXPECT_EQ(store->me()->userLocation()->name(), "UTC+5");

  store->dispose();
  // Each source value changes again after dispose(). The store must keep its last ones: entities a
  // and b, syncing true although the flag is now false, and the controls at 300 minutes.
  setEntities({entity("c", "C")});
  state.syncingEntities.set(false);
  state.user.set(entity("me", "Me", offsetPlace(0, "UTC")));
  EXPECT_EQ(ids(store->entities()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(store->syncing());
  EXPECT_EQ(timeControls->myLocation()->offsetAt(clock.now()), minutes(300));
}

TEST_F(HomeStoreTest, PhotoCacheVersionCountsRealChanges) {
  setEntities({});
  auto store = makeStore();
  const auto withPhoto = [](std::optional<std::string> url) {
    return entity("me", "Me", offsetPlace(60, "UTC+1"), std::move(url));
  };
  state.user.set(withPhoto("https://example.com/a.png"));
  EXPECT_EQ(store->photoCacheVersion(), 1);
  settings->put("use_fake_people", true);  // runs the same copy again: no new photo
  EXPECT_EQ(store->photoCacheVersion(), 1);
  // Losing the photo is a change as well, so the version goes from 1 to 2.
  state.user.set(withPhoto(std::nullopt));
  EXPECT_EQ(store->photoCacheVersion(), 2);
  EXPECT_EQ(store->currentPhotoUrl(), std::nullopt);
}

TEST_F(HomeStoreTest, LiveTagsFollowTheListAndPruneTheFilter) {
  EntityTags tags;
  // "gone" has a tag but no entity in the list, so "old" must not appear among the live tags.
  tags.set("gone", {"old"});
  tags.set("b", {"Work", "home"});
  tags.set("a", {"home", "gym"});
  setEntities({entity("a", "A"), entity("b", "B")}, tags);
  auto store = makeStore();
  // The order follows the tags as they were set, b before a, and not the entity list, which would
  // give home, gym, Work. "home" is on both entities and is listed once.
  EXPECT_EQ(store->liveTags(), (std::vector<std::string>{"Work", "home", "gym"}));
  EXPECT_TRUE(store->tagged());

  store->toggleTag("gym");
  store->toggleTag("Work");
  EXPECT_EQ(store->selectedTags(), (std::vector<std::string>{"gym", "Work"}));
  setEntities({entity("b", "B")}, tags);  // the last entity with "gym" goes
  EXPECT_EQ(store->selectedTags(), (std::vector<std::string>{"Work"}));
  // The account still tags a with "home", but a has left the list, so only b counts.
  EXPECT_EQ(store->tagCount("home"), 1);
}

TEST_F(HomeStoreTest, RefusedOrderWriteRollsTheListBack) {
  setEntities({entity("a", "A"), entity("b", "B"), entity("c", "C")});
  auto store = makeStore();
  // Moving index 2 to 0 turns a, b, c into c, a, b. The list shows this at once, while the write
  // is still waiting for its answer.
  store->moveEntity(2, 0);
  EXPECT_EQ(ids(store->entities()), (std::vector<std::string>{"c", "a", "b"}));
  ASSERT_EQ(writtenOrders.size(), 1u);
  EXPECT_EQ(writtenOrders[0], (std::vector<std::string>{"c", "a", "b"}));
  orderAnswer.complete(false);
  // The pending write has to resume and finish before the rollback can be seen.
  testing::drainEvents();
  EXPECT_EQ(ids(store->entities()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(HomeStoreTest, StoredOrderStays) {
  setEntities({entity("a", "A"), entity("b", "B")});
  auto store = makeStore();
  store->setSortBy(SortBy::name);
  store->moveEntity(1, 0);  // the shown (sorted) order is what moves
  EXPECT_EQ(ids(store->entities()), (std::vector<std::string>{"b", "a"}));
  orderAnswer.complete(true);
  testing::drainEvents();
  // The fake writer never changes the account in the state, so the kept order is the store's own.
  EXPECT_EQ(ids(store->entities()), (std::vector<std::string>{"b", "a"}));
}

TEST_F(HomeStoreTest, DebugTextListsEveryValue) {
  setEntities({entity("a", "A")});
  auto store = makeStore();
  const std::string text = store->toString();
  // Searching backwards from position 0 can match only at the start, so this pins the first lines
  // of the text.
  EXPECT_EQ(text.rfind("me: Entity(me),\nshowSearchView: false,\nsortBy: SortBy.custom,\n", 0), 0u);
  // The separator before the value and the four spaces after its line break are part of the
  // expected format.
  EXPECT_NE(text.find(",\nsortedEntities: [Entity(a)]\n    "), std::string::npos);
  EXPECT_NE(text.find("liveTags: {}"), std::string::npos);
}

}  // namespace
}  // namespace meridale
