/*
 * Runs the store against fakes of the cloud, the session, the timers and the device's time zone,
 * and compares its state with the cache and the server's documents. A test seeds cache or server,
 * runs init() through finish(), acts, and drains the event loop so that queued snapshots reach the
 * store before it is checked. SignedInStoreTest begins after such a start with writes acknowledged
 * at once; tests of refusals switch that off and answer the queue by hand. TazelStorage is one
 * shared instance, through which some tests plant or inspect cached data directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "store_fixture.h"

namespace meridale::testing {
namespace {

// Keeps order and repeats, so comparisons with it check the order of the list too.
std::vector<std::string> idsOf(const std::vector<Entity>& entities) {
  std::vector<std::string> ids;
  for (const auto& entity : entities) ids.push_back(entity.id());
  return ids;
}

TEST_F(StoreTest, FirstStartWithoutCacheIsInitialisedAndNotOnboarded) {
  // Before init() both flags are false, so one must not be computed as the plain opposite of the
  // other.
  EXPECT_FALSE(store->notOnboarded());  // not before the start
  EXPECT_FALSE(store->onboarded());
  EXPECT_TRUE(finish(store->init(true)));
  EXPECT_TRUE(store->initialized());
  EXPECT_FALSE(store->onboarded());
  EXPECT_TRUE(store->notOnboarded());
  EXPECT_FALSE(store->isAuthenticated());
  EXPECT_FALSE(store->syncing());
  EXPECT_EQ(cloud->activeListenerCount(), 0);
  EXPECT_EQ(system->triggerRegistrations, 0);
}

TEST_F(StoreTest, StartsFromTheCacheThenFollowsTheCloud) {
  const auto alice = makeEntity("e1", "Alice", {"u1"});
  const auto bob = makeEntity("e2", "Bob", {"u1"});
  auto me = makeEntity("u1", "Me", {"u1"});
  Entity::Changes photo;
  photo.photoUrl = "https://example.com/me.png";
  me = me.copyWith(photo);  // photo source icon with a picture
  // The id "missing" has no cached entity, so the list shown from the cache must skip it and keep
  // the account's order: e2, e1.
  seedCache("u1", makeAccount("u1", {"e2", "missing", "e1"}), me, {alice, bob});
  auth->user = SessionUser{"u1", false};
  // The cloud has a newer list.
  seedServer("u1", makeAccount("u1", {"e1", "e2"}), makeEntity("u1", "Me", {"u1"}), {alice});
  cloud->setServerDocument("meta/meta", Json{{"min_version", "1.2.0"}});

  // Held and not yet finished: the event loop has not turned when the next checks run, and the
  // fake delivers from the loop, so what they see comes from the cache.
  auto started = store->init(false);
  // Visible before any snapshot.
  EXPECT_EQ(idsOf(store->entities()), (std::vector<std::string>{"e2", "e1"}));
  EXPECT_EQ(store->user()->photoSource(), PhotoSource::custom);
  EXPECT_TRUE(store->syncing());
  EXPECT_TRUE(finish(std::move(started)));
  ASSERT_FALSE(system->crashUsers.empty());
  EXPECT_EQ(system->crashUsers.back(), (CrashReportUser{"u1", "u1@example.com"}));

  // The store and the cache follow the cloud.
  ASSERT_TRUE(waitUntil([&] { return !store->syncing(); }));
  drainEvents();
  // The server's account lists e1 and e2 but only e1 has a document there, so e2 has to leave both
  // the list and the cache.
  EXPECT_EQ(idsOf(store->entities()), (std::vector<std::string>{"e1"}));
  EXPECT_EQ(cachedEntityIds(), (std::vector<std::string>{"e1"}));
  EXPECT_EQ(store->minAppVersion(), "1.2.0");
  // The server's document holds just min_version, so the other version stays unset.
  EXPECT_EQ(store->latestAppVersion(), std::nullopt);
  EXPECT_EQ(system->triggerRegistrations, 1);
  EXPECT_TRUE(store->onboarded());
}

// The cache belongs to u1 while the session is u2's, and the server has u2's entity but no
// account. Since autoAck is off, a repair write would stay queued and show in the fake's local
// view, so the check there also catches one not yet acknowledged.
TEST_F(StoreTest, CacheOfAnotherUserIsNeitherShownNorUsedForRepair) {
  seedCache("u1", makeAccount("u1", {"e1"}), makeEntity("u1", "Me", {"u1"}),
            {makeEntity("e1", "Alice", {"u1"})});
  auth->user = SessionUser{"u2", false};
  cloud->setServerDocument("entities/u2", makeEntity("u2", "Other", {"u2"}).toJson());

  EXPECT_TRUE(finish(store->init(true)));
  EXPECT_EQ(store->uid(), "u2");
  EXPECT_FALSE(store->account().has_value());
  EXPECT_TRUE(store->entities().empty());
  EXPECT_EQ(store->user()->name(), "Other");
  EXPECT_EQ(TazelStorage::instance().getString("last_uid"), "u2");
  EXPECT_FALSE(cachedAccount().has_value());
  // The missing account of u2 is not rebuilt from u1's cache: the session is signed out.
  EXPECT_FALSE(cloud->localDocument("accounts/u2").has_value());
  EXPECT_TRUE(store->recoverySignOutPending());
}

TEST_F(StoreTest, MissingAccountIsRepairedFromTheCache) {
  // No entity is cached, yet the account lists e1, so the repaired list must come from the cached
  // account and not from loaded entities.
  seedCache("u1", makeAccount("u1", {"e1"}), makeEntity("u1", "Me", {"u1"}), {});
  auth->user = SessionUser{"u1", false};
  cloud->setServerDocument("entities/u1", makeEntity("u1", "Me", {"u1"}).toJson());
  cloud->autoAck = true;
  EXPECT_TRUE(finish(store->init(true)));
  const auto repaired = cloud->serverDocument("accounts/u1");
  ASSERT_TRUE(repaired.has_value());
  EXPECT_EQ(Account::fromJson(*repaired).entityIds(), (std::vector<std::string>{"e1"}));
  EXPECT_EQ((*repaired)["id"], "u1");
  EXPECT_FALSE(store->recoverySignOutPending());
  EXPECT_EQ(signOuts, 0);
}

TEST_F(StoreTest, MissingAccountWithoutCacheSignsOutAfterTheStart) {
  auth->user = SessionUser{"u1", false};
  cloud->setServerDocument("entities/u1", makeEntity("u1", "Me", {"u1"}).toJson());
  EXPECT_TRUE(finish(store->init(true)));  // initialised so the start-up can sign out
  EXPECT_TRUE(store->recoverySignOutPending());
  EXPECT_EQ(signOuts, 0);  // deferred while init ran
}

// The second field of SessionUser marks the session as anonymous. Such a user may have no account
// yet, so its absence must not lead to the recovery sign-out.
TEST_F(StoreTest, MissingAccountOfAnAnonymousSessionInSetUpIsLeftAlone) {
  auth->user = SessionUser{"u1", true};
  EXPECT_TRUE(finish(store->init(true)));
  EXPECT_FALSE(store->recoverySignOutPending());
  EXPECT_EQ(signOuts, 0);
}

// Common start: u1 is signed in, e1 is Alice and e2 is Bob, both linked in the account. ASSERT in
// SetUp() keeps the test body from running on a failed start.
class SignedInStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auth->user = SessionUser{"u1", false};
    seedServer("u1", makeAccount("u1", {"e1", "e2"}), makeEntity("u1", "Me", {"u1"}),
               {makeEntity("e1", "Alice", {"u1"}), makeEntity("e2", "Bob", {"u1"})});
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
    ASSERT_EQ(store->entities().size(), 2u);
  }
};

TEST_F(SignedInStoreTest, SaveWithTagsLinksTheEntityAndKeepsEachTagOnce) {
  const auto carol = makeEntity("e3", "Carol", {"u1"});
  EXPECT_EQ(finish(store->saveEntityThenTags(carol, std::vector<std::string>{"work", "x", "work"})),
            EntitySaveResult::saved);
  drainEvents();
  const Account account = Account::fromJson(*cloud->serverDocument("accounts/u1"));
  EXPECT_EQ(account.entityIds(), (std::vector<std::string>{"e1", "e2", "e3"}));
  EXPECT_EQ(*account.tags().find("e3"), (std::vector<std::string>{"work", "x"}));
  EXPECT_EQ(idsOf(store->entities()), (std::vector<std::string>{"e1", "e2", "e3"}));
  EXPECT_EQ(*store->account()->tags().find("e3"), (std::vector<std::string>{"work", "x"}));

  // No tag set leaves the tags; an empty one removes the slot everywhere.
  EXPECT_EQ(finish(store->saveEntityThenTags(carol)), EntitySaveResult::saved);
  // Leaving the tags out and passing an empty list are different requests: the first keeps "work"
  // and "x", the second drops the entry for e3.
  EXPECT_TRUE(store->account()->tags().contains("e3"));
  EXPECT_EQ(finish(store->saveEntityThenTags(carol, std::vector<std::string>{})),
            EntitySaveResult::saved);
  drainEvents();
  EXPECT_FALSE(store->account()->tags().contains("e3"));
  EXPECT_FALSE(Account::fromJson(*cloud->serverDocument("accounts/u1")).tags().contains("e3"));
}

TEST_F(SignedInStoreTest, SaveWhoseLinkIsRefusedIsEntityFailed) {
  cloud->autoAck = false;
  auto saving = store->saveEntityThenTags(makeEntity("e3", "Carol", {"u1"}));
  ASSERT_EQ(cloud->pending().size(), 2u);  // the entity and the link
  cloud->ackNext();
  // The entity write has left the queue, so the front is now the link, and its number must be read
  // after ackNext().
  cloud->refuse(cloud->pending().front().number);
  EXPECT_EQ(finish(std::move(saving)), EntitySaveResult::entityFailed);
  EXPECT_EQ(store->account()->entityIds(), (std::vector<std::string>{"e1", "e2"}));
  EXPECT_TRUE(cloud->serverDocument("entities/e3").has_value());  // the entity write stands
}

// One reorder case. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct OrderCase {
  std::string name;
  std::vector<std::string> current;
  std::vector<std::string> requested;
  std::vector<std::string> merged;
};

class OrderMerge : public ::testing::TestWithParam<OrderCase> {};

// Known ids come first in the requested order, once each, followed by the current ids not
// requested. With a, b, n stored and b, a requested, the result is b, a, n: an id added elsewhere
// meanwhile is not lost. With a, b, a stored and b requested, it is b, a.
TEST_P(OrderMerge, KeepsEveryCurrentIdOnce) {
  EXPECT_EQ(AccountWriter::mergeEntityIdsOrder(GetParam().current, GetParam().requested),
            GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderMerge,
    ::testing::Values(OrderCase{"Reordered", {"a", "b", "c"}, {"c", "a", "b"}, {"c", "a", "b"}},
                      OrderCase{
                          "AddedElsewhereStaysAfter", {"a", "b", "n"}, {"b", "a"}, {"b", "a", "n"}},
                      OrderCase{"UnknownDropped", {"a", "b"}, {"x", "b", "a"}, {"b", "a"}},
                      OrderCase{"RequestedTwice", {"a", "b"}, {"b", "a", "b"}, {"b", "a"}},
                      OrderCase{"StoredTwice", {"a", "b", "a"}, {"b"}, {"b", "a"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SignedInStoreTest, ReorderWritesTheMergedOrder) {
  // The stored order is e1, e2: the unknown "gone" and the second e2 are dropped, and the
  // unrequested e1 is put after e2.
  EXPECT_TRUE(finish(store->setEntityIdsOrder({"e2", "gone", "e2"})));
  drainEvents();
  EXPECT_EQ(store->account()->entityIds(), (std::vector<std::string>{"e2", "e1"}));
  EXPECT_EQ(Account::fromJson(*cloud->serverDocument("accounts/u1")).entityIds(),
            (std::vector<std::string>{"e2", "e1"}));
  EXPECT_EQ(idsOf(store->entities()), (std::vector<std::string>{"e2", "e1"}));
}

TEST_F(SignedInStoreTest, DeleteRemovesEverywhereAndUnlinks) {
  const auto alice = store->entities().front();
  EXPECT_TRUE(finish(store->deleteEntity(alice, true)));
  drainEvents();
  EXPECT_EQ(idsOf(store->entities()), (std::vector<std::string>{"e2"}));
  EXPECT_EQ(cachedEntityIds(), (std::vector<std::string>{"e2"}));
  EXPECT_FALSE(cloud->serverDocument("entities/e1").has_value());
  EXPECT_EQ(Account::fromJson(*cloud->serverDocument("accounts/u1")).entityIds(),
            (std::vector<std::string>{"e2"}));
}

// The save is still unanswered when the entity is deleted, and is refused after that. Undoing the
// save at that point would put the earlier Alice back into the cache, so the rollback has to
// notice the later delete.
TEST_F(SignedInStoreTest, LateRefusalOfAnEarlierSaveDoesNotBringADeletedEntityBack) {
  cloud->autoAck = false;
  auto renamed = store->entities().front();
  Entity::Changes changes;
  changes.name = "Alice 2";
  EXPECT_TRUE(finish(store->updateEntity(renamed.copyWith(changes))));
  // Taken while the save is the newest write; the number stays valid when the delete adds writes
  // behind it.
  const int save = cloud->pending().back().number;
  auto deleting = store->deleteEntity(renamed);
  EXPECT_TRUE(finish(std::move(deleting)));
  cloud->refuse(save);
  drainEvents();
  const auto cached = cachedEntityIds();
  EXPECT_EQ(std::count(cached.begin(), cached.end(), "e1"), 0);
  // The delete is still queued, so the document is gone from the local view although the server
  // has not removed it.
  EXPECT_FALSE(cloud->localDocument("entities/e1").has_value());
}

TEST_F(SignedInStoreTest, RefusedDeleteIsReportedAndRestored) {
  cloud->autoAck = false;
  const auto alice = store->entities().front();
  auto deleting = store->deleteEntity(alice, true);
  for (const auto& write : cloud->pending()) {
    if (write.kind == "delete") {
      cloud->refuse(write.number);
      // refuse() erases from the vector this loop walks, so the loop must end right here.
      break;
    }
  }
  // Answers the writes that remain, so the deletion can finish and report the refusal.
  cloud->ackAll();
  EXPECT_FALSE(finish(std::move(deleting)));
  drainEvents();
  const auto cached = cachedEntityIds();
  EXPECT_NE(std::find(cached.begin(), cached.end(), "e1"), cached.end());
}

// The three changes are made without a turn of the event loop between them, so their snapshots
// arrive one close behind the other. The cache must end with the last state, whatever order its
// own writes finish in.
TEST_F(SignedInStoreTest, OverlappingEntityDeliveriesLeaveTheCacheOfTheLast) {
  cloud->setServerDocument("entities/e3", makeEntity("e3", "Carol", {"u1"}).toJson());
  cloud->removeServerDocument("entities/e1");
  cloud->setServerDocument("entities/e4", makeEntity("e4", "Dan", {"u1"}).toJson());
  drainEvents();
  EXPECT_EQ(cachedEntityIds(), (std::vector<std::string>{"e2", "e3", "e4"}));
}

TEST_F(SignedInStoreTest, RefusalAfterDisposeRevertsNothingOfTheNextSession) {
  cloud->autoAck = false;
  EXPECT_TRUE(finish(store->updateAccount(makeAccount("u1", {"e1"}))));
  const int write = cloud->pending().back().number;
  // The account write is still unanswered here. Its refusal comes after the cache has been filled
  // for u2, and a rollback that ran regardless of the dispose would write u1's account over it.
  finish(store->dispose());
  // Sign-out cleared the cache; the next user's data is there now.
  TazelStorage::instance().clear();
  TazelStorage::instance().setJson("account", makeAccount("u2", {"x"}).toJson());
  cloud->refuse(write);
  drainEvents();
  EXPECT_EQ(cachedAccount()->id(), "u2");
  EXPECT_FALSE(store->account().has_value());
}

// The fixture's device zone is Asia/Tokyo and the user's manual zone is Europe/Paris. While the
// device is followed, the shown user carries Tokyo, so saving that user must put Paris back before
// anything is stored.
TEST_F(SignedInStoreTest, FollowingTheDeviceZoneShowsItButStoresTheManualOne) {
  finish(store->setUseSystemTimezone(true));
  ASSERT_NE(store->autoDetectedTimezone(), nullptr);
  EXPECT_EQ(store->user()->userLocation()->name(), "Asia/Tokyo");
  EXPECT_EQ(deviceZone->listeners.size(), 1u);
  EXPECT_TRUE(settings->getBool("use_system_timezone", false));

  // A save of the shown user keeps the manual zone in storage and cloud.
  EXPECT_TRUE(finish(store->updateUser(*store->user())));
  drainEvents();
  EXPECT_EQ(Entity::fromJson(*cloud->serverDocument("entities/u1")).userLocation()->name(),
            "Europe/Paris");
  // The manual zone cannot be changed while the device's zone is followed, so this answers false.
  EXPECT_FALSE(finish(
      store->updateManualUserLocation(std::make_shared<const TimezoneModel>("America/New_York"))));

  // The zone becomes unreadable: the last detected zone stays in effect.
  deviceZone->listeners.front()(LocalTimezoneUnavailable(
      std::make_shared<const LocalTimezoneUnavailableException>("Linux", "no zone")));
  ASSERT_TRUE(store->autoDetectedTimezoneFailure().has_value());
  EXPECT_EQ(store->autoDetectedTimezone()->timezone(), "Asia/Tokyo");

  // Switching off has to drop the device listener, show the manual zone again and clear the
  // recorded failure.
  finish(store->setUseSystemTimezone(false));
  EXPECT_TRUE(deviceZone->listeners.empty());
  EXPECT_EQ(store->user()->userLocation()->name(), "Europe/Paris");
  EXPECT_FALSE(store->autoDetectedTimezoneFailure().has_value());
}

// The cache knows u1 but the session has no user yet. The store counts as authenticated while it
// waits, and the failure is flagged once the window has passed on the fake timers, without real
// waiting.
TEST_F(StoreTest, CachedSessionWithoutCloudUserWaitsThenRestores) {
  seedCache("u1", makeAccount("u1", {}), makeEntity("u1", "Me", {"u1"}), {});
  EXPECT_TRUE(finish(store->init(true)));
  EXPECT_EQ(store->uid(), "u1");
  EXPECT_TRUE(store->isAuthenticated());
  EXPECT_TRUE(store->sessionRestorePending());
  drainEvents();
  timers->advance(AppManager::kSessionRestoreWindow);
  EXPECT_FALSE(store->sessionRestorePending());
  EXPECT_TRUE(store->sessionRestoreFailed());

  seedServer("u1", makeAccount("u1", {}), makeEntity("u1", "Me", {"u1"}), {});
  // The sign-in comes after the window has closed and must still restore the session and clear the
  // failure.
  auth->signIn(SessionUser{"u1", false});
  ASSERT_TRUE(waitUntil([&] { return cloud->activeListenerCount() == 4; }));
  EXPECT_FALSE(store->sessionRestoreFailed());
}

}  // namespace
}  // namespace meridale::testing
