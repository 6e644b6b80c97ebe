#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emulator_store_fixture.h"

namespace meridale::testing {
namespace {

const char* const kReverted = "Reverted a refused write to its previous local value.";
const char* const kSuperseded =
    "Not reverting a refused write; a newer update already superseded it.";
const char* const kTimedOut = "Server has not acknowledged a write; proceeding on the local queue.";

// The ways a tracked write ends, against the emulator. With the persistent client every row
// writes while the network is off: the store's waits time out (pending, counted as success)
// and the server's answer arrives once the network is back.
class LedgerOnEmulator : public EmulatorStoreTest {
 public:
  // Starts the row's writes; with the persistent client, while the network is off.
  void beginWrites() {
    if (mode == ClientMode::persistent) offline();
  }
  // Lets the writes reach the server and waits for every answer.
  template <typename T>
  void deliver(const Running<T>& running) {
    if (mode == ClientMode::persistent) {
      timeOutUntil([&] { return running.done(); });
      online();
    }
    ASSERT_TRUE(waitUntil([&] { return running.done(); }, kServerWait));
    awaitAnswers();
  }
  // What a waiting caller hears: the server's answer, or success once its wait ran out.
  bool heard(bool answer) const { return mode == ClientMode::persistent ? true : answer; }

  Entity foreign() const { return makeEntity("f-" + uid, "Nobody's", {"someone-else"}); }
  Entity mine(const std::string& name) const { return makeEntity("f-" + uid, name, {uid}); }
};

struct LedgerRow {
  std::string name;
  std::function<void(LedgerOnEmulator&, AppManager&)> script;
};

struct LedgerCase {
  LedgerRow row;
  ClientMode mode;
};

class LedgerTable : public LedgerOnEmulator, public ::testing::WithParamInterface<LedgerCase> {
 protected:
  void SetUp() override {
    LedgerOnEmulator::SetUp();
    startStore(GetParam().mode);
  }
};

TEST_P(LedgerTable, Row) {
  if (HasFatalFailure()) return;
  GetParam().row.script(*this, *store);
}

const std::vector<LedgerRow> kRows = {
    {"AcknowledgedWriteStands",
     [](LedgerOnEmulator& t, AppManager& store) {
       const auto expected = std::vector<std::string>{t.shared.id(), "x-" + t.uid};
       const int before = t.latestTicket("account");
       t.beginWrites();
       Running<bool> write(store.updateAccount(makeAccount(t.uid, expected), true));
       t.deliver(write);
       EXPECT_TRUE(write.value());
       EXPECT_EQ(t.latestTicket("account"), before + 1);
       EXPECT_EQ(t.serverEntityIds(), expected);
       EXPECT_EQ(store.account()->entityIds(), expected);
       EXPECT_EQ(t.cachedAccount()->entityIds(), expected);
       EXPECT_EQ(t.logged(kReverted), 0);
     }},
    {"RefusalRevertsTheLocalCopyAndCache",
     [](LedgerOnEmulator& t, AppManager& store) {
       // The rules refuse an entity that does not list its creator.
       t.beginWrites();
       Running<bool> write(store.updateEntity(t.foreign(), true));
       EXPECT_TRUE(t.cachedEntity(t.foreign().id()).has_value());
       t.deliver(write);
       EXPECT_EQ(write.value(), t.heard(false));
       EXPECT_FALSE(t.cachedEntity(t.foreign().id()).has_value());
       EXPECT_EQ(t.storeEntityIds(), std::vector<std::string>{t.shared.id()});
       EXPECT_TRUE(t.read("entities/" + t.foreign().id()).is_null());
       EXPECT_EQ(t.logged(kReverted), 1);
     }},
    {"NewerLocalWriteIsNotRevertedByTheOlderRefusal",
     [](LedgerOnEmulator& t, AppManager& store) {
       t.beginWrites();
       Running<bool> refused(store.updateEntity(t.foreign()));
       Running<bool> newer(store.updateEntity(t.mine("Mine")));
       t.deliver(refused);
       t.deliver(newer);
       EXPECT_EQ(t.cachedEntity(t.foreign().id()), t.mine("Mine"));
       EXPECT_EQ(Entity::fromJson(t.read("entities/" + t.foreign().id())), t.mine("Mine"));
       EXPECT_EQ(t.logged(kSuperseded), 1);
       EXPECT_EQ(t.logged(kReverted), 0);
       ASSERT_TRUE(waitUntil([&] { return store.entities().size() == 2; }, kServerWait));
       EXPECT_EQ(store.entities().back(), t.mine("Mine"));
     }},
    {"ServerSnapshotWithoutPendingWritesSupersedes",
     [](LedgerOnEmulator& t, AppManager& store) {
       t.beginWrites();
       Running<bool> write(
           store.updateAccount(makeAccount(t.uid, {t.shared.id(), "x-" + t.uid}), true));
       t.deliver(write);
       const int ticket = t.latestTicket("account");
       // Another device changes the account: the server's snapshot takes the next ticket.
       const auto other = std::vector<std::string>{"y-" + t.uid};
       runTask(t.owner->doc("accounts/" + t.uid)
                   .update({{FieldPath::of({"entityIds"}), FieldValue::of(other)}}));
       ASSERT_TRUE(waitUntil([&] { return store.account()->entityIds() == other; }, kServerWait));
       EXPECT_EQ(t.latestTicket("account"), ticket + 1);
       EXPECT_EQ(t.cachedAccount()->entityIds(), other);
     }},
    {"SnapshotWithPendingWritesLeavesTheTicketLatest",
     [](LedgerOnEmulator& t, AppManager& store) {
       const auto expected = std::vector<std::string>{t.shared.id(), "x-" + t.uid};
       const int before = t.latestTicket("account");
       const int deliveries = t.logged("Account data from server updated.");
       t.offline();  // so the pending snapshot surely comes before the acknowledgement
       Running<bool> write(store.updateAccount(makeAccount(t.uid, expected)));
       ASSERT_TRUE(
           waitUntil([&] { return t.logged("Account data from server updated.") > deliveries; },
                     kServerWait));
       drainEvents();
       // Still the write's own ticket: the snapshot carrying it took none.
       EXPECT_EQ(t.latestTicket("account"), before + 1);
       EXPECT_TRUE(write.done());
       t.online();
       t.awaitAnswers();
       EXPECT_EQ(t.latestTicket("account"), before + 1);
       EXPECT_EQ(t.serverEntityIds(), expected);
       EXPECT_EQ(store.account()->entityIds(), expected);
     }},
    {"TimeOutThenALateRefusalStillReverts",
     [](LedgerOnEmulator& t, AppManager& store) {
       t.offline();
       Running<bool> write(store.updateEntity(t.foreign(), true));
       t.timeOutUntil([&] { return write.done(); });
       EXPECT_TRUE(write.value());  // pending counts as success
       EXPECT_GE(t.logged(kTimedOut), 1);
       EXPECT_TRUE(t.cachedEntity(t.foreign().id()).has_value());
       t.online();
       t.awaitAnswers();
       EXPECT_FALSE(t.cachedEntity(t.foreign().id()).has_value());
       EXPECT_EQ(t.logged(kReverted), 1);
     }},
};

std::vector<LedgerCase> allCases() {
  std::vector<LedgerCase> cases;
  for (const auto mode : {ClientMode::memory, ClientMode::persistent}) {
    for (const auto& row : kRows) cases.push_back({row, mode});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Emulator, LedgerTable, ::testing::ValuesIn(allCases()),
                         [](const auto& info) {
                           return info.param.row.name +
                                  (info.param.mode == ClientMode::memory ? "" : "_Persistent");
                         });

// The persistent client across a restart: a write made offline is kept on disk, sent by the
// next client once the network is back, and the next store converges on the server's state.
class RestartOnEmulator : public LedgerOnEmulator {
 protected:
  void SetUp() override {
    LedgerOnEmulator::SetUp();
    startStore(ClientMode::persistent);
  }

  // Ends the store and its client as quitting the application does, and starts both again
  // from the same local data, offline.
  void restart() {
    await(store->dispose());
    store.reset();
    client.reset();
    drainEvents();
    openClient(true);
    makeEmulatorStore();
    ASSERT_TRUE(await(store->init()));
  }

  // Saves an entity with tags offline, lets another device share one meanwhile, and restarts.
  void saveOfflineAndRestart() {
    offline();
    Running<EntitySaveResult> save(store->saveEntityThenTags(mine("Mine"), {{"work"}}));
    timeOutUntil([&] { return save.done(); });
    EXPECT_EQ(save.value(), EntitySaveResult::saved);
    runTask(owner->doc("entities/" + other().id()).set(other().toJson()));
    runTask(owner->doc("accounts/" + uid)
                .update({{FieldPath::of({"entityIds"}), FieldValue::arrayUnion({other().id()})}}));
    restart();
  }
  std::vector<std::string> expectedIds() const {
    return {shared.id(), other().id(), mine("Mine").id()};
  }
  Entity other() const { return makeEntity("o-" + uid, "Other", {uid}); }
};

TEST_F(RestartOnEmulator, AWriteMadeOfflineOutlivesARestart) {
  if (HasFatalFailure()) return;
  saveOfflineAndRestart();
  if (HasFatalFailure()) return;
  EXPECT_EQ(storeEntityIds(), (std::vector<std::string>{shared.id(), mine("Mine").id()}));
  EXPECT_TRUE(read("entities/" + mine("Mine").id()).is_null());

  online();
  // The three stored writes, in order: the entity, its link, its tags; the link joins the
  // other device's.
  ASSERT_TRUE(serverEventually(
      [&] { return read("accounts/" + uid)["tags"][mine("Mine").id()] == Json::array({"work"}); }));
  EXPECT_EQ(serverEntityIds(), expectedIds());
  EXPECT_EQ(Entity::fromJson(read("entities/" + mine("Mine").id())), mine("Mine"));
  EXPECT_EQ(logged(kReverted), 0);
}

// The next store follows the server: its own stored writes and the other device's share.
TEST_F(RestartOnEmulator, TheStoreConvergesAfterARestart) {
  if (HasFatalFailure()) return;
  saveOfflineAndRestart();
  if (HasFatalFailure()) return;
  online();
  const auto expected = expectedIds();
  ASSERT_TRUE(waitUntil(
      [&] { return storeEntityIds() == expected && store->account()->entityIds() == expected; },
      kServerWait))
      << ::testing::PrintToString(storeEntityIds()) << " / "
      << ::testing::PrintToString(store->account()->entityIds());
  EXPECT_EQ(cachedAccount()->entityIds(), expected);
  EXPECT_EQ(store->account()->tags().at(mine("Mine").id()), std::vector<std::string>{"work"});
  EXPECT_EQ(logged(kReverted), 0);
}

// After a restart without network the store's lists follow listeners that the client must feed
// from its local store, own writes included.
TEST_F(RestartOnEmulator, ASaveAfterAnOfflineRestartShowsAtOnce) {
  if (HasFatalFailure()) return;
  restart();
  if (HasFatalFailure()) return;
  Running<bool> save(store->updateEntity(mine("Mine")));
  ASSERT_TRUE(waitUntil([&] { return save.done(); }, kServerWait));
  EXPECT_TRUE(waitUntil([&] { return storeEntityIds().size() == 2; }, std::chrono::seconds(2)));
  online();
  awaitAnswers();
}

}  // namespace
}  // namespace meridale::testing
