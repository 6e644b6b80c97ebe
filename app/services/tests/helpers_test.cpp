/*
 * Checks how set-up settles on a session, how tag slots of entities the user no longer shares are
 * pruned, and how the store looks up accounts and entities. The first two tests call the helpers
 * directly, with manual timers or fake cloud documents; the last two go through the store of the
 * StoreTest fixture. Coroutines are driven to their end with finish, and time moves by
 * timers.advance, so the fifteen-second limit passes without a real wait.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "store_fixture.h"

namespace meridale::testing {
namespace {

// Ends when its gate is completed. A call with {} passes a gate nobody holds, so a path that
// awaited the sign-in without need would never finish.
QCoro::Task<std::optional<SessionUser>> neverAnswers(Completer<std::optional<SessionUser>> gate) {
  co_return co_await gate.future();
}

TEST(ResolveSetupSessionTest, CurrentUserNewSessionTimeOutAndErrors) {
  ManualTimerSource timers;
  auto ready = finish(resolveSetupSession(
      SessionUser{"u1", false}, [] { return neverAnswers({}); }, timers));
  ASSERT_TRUE(std::holds_alternative<SetupSessionReady>(ready));
  EXPECT_FALSE(std::get<SetupSessionReady>(ready).isNewAnonymousSession);

  auto empty = finish(resolveSetupSession(
      SessionUser{"", false}, [] { return neverAnswers({}); }, timers));
  EXPECT_EQ(std::get<SetupSessionFailed>(empty).failure, SetupSessionFailure::invalidSession);

  // With no current user the callback's answer becomes the session: its uid is taken over and the
  // session counts as new and anonymous.
  auto created = finish(resolveSetupSession(
      std::nullopt,
      []() -> QCoro::Task<std::optional<SessionUser>> {
        co_return SessionUser{"anon", true};
      },
      timers));
  EXPECT_EQ(std::get<SetupSessionReady>(created).uid, "anon");
  EXPECT_TRUE(std::get<SetupSessionReady>(created).isNewAnonymousSession);

  Completer<std::optional<SessionUser>> gate;
  auto waiting = resolveSetupSession(
      std::nullopt, [gate] { return neverAnswers(gate); }, timers);
  // The task is already waiting on the gate here, so advancing the timers is what ends it, as a
  // failure and not as an exception.
  timers.advance(std::chrono::seconds(15));
  EXPECT_EQ(std::get<SetupSessionFailed>(finish(std::move(waiting))).failure,
            SetupSessionFailure::signInUnreachable);
  gate.complete(std::nullopt);  // a late answer changes nothing

  EXPECT_THROW(finish(resolveSetupSession(
                   std::nullopt,
                   []() -> QCoro::Task<std::optional<SessionUser>> {
                     // The co_return below is not reached, but it makes the lambda a coroutine:
                     // the exception is kept in the task and rethrown where the task is awaited.
                     throw std::runtime_error("network-request-failed");
                     co_return std::nullopt;
                   },
                   timers)),
               std::runtime_error);
}

TEST(TagSlotPrunerTest, PrunesGoneAndUnsharedSlotsOnly) {
  auto cloud = std::make_shared<cloud::FakeCloudDocuments>();
  cloud->autoAck = true;
  cloud->setServerDocument("accounts/u1", makeAccount("u1", {"kept"}).toJson());
  cloud->setServerDocument("entities/unshared", Json{{"id", "unshared"}, {"users", {"u2"}}});
  cloud->setServerDocument("entities/shared", Json{{"id", "shared"}, {"users", {"u1"}}});
  cloud->setServerDocument("entities/nousers", Json{{"id", "nousers"}});
  // The rules refuse to show an entity that no longer lists the user.
  cloud->setServerDocument("entities/hidden", Json{{"id", "hidden"}, {"users", {"u2"}}});
  cloud->refusedReads.insert("entities/hidden");
  EntityTags tags;
  for (const char* id : {"kept", "gone", "unshared", "shared", "nousers", "hidden"}) {
    tags.set(id, {"t"});
  }
  // Only "kept" is linked, so the other five slots are candidates. "shared" lists u1 and stays;
  // "nousers" has no user list to judge by and stays too.
  const Account account = makeAccount("u1", {"kept"}, tags);
  auto pruner = std::make_shared<TagSlotPruner>(cloud, std::make_shared<AccountWriter>(cloud));
  // A missing document, a list without u1 and a refused read all count as gone. The ids come in
  // the order their tags were set.
  const std::vector<std::string> pruned{"gone", "unshared", "hidden"};
  EXPECT_EQ(finish(pruner->prune(account, "u1")), pruned);
  // With the same stale account the kept slots are not read again.
  const int reads = cloud->readCount(cloud::ReadSource::server);
  EXPECT_EQ(finish(pruner->prune(account, "u1")), pruned);
  EXPECT_EQ(cloud->readCount(cloud::ReadSource::server), reads + 3);  // the pruned ones only
}

TEST_F(StoreTest, CheckAccountExistenceNeedsASignedInUser) {
  TazelStorage::instance().setString("last_uid", "u1");
  // A stored uid alone does not make a signed-in user, so the answer is "not found".
  EXPECT_TRUE(std::holds_alternative<AccountNotFound>(finish(store->checkAccountExistence())));
  auth->user = SessionUser{"u1", false};
  cloud->setServerDocument("accounts/u1", makeAccount("u1", {}).toJson());
  EXPECT_TRUE(std::holds_alternative<AccountExists>(finish(store->checkAccountExistence())));
  EXPECT_EQ(store->uid(), "u1");
  // A failed read must stay apart from a missing account, or a user with an account could be taken
  // for a new one.
  cloud->failReads = "unavailable";
  EXPECT_TRUE(std::holds_alternative<AccountReadError>(finish(store->checkAccountExistence())));
}

TEST_F(StoreTest, GetEntityByIdReadsTheCloudOnlyForWhatMemoryLacks) {
  seedCache("u1", makeAccount("u1", {"e1"}), makeEntity("u1", "Me", {"u1"}),
            {makeEntity("e1", "Alice", {"u1"})});
  EXPECT_TRUE(finish(store->init(false)));
  EXPECT_EQ(finish(store->getEntityById("e1")).name(), "Alice");
  EXPECT_EQ(cloud->readCount(cloud::ReadSource::defaultSource), 0);
  // e9 is neither cached nor linked to u1, so only a cloud read can supply it.
  cloud->setServerDocument("entities/e9", makeEntity("e9", "Far", {"u9"}).toJson());
  EXPECT_EQ(finish(store->getEntityById("e9")).name(), "Far");
  try {
    finish(store->getEntityById("nothing"));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Entity not found.");
  }
}

}  // namespace
}  // namespace meridale::testing
