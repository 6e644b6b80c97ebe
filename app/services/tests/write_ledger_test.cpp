/*
 * Checks how a local account change ends when the server confirms, refuses or does not answer the
 * write behind it. One test exercises the ticket counter alone. The table runs each script against
 * a started store whose server account begins as {"a"}, then compares the store's account and the
 * cached copy with the list the script returns. Automatic acknowledgement is off by then, so a
 * write waits in the fake cloud until the script decides its outcome.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store_fixture.h"

namespace meridale::testing {
namespace {

TEST(LocalWriteLedgerTest, OnlyTheLatestTicketOfAKeyIsLatest) {
  LocalWriteLedger ledger;
  // A key that was never marked has no latest ticket, so neither 0 nor 1, the first number handed
  // out, may pass.
  EXPECT_FALSE(ledger.isLatest("account", 0));
  EXPECT_FALSE(ledger.isLatest("account", 1));
  const int first = ledger.mark("account");
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(ledger.isLatest("account", first));
  const int second = ledger.mark("account");
  EXPECT_FALSE(ledger.isLatest("account", first));
  EXPECT_TRUE(ledger.isLatest("account", second));
  EXPECT_EQ(ledger.mark("user"), 1);  // keys count apart
}

// The ways a tracked account write can end, against the fake cloud.
class LedgerCaseTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auth->user = SessionUser{"u1", false};
    const Account original = makeAccount("u1", {"a"});
    seedServer("u1", original, makeEntity("u1", "Me", {"u1"}), {});
    // Lets init finish without the test answering any write; it goes off afterwards so that the
    // writes under test stay pending.
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
    cloud->autoAck = false;
  }

 public:
  // Needs at least one pending write and gives the newest: read it before starting another write
  // if the earlier one is to be refused.
  int lastWrite() const { return cloud->pending().back().number; }
};

struct LedgerCase {
  std::string name;
  // Runs the writes; returns what the store's account should hold in the end.
  std::function<std::vector<std::string>(LedgerCaseTest&, AppManager&, cloud::FakeCloudDocuments&,
                                         ManualTimerSource&)>
      script;
};

class LedgerTable : public LedgerCaseTest, public ::testing::WithParamInterface<LedgerCase> {};

TEST_P(LedgerTable, EndsWithTheExpectedLocalAccount) {
  const auto expected = GetParam().script(*this, *store, *cloud, *timers);
  // A script may end with a refusal whose handling is still queued; comparing before this could
  // see an account not yet reverted.
  drainEvents();
  ASSERT_TRUE(store->account().has_value());
  EXPECT_EQ(store->account()->entityIds(), expected);
  EXPECT_EQ(cachedAccount()->entityIds(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerTable,
    ::testing::Values(
        LedgerCase{"AckedWriteStands",
                   [](LedgerCaseTest&, AppManager& store, cloud::FakeCloudDocuments& cloud,
                      ManualTimerSource&) {
                     // With true the task waits for the write's outcome, so the acknowledgement
                     // must come before finish; without it the task can end while the write is
                     // still pending.
                     auto write = store.updateAccount(makeAccount("u1", {"a", "b"}), true);
                     cloud.ackAll();
                     EXPECT_TRUE(finish(std::move(write)));
                     return std::vector<std::string>{"a", "b"};
                   }},
        LedgerCase{"RefusalRestoresThePreviousCopy",
                   [](LedgerCaseTest& t, AppManager& store, cloud::FakeCloudDocuments& cloud,
                      ManualTimerSource&) {
                     auto write = store.updateAccount(makeAccount("u1", {"a", "b"}), true);
                     EXPECT_EQ(store.account()->entityIds().size(), 2u);
                     cloud.refuse(t.lastWrite());
                     EXPECT_FALSE(finish(std::move(write)));
                     return std::vector<std::string>{"a"};
                   }},
        LedgerCase{"NewerLocalWriteIsNotReverted",
                   [](LedgerCaseTest& t, AppManager& store, cloud::FakeCloudDocuments& cloud,
                      ManualTimerSource&) {
                     EXPECT_TRUE(finish(store.updateAccount(makeAccount("u1", {"a", "b"}))));
                     const int first = t.lastWrite();
                     EXPECT_TRUE(finish(store.updateAccount(makeAccount("u1", {"a", "c"}))));
                     // The first write is no longer the latest for the account, so its refusal
                     // must not bring {"a"} back over {"a", "c"}.
                     cloud.refuse(first);
                     return std::vector<std::string>{"a", "c"};
                   }},
        LedgerCase{"ConfirmedServerSnapshotSupersedes",
                   [](LedgerCaseTest& t, AppManager& store, cloud::FakeCloudDocuments& cloud,
                      ManualTimerSource&) {
                     EXPECT_TRUE(finish(store.updateAccount(makeAccount("u1", {"a", "b"}))));
                     const int write = t.lastWrite();
                     cloud.setServerDocument("accounts/u1", makeAccount("u1", {"z"}).toJson());
                     cloud.emitServerSnapshot("accounts/u1");
                     // The store must take in {"z"} before the refusal arrives. The account goes
                     // from {"a"} to {"a", "b"} to {"z"}, and the refusal then has nothing left to
                     // undo.
                     drainEvents();
                     cloud.refuse(write);
                     drainEvents();
                     return std::vector<std::string>{"z"};
                   }},
        LedgerCase{"SnapshotWithPendingWritesDoesNotSupersede",
                   [](LedgerCaseTest& t, AppManager& store, cloud::FakeCloudDocuments& cloud,
                      ManualTimerSource&) {
                     EXPECT_TRUE(finish(store.updateAccount(makeAccount("u1", {"a", "b"}))));
                     drainEvents();  // the local snapshot, pending writes and all
                     // The snapshot so far only echoes the unconfirmed write; if it counted as the
                     // server's word, this refusal would be ignored and "b" would remain.
                     cloud.refuse(t.lastWrite());
                     return std::vector<std::string>{"a"};
                   }},
        LedgerCase{"CancelledIsPendingAndRevertsNothing",
                   [](LedgerCaseTest&, AppManager& store, cloud::FakeCloudDocuments& cloud,
                      ManualTimerSource&) {
                     // The client shuts down with the write queued: not a refusal, so the
                     // local copy stays until a snapshot says otherwise.
                     auto write = store.updateAccount(makeAccount("u1", {"a", "b"}), true);
                     cloud.cancelAll();
                     EXPECT_TRUE(finish(std::move(write)));
                     EXPECT_EQ(store.account()->entityIds(), (std::vector<std::string>{"a", "b"}));
                     return std::vector<std::string>{"a"};  // the server's, from the listener
                   }},
        LedgerCase{"TimeOutIsPendingAndALateRefusalStillReverts",
                   [](LedgerCaseTest& t, AppManager& store, cloud::FakeCloudDocuments& cloud,
                      ManualTimerSource& timers) {
                     auto write = store.updateAccount(makeAccount("u1", {"a", "b"}), true);
                     drainEvents();
                     timers.advance(AppManager::kServerTimeout);
                     // True means not refused, rather than confirmed: the time-out ends only the
                     // wait, and the refusal below still takes the account from two ids back to
                     // {"a"}.
                     EXPECT_TRUE(finish(std::move(write)));
                     EXPECT_EQ(store.account()->entityIds().size(), 2u);
                     cloud.refuse(t.lastWrite());
                     return std::vector<std::string>{"a"};
                   }}),
    [](const auto& info) { return info.param.name; });

TEST_F(LedgerCaseTest, RefusedFirstAccountRemovesTheCacheItem) {
  // A store without any account yet, e.g. the set-up screen creating it.
  finish(store->dispose());
  // The cached and the server account must both be gone before init, or the new store could load
  // one and the refusal would have something to restore.
  TazelStorage::instance().remove("account");
  makeStore();
  cloud->removeServerDocument("accounts/u1");
  auth->user = SessionUser{"u1", true};
  cloud->autoAck = true;
  finish(store->init(false));
  drainEvents();
  cloud->autoAck = false;
  ASSERT_FALSE(store->account().has_value());
  auto write = store->updateAccount(makeAccount("u1", {}), true);
  cloud->refuse(lastWrite());
  EXPECT_FALSE(finish(std::move(write)));
  EXPECT_FALSE(store->account().has_value());
  // With no previous copy, reverting means deleting: the cache must hold no item at all, not an
  // empty account.
  EXPECT_FALSE(TazelStorage::instance().getJson("account").has_value());
}

}  // namespace
}  // namespace meridale::testing
