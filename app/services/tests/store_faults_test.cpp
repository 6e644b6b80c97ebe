/*
 * Drives the store through starts, writes and shutdowns in which the cloud, the authentication
 * service or the cache is slow, refuses or holds unreadable data. Tests seed the cache and the
 * fake server, start the store with init, and then decide when writes are answered, timers move
 * and events run. The checks compare what the store shows, what the cache holds and what the
 * server received, since a fault can leave these three apart. Two parameterized suites run one
 * body over a table of start paths and over a table of tasks left waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <core/model/id_generator.h>
#include <tazel_logger_testing/log_recorder.h>

#include "store_fixture.h"

namespace meridale::testing {
namespace {

// Keeps the order of the entities, so comparing the result also checks the user's order.
std::vector<std::string> idsOf(const std::vector<Entity>& entities) {
  std::vector<std::string> ids;
  for (const auto& entity : entities) ids.push_back(entity.id());
  return ids;
}

// What a caller of init reads the moment its wait ends, as start-up, sign-in and set-up do.
struct ReadAfterInit {
  // The tables below fill these fields by position, so a new or moved field changes the meaning of
  // their rows of booleans.
  bool result = false;
  bool initialized = false;
  bool onboarded = false;
  bool notOnboarded = false;
  bool isAuthenticated = false;
  std::vector<std::string> entities;
};

// Reads the store in the same step that resumes after the await. A value that only catches up in a
// later turn of the event loop would be seen stale here, while a test reading after finish could
// miss that.
QCoro::Task<ReadAfterInit> initAndRead(AppManager& store, bool force) {
  auto starting = store.init(force);
  const bool result = co_await std::move(starting);
  co_return ReadAfterInit{result,
                          store.initialized(),
                          store.onboarded(),
                          store.notOnboarded(),
                          store.isAuthenticated(),
                          idsOf(store.entities())};
}

struct StartPath {
  std::string name;
  // Runs before init and prepares what the start will find. It gets the base fixture because the
  // derived one is declared only after this struct.
  std::function<void(StoreTest&)> arrange;
  bool force;
  ReadAfterInit expected;
};

// Makes the named fixture members public, since the lambdas in the table are not members of the
// class. Their downcast is valid because the test body passes its own StartPathTest object.
class StartPathTest : public StoreTest, public ::testing::WithParamInterface<StartPath> {
 public:
  using StoreTest::auth;
  using StoreTest::cloud;
  using StoreTest::seedCache;
  using StoreTest::seedServer;
};

// The user's own entity has the uid as its id and is not listed among the store's entities.
const Entity kMe = makeEntity("u1", "Me", {"u1"});
const Entity kAlice = makeEntity("e1", "Alice", {"u1"});
const Entity kBob = makeEntity("e2", "Bob", {"u1"});

TEST_P(StartPathTest, DerivedValuesAreCurrentWhenInitReturns) {
  GetParam().arrange(*this);
  const ReadAfterInit seen = finish(initAndRead(*store, GetParam().force));
  const ReadAfterInit& expected = GetParam().expected;
  EXPECT_EQ(seen.result, expected.result);
  EXPECT_EQ(seen.initialized, expected.initialized);
  EXPECT_EQ(seen.onboarded, expected.onboarded);
  EXPECT_EQ(seen.notOnboarded, expected.notOnboarded);
  EXPECT_EQ(seen.isAuthenticated, expected.isAuthenticated);
  EXPECT_EQ(seen.entities, expected.entities);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StartPathTest,
    ::testing::Values(
        StartPath{"FirstRun", [](StoreTest&) {}, true, {true, true, false, true, false, {}}},
        StartPath{"CachedSessionAndCloudUser",
                  [](StoreTest& t) {
                    // The account links e1 and e2 but only e1 is cached. Without force, init
                    // returns on the cache, so the expected list is e1 alone although the server
                    // has both.
                    auto& self = static_cast<StartPathTest&>(t);
                    self.seedCache("u1", makeAccount("u1", {"e1", "e2"}), kMe, {kAlice});
                    self.seedServer("u1", makeAccount("u1", {"e1", "e2"}), kMe, {kAlice, kBob});
                    self.auth->user = SessionUser{"u1", false};
                  },
                  false,
                  {true, true, true, false, true, {"e1"}}},
        StartPath{"CachedSessionForcedToWaitForTheServer",
                  [](StoreTest& t) {
                    // Same data as the case above, but force makes init wait for the server, so e2
                    // is there when it returns.
                    auto& self = static_cast<StartPathTest&>(t);
                    self.seedCache("u1", makeAccount("u1", {"e1", "e2"}), kMe, {kAlice});
                    self.seedServer("u1", makeAccount("u1", {"e1", "e2"}), kMe, {kAlice, kBob});
                    self.auth->user = SessionUser{"u1", false};
                  },
                  true,
                  {true, true, true, false, true, {"e1", "e2"}}},
        StartPath{"CachedSessionWithoutCloudUser",
                  [](StoreTest& t) {
                    // The cached session counts as authenticated even though the authentication
                    // service has no user yet.
                    auto& self = static_cast<StartPathTest&>(t);
                    self.seedCache("u1", makeAccount("u1", {"e1"}), kMe, {kAlice});
                  },
                  false,
                  {true, true, true, false, true, {"e1"}}},
        StartPath{"SignInWithoutCache",
                  [](StoreTest& t) {
                    // The account lists e2 before e1 while the documents are seeded the other way
                    // round: the account's order decides.
                    auto& self = static_cast<StartPathTest&>(t);
                    self.seedServer("u1", makeAccount("u1", {"e2", "e1"}), kMe, {kAlice, kBob});
                    self.auth->user = SessionUser{"u1", false};
                  },
                  true,
                  {true, true, true, false, true, {"e2", "e1"}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(StoreTest, AnEmptyStoredUidIsNoSession) {
  storage().setString("last_uid", "");
  EXPECT_TRUE(finish(store->init(true)));
  EXPECT_FALSE(store->isAuthenticated());
  EXPECT_FALSE(store->sessionRestorePending());
  EXPECT_TRUE(store->notOnboarded());
}

// A session the authentication service never confirms, or listeners that never answer, must
// not hold the start: after the limit it goes on from the cache.
TEST_F(StoreTest, StartWaitsAreBounded) {
  // One round silences the authentication service, the other the cloud listeners, so each wait is
  // shown to end by itself.
  for (const bool silentAuth : {true, false}) {
    SCOPED_TRACE(silentAuth ? "no authentication event" : "no listener data");
    seedCache("u1", makeAccount("u1", {"e1"}), kMe, {kAlice});
    auth->user = SessionUser{"u1", false};
    auth->silent = silentAuth;
    cloud->silentListeners = !silentAuth;
    std::optional<bool> result;
    std::exception_ptr error;
    // The task writes through these pointers when it ends, so both variables are declared before
    // it and outlive it.
    auto wrapper = collect(store->init(true), &result, &error);
    drainEvents();
    // Proves that init really is waiting; otherwise the advance below would show nothing about the
    // limit.
    EXPECT_FALSE(result.has_value());
    timers->advance(AppManager::kStartWaitLimit);
    drainEvents();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_TRUE(store->onboarded());
    EXPECT_EQ(idsOf(store->entities()), std::vector<std::string>{"e1"});
    // Only the round without an authentication event leaves the session unconfirmed. In the other
    // one the sign-in is known and just the data is missing.
    EXPECT_EQ(store->sessionRestorePending(), silentAuth);
    // The old store is shut down before the next round gets a new one, so it cannot react to that
    // round's seeding.
    finish(store->dispose());
    makeStore();
    cloud->silentListeners = false;
  }
}

// A cached session whose sign-in is not restored yet has no signed-in user: its writes would go
// out unauthenticated and their refusal would revert the user's change. They wait for the
// session instead, and go out only if it is restored for the same user.
TEST_F(StoreTest, WritesMadeDuringSessionRestoreWaitForTheSession) {
  enum class End { sameUserSignsIn, otherUserSignsIn, disposed };
  for (const End end : {End::sameUserSignsIn, End::otherUserSignsIn, End::disposed}) {
    SCOPED_TRACE(static_cast<int>(end));
    seedCache("u1", makeAccount("u1", {"e1"}), kMe, {kAlice});
    seedServer("u1", makeAccount("u1", {"e1"}), kMe, {kAlice});
    // An earlier round may have signed a user in; every round has to start with a cached session
    // and no user.
    auth->user.reset();
    EXPECT_TRUE(finish(store->init(false)));
    ASSERT_TRUE(store->sessionRestorePending());
    // Later checks count from here, so they hold whatever the earlier rounds wrote.
    const int writesBefore = cloud->writeCount();

    Entity::Changes changes;
    changes.name = "Alicia";
    std::optional<bool> saved;
    std::exception_ptr error;
    auto saving = collect(store->updateEntity(kAlice.copyWith(changes), true), &saved, &error);
    drainEvents();
    EXPECT_EQ(cloud->writeCount(), writesBefore) << "nothing goes out unauthenticated";
    // The user's change shows in the cache at once, although its write is held back.
    EXPECT_EQ(cachedEntity("e1")->name(), "Alicia");

    switch (end) {
      case End::sameUserSignsIn:
        auth->signIn(SessionUser{"u1", false});
        // The held write must be out before ackAll can answer it, and exactly one may go out: the
        // change is neither lost nor sent twice.
        ASSERT_TRUE(waitUntil([&] { return cloud->writeCount() == writesBefore + 1; }));
        cloud->ackAll();
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        EXPECT_TRUE(*saved);
        EXPECT_EQ(cloud->serverDocument("entities/e1")->at("name"), "Alicia");
        EXPECT_EQ(cachedEntity("e1")->name(), "Alicia");
        break;
      case End::otherUserSignsIn:
        // Seeded before the sign-in, because the sign-in makes the store load u2. The change made
        // as u1 must not go out under that user, so the server keeps "Alice".
        seedServer("u2", makeAccount("u2", {}), makeEntity("u2", "Other", {"u2"}), {});
        auth->signIn(SessionUser{"u2", false});
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        EXPECT_TRUE(*saved) << "dropped unanswered is pending, not refused";
        drainEvents();
        EXPECT_EQ(cloud->serverDocument("entities/e1")->at("name"), "Alice");
        EXPECT_EQ(store->uid(), "u2");
        break;
      case End::disposed:
        // Ends the wait without a session. The ackAll below would answer a write that slipped out,
        // and the count shows there was none.
        finish(store->dispose());
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        EXPECT_TRUE(*saved);
        cloud->ackAll();
        drainEvents();
        EXPECT_EQ(cloud->writeCount(), writesBefore);
        EXPECT_EQ(cachedEntity("e1")->name(), "Alicia") << "nothing reverted";
        break;
    }
    // In the disposed round this is the second call, so dispose has to bear being repeated.
    finish(store->dispose());
    cloud->ackAll();
    drainEvents();
    makeStore();
    // Removes the cached "Alicia" and the stored session, which would otherwise leak into the next
    // round.
    storage().clear();
  }
}

TEST_F(StoreTest, AnUnreadableSharedDocumentIsSkippedByName) {
  auto log = LogRecorder::install();
  // "bad" stands between two good ids, so the checks below also show that skipping it neither ends
  // the loading nor disturbs the order.
  seedServer("u1", makeAccount("u1", {"e1", "bad", "e2"}), kMe, {kAlice, kBob});
  // Shared by someone who lists this user, but not an entity this version can read.
  cloud->setServerDocument("entities/bad", Json{{"id", "bad"}, {"users", {"u1"}}, {"name", 42}});
  auth->user = SessionUser{"u1", false};
  EXPECT_TRUE(finish(store->init(true)));
  EXPECT_EQ(idsOf(store->entities()), (std::vector<std::string>{"e1", "e2"}));
  EXPECT_EQ(cachedEntityIds(), (std::vector<std::string>{"e1", "e2"}));
  const auto all = log->all();
  EXPECT_NE(all.find("Skipping a shared entity that cannot be read"), std::string::npos);
  EXPECT_NE(all.find("\"entityId\":\"bad\""), std::string::npos);
  TazelLogger::resetForTesting();
}

TEST_F(StoreTest, ARefusedAccountRepairBacksOffInsteadOfLooping) {
  // The account is cached but has no document on the server, which is what makes the store write
  // it back as a repair.
  seedCache("u1", makeAccount("u1", {"e1"}), kMe, {});
  cloud->setServerDocument("entities/u1", kMe.toJson());
  cloud->refusePaths["accounts/u1"] = "permission-denied";
  cloud->autoAck = true;
  auth->user = SessionUser{"u1", false};
  EXPECT_TRUE(finish(store->init(true)));
  // Many turns give a repair that retries on each refusal the chance to show itself as extra
  // writes.
  for (int turn = 0; turn < 20; ++turn) drainEvents();
  EXPECT_EQ(cloud->writeCount(), 1);  // one repair, then the back-off
  timers->advance(AppManager::kRepairBackoff);
  for (int turn = 0; turn < 20; ++turn) drainEvents();
  EXPECT_EQ(cloud->writeCount(), 2);            // one more once the back-off ended
  timers->advance(AppManager::kRepairBackoff);  // the second back-off is twice as long
  for (int turn = 0; turn < 5; ++turn) drainEvents();
  EXPECT_EQ(cloud->writeCount(), 2);
  // Accepted at last: the repaired document ends the back-off.
  cloud->refusePaths.clear();
  // With a back-off of B, the writes fall at 0, B and 3B. The advance before this one stopped at
  // 2B, halfway through the doubled wait; this one reaches 3B.
  timers->advance(AppManager::kRepairBackoff);
  for (int turn = 0; turn < 5; ++turn) drainEvents();
  EXPECT_EQ(cloud->writeCount(), 3);
  ASSERT_TRUE(cloud->serverDocument("accounts/u1").has_value());
  // A refused account write is no reason to end the user's session.
  EXPECT_EQ(signOuts, 0);
}

// Starts each test with a signed-in user, two linked entities and a tag on e1, all loaded from the
// server. Writes are answered automatically during the start and by hand afterwards, so a test
// chooses which to accept or refuse.
class SignedInFaultTest : public StoreTest {
 protected:
  void SetUp() override {
    // Must run first: auth, cloud and store come from the base fixture.
    StoreTest::SetUp();
    auth->user = SessionUser{"u1", false};
    EntityTags tags;
    tags.set("e1", {"work"});
    seedServer("u1", makeAccount("u1", {"e1", "e2"}, tags), kMe, {kAlice, kBob});
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
    // Lets work the start left behind finish while writes are still answered, so none of it stays
    // pending in a test.
    drainEvents();
    cloud->autoAck = false;
  }
};

// Ids the container's key scheme once refused ("___" inside, a leading "_") or that other
// sources make ("-"): each is saved, comes back in a snapshot, changes on the server and is read
// again from the cache after a restart, beside the others.
TEST_F(SignedInFaultTest, EveryIdSurvivesSaveSnapshotAndRestart) {
  const std::string underscores =
      generateId(Clock::system(), [](std::uint8_t* data, std::size_t size) {
        std::fill(data, data + size, std::uint8_t{36});  // the alphabet's "_"
      });
  // The twelve characters from position 8 on come from the fill bytes. The check guards the input:
  // with another alphabet the id would no longer test underscores.
  ASSERT_EQ(underscores.substr(8), "____________");
  const std::vector<std::string> ids{"AB___cd", "_leading", "___",    "a-b",
                                     "-x",      "x____y",   "end___", underscores};
  cloud->autoAck = true;
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(finish(store->saveEntityThenTags(makeEntity(id, "Saved " + id, {"u1"}),
                                               std::vector<std::string>{"t"})),
              EntitySaveResult::saved);
  }
  // Linked ids come first and new ones are appended in the order they were saved.
  std::vector<std::string> expected{"e1", "e2"};
  expected.insert(expected.end(), ids.begin(), ids.end());
  ASSERT_TRUE(waitUntil([&] { return idsOf(store->entities()) == expected; }));

  // A snapshot with one change, made on another device.
  Json changed = makeEntity("_leading", "Changed elsewhere", {"u1"}).toJson();
  cloud->setServerDocument("entities/_leading", changed);
  ASSERT_TRUE(waitUntil([&] { return cachedEntity("_leading")->name() == "Changed elsewhere"; }));

  // After a restart the cache alone shows all of them, in order, with their tags.
  finish(store->dispose());
  makeStore();
  // The listeners stay silent from before the start, so what the new store shows can only come
  // from the cache.
  cloud->silentListeners = true;
  EXPECT_TRUE(finish(store->init(false)));
  EXPECT_EQ(idsOf(store->entities()), expected);
  for (const auto& entity : store->entities()) {
    const bool renamed = entity.id() == "_leading";
    if (entity.id().starts_with("e")) continue;
    EXPECT_EQ(entity.name(), renamed ? "Changed elsewhere" : "Saved " + entity.id());
    EXPECT_EQ(*store->account()->tags().find(entity.id()), std::vector<std::string>{"t"});
  }
  cloud->silentListeners = false;
}

TEST_F(SignedInFaultTest, ARefusedDeleteBringsBackTheEntityAndItsLink) {
  // With true the task waits for the server's answer, so it stays unfinished while the test
  // answers the writes one by one.
  auto deleting = store->deleteEntity(kAlice, true);
  for (const auto& write : cloud->pending()) {
    if (write.kind == "update") cloud->ackNext();  // the unlink is accepted
  }
  // With the unlink answered only the delete is left, which makes front() below the right write to
  // refuse.
  ASSERT_EQ(cloud->pending().size(), 1u);
  cloud->refuse(cloud->pending().front().number);  // the delete is not
  cloud->ackAll();                                 // the link and tags put back
  EXPECT_FALSE(finish(std::move(deleting)));
  // Putting the link back takes writes of its own, so several turns answer whatever is still sent.
  for (int turn = 0; turn < 5; ++turn) {
    cloud->ackAll();
    drainEvents();
  }
  // Back at its place in the user's order, not at the end.
  EXPECT_EQ(idsOf(store->entities()), (std::vector<std::string>{"e1", "e2"}));
  // The store's list could be right while the account on the server had lost the link, so the
  // document is checked too, with the tag from SetUp.
  const Account server = Account::fromJson(*cloud->serverDocument("accounts/u1"));
  EXPECT_EQ(server.entityIds(), (std::vector<std::string>{"e1", "e2"}));
  EXPECT_EQ(server.tags().at("e1"), std::vector<std::string>{"work"});
}

TEST_F(SignedInFaultTest, SavingOverAnUnreadableCachedCopyWorks) {
  const std::string unreadable = R"({"id":"e1","name":42})";
  // Goes to the backend under the container's own key, so the bad text lands in the cache without
  // passing through an entity.
  backend->setString("entities___e1", unreadable);
  Entity::Changes changes;
  changes.name = "Alice 2";
  const Entity renamed = kAlice.copyWith(changes);
  auto saving = store->updateEntity(renamed, true);
  cloud->ackAll();
  EXPECT_TRUE(finish(std::move(saving)));
  EXPECT_EQ(cachedEntity("e1"), renamed);

  // Refused, it falls back to the server's copy.
  backend->setString("entities___e1", unreadable);
  // The previous cached copy cannot be read, so a refusal cannot restore it. The fallback is
  // "Alice 2", accepted by the server above, and not the first name "Alice".
  changes.name = "Alice 3";
  auto refused = store->updateEntity(kAlice.copyWith(changes), true);
  cloud->refuse(cloud->pending().front().number);
  EXPECT_FALSE(finish(std::move(refused)));
  drainEvents();
  EXPECT_EQ(cachedEntity("e1")->name(), "Alice 2");
}

// Work nobody awaits ends with its store: destroying the store while the task waits frees it at
// once, and the task, when its wait ends, touches nothing of it (the sanitizer build checks) and
// writes nothing more.
struct PendingWork {
  std::string name;
  // Runs once reads and widget updates are held and writes go unanswered. It has to leave its task
  // waiting, and checks that it does, or the test would prove nothing.
  std::function<void(StoreTest&, cloud::FakeCloudDocuments&, FakeSystemServices&)> start;
};

// Opens the members that the start functions below need; they reach them by casting to this class,
// which is the type of the running test.
class LifetimeTest : public StoreTest, public ::testing::WithParamInterface<PendingWork> {
 public:
  using StoreTest::auth;
  using StoreTest::deviceZone;
  using StoreTest::store;
};

TEST_P(LifetimeTest, DestroyingTheStoreWhileTheTaskWaits) {
  auth->user = SessionUser{"u1", false};
  seedServer("u1", makeAccount("u1", {"e1", "e2"}), kMe, {kAlice, kBob});
  cloud->autoAck = true;
  ASSERT_TRUE(finish(store->init(true)));
  drainEvents();
  // The holds begin only after the start is complete, since init itself needs reads and answered
  // writes.
  cloud->autoAck = false;
  cloud->holdReads = true;
  system->holdWidgets = true;
  GetParam().start(*this, *cloud, *system);
  drainEvents();

  // A weak pointer does not keep the store alive, so it shows whether a waiting task still owns
  // it. If one did, reset would not destroy the store and expired() would be false.
  std::weak_ptr<AppManager> weak = store;
  finish(store->dispose());
  store.reset();
  EXPECT_TRUE(weak.expired());
  // Counted after the store is gone, so any later increase comes from a task that outlived it.
  const int writes = cloud->writeCount();

  // Every wait ends now, one way or another.
  cloud->holdReads = false;
  cloud->releaseReads();
  system->widgetGate.complete();
  auth->signIn(SessionUser{"u1", false});
  // One answer can lead to a further step, so three rounds answer writes, move time and run events
  // again.
  for (int turn = 0; turn < 3; ++turn) {
    cloud->ackAll();
    timers->advance(std::chrono::minutes(1));
    drainEvents();
  }
  EXPECT_EQ(cloud->writeCount(), writes);
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, LifetimeTest,
    ::testing::Values(
        PendingWork{"TagSlotPruner",
                    [](StoreTest&, cloud::FakeCloudDocuments& cloud, FakeSystemServices&) {
                      // The account gains an orphaned slot: the pruner reads its entity.
                      EntityTags tags;
                      // "left" has tags but is not among the linked ids e1 and e2, which makes its
                      // slot a candidate for pruning.
                      tags.set("left", {"old"});
                      cloud.setServerDocument("accounts/u1",
                                              makeAccount("u1", {"e1", "e2"}, tags).toJson());
                      drainEvents();
                      EXPECT_GE(cloud.heldReadCount(), 1);
                    }},
        PendingWork{"AccountRepair",
                    [](StoreTest&, cloud::FakeCloudDocuments& cloud, FakeSystemServices&) {
                      // The store answers the removal by writing the account back, and with
                      // automatic answers off that write stays pending.
                      cloud.removeServerDocument("accounts/u1");
                      drainEvents();
                      EXPECT_EQ(cloud.pending().size(), 1u);
                    }},
        PendingWork{"HomeWidgetRefresh",
                    [](StoreTest& t, cloud::FakeCloudDocuments&, FakeSystemServices& system) {
                      auto& self = static_cast<LifetimeTest&>(t);
                      // Turning the setting on updates the widgets once and must finish, so the
                      // hold is lifted for it. The time zone change then starts the second update,
                      // which is the one left waiting.
                      system.holdWidgets = false;
                      finish(self.store->setUseSystemTimezone(true));
                      system.holdWidgets = true;
                      self.deviceZone->listeners.front()(LocalTimezoneChanged(NamedLocalTimezone(
                          "Pacific Standard Time", "America/Los_Angeles", "America/Los_Angeles")));
                      EXPECT_EQ(system.homeWidgetUpdates, 2);
                    }},
        PendingWork{"SessionRestore",
                    [](StoreTest& t, cloud::FakeCloudDocuments&, FakeSystemServices&) {
                      auto& self = static_cast<LifetimeTest&>(t);
                      // Restarts the same store without a user. The first start filled the cache,
                      // so init(false) finds a session there to restore.
                      finish(self.store->dispose());
                      self.auth->user.reset();
                      finish(self.store->init(false));  // cached session, restore window open
                      EXPECT_TRUE(self.store->sessionRestorePending());
                      // The user signs in; the service then falls silent, so the resumed start
                      // waits for its authentication event.
                      self.auth->silent = true;
                      self.auth->signIn(SessionUser{"u1", false});
                      EXPECT_FALSE(self.store->sessionRestorePending());
                    }},
        PendingWork{"UnlinkOfADelete",
                    [](StoreTest& t, cloud::FakeCloudDocuments& cloud, FakeSystemServices&) {
                      auto& self = static_cast<LifetimeTest&>(t);
                      // Without the second argument the call returns before the server answers,
                      // leaving the delete and the unlink pending.
                      EXPECT_TRUE(finish(self.store->deleteEntity(kAlice)));
                      EXPECT_EQ(cloud.pending().size(), 2u);
                    }},
        PendingWork{"LinkOfASave",
                    [](StoreTest& t, cloud::FakeCloudDocuments& cloud, FakeSystemServices&) {
                      auto& self = static_cast<LifetimeTest&>(t);
                      // e3 is not linked yet, so saving it sends two writes: the entity and its
                      // link in the account.
                      EXPECT_TRUE(finish(self.store->updateEntity(makeEntity("e3", "C", {"u1"}))));
                      EXPECT_EQ(cloud.pending().size(), 2u);
                    }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace meridale::testing
