/*
 * Runs the Firestore client against the document database emulator and checks what callers see of
 * writes, reads, queries and listeners, online and offline. A fixture test gets a new uid, a
 * client signed in as that user, and an owner client that bypasses the rules to prepare documents
 * and read back what the server holds. Snapshots are collected by callbacks while waitUntil waits
 * for them, so the order of waits is the order of events a test demands. Where the connection
 * itself must fail, a relay stands between one client and the emulator, while the others still
 * reach it directly.
 */
#include <firestore/firebase_firestore.h>
#include <gtest/gtest.h>
#include <test_support/event_loop.h>

#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "firestore_cloud.h"
#include "tcp_relay.h"

namespace meridale {
namespace {

using testing::BackgroundWrite;
using testing::failureCode;
using testing::FirestoreCloud;
using testing::runTask;
using testing::uniqueUid;
using testing::waitUntil;

// An upper bound for a slow machine, not a pause: a wait ends once its condition holds.
constexpr std::chrono::seconds kSnapshotWait{20};

// The emulator runs on from test to test, so the new uid is what keeps documents of one test out
// of another's reads and queries.
class FirestoreEmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uid_ = uniqueUid("alice");
    client_ = FirestoreCloud::instance().clientAs(uid_);
    owner_ = FirestoreCloud::instance().ownerClient();
  }

  // Reads through owner_, whose cache and queue are separate from client_'s, so a write still
  // waiting in client_ does not show here. A missing document gives null, which differs from the
  // empty object of a document without fields.
  Json read(const std::string& path) {
    const auto snapshot = runTask(owner_->doc(path).get());
    return snapshot.exists ? snapshot.data : Json(nullptr);
  }

  std::string uid_;
  std::unique_ptr<FirebaseFirestore> client_;
  std::unique_ptr<FirebaseFirestore> owner_;
};

// Goes through set, merge, update, removal and batch on one account document. The steps build on
// each other: every expected value starts from what the step before left on the server.
TEST_F(FirestoreEmulatorTest, EveryWriteKindIsAcknowledged) {
  const auto account = client_->collection("accounts").doc(uid_);
  runTask(account.set({{"entityIds", {"e1", "e2"}}, {"tags", {{"e1", {"work"}}}}, {"n", 1}}));
  EXPECT_EQ(read(account.path()),
            (Json{{"entityIds", {"e1", "e2"}}, {"n", 1}, {"tags", {{"e1", {"work"}}}}}));

  // Merge keeps the fields it does not name, also inside maps.
  runTask(account.set({{"tags", {{"e2", {"home"}}}}}, SetOptions{.merge = true}));
  // The merge names only tags.e2, so tags.e1 stays; a merge that replaced whole maps would leave
  // e2 alone.
  EXPECT_EQ(read(account.path())["tags"], (Json{{"e1", {"work"}}, {"e2", {"home"}}}));

  // A set without merge replaces the document.
  runTask(account.set({{"entityIds", {"e1", "e2"}}, {"tags", {{"e1", {"work"}}, {"a.b", {"x"}}}}}));
  // The field "n" from the first set is gone, which tells a replacement from a merge.
  EXPECT_EQ(read(account.path()),
            (Json{{"entityIds", {"e1", "e2"}}, {"tags", {{"a.b", {"x"}}, {"e1", {"work"}}}}}));

  // Literal segments: "a.b" is one key, not a path.
  runTask(account.update({{FieldPath::of({"tags", "a.b"}), FieldValue::deleteField()},
                          {FieldPath::of({"tags", "e`3"}), FieldValue::of({"new"})},
                          {"entityIds", FieldValue::arrayRemove({"e1"})}}));
  // Three changes in one update: e1 leaves entityIds, the key "a.b" is deleted, and "e`3" is
  // added. The backtick is the quote character of Firestore's field paths, so that key arrives
  // intact only if it is escaped on the way.
  EXPECT_EQ(read(account.path()),
            (Json{{"entityIds", {"e2"}}, {"tags", {{"e1", {"work"}}, {"e`3", {"new"}}}}}));
  // A union adds only what is absent: e2 is there already and is not doubled, e4 goes to the end.
  runTask(account.update({{"entityIds", FieldValue::arrayUnion({"e2", "e4"})}}));
  EXPECT_EQ(read(account.path())["entityIds"], (Json{"e2", "e4"}));

  runTask(account.remove());
  EXPECT_TRUE(read(account.path()).is_null());

  // A batch applies all of its writes.
  auto batch = client_->batch();
  // The account was removed above, so the update at the end works only because the set before it
  // in the same batch creates the document first. Applied in another order it would fail with
  // "not-found".
  batch.set(client_->doc("onboarding/" + uid_), {{"signpostsShown", {"a"}}})
      .set(account, {{"entityIds", Json::array()}})
      .update(account, {{"tags", FieldValue::of(Json::object())}});
  runTask(batch.commit());
  EXPECT_EQ(read("onboarding/" + uid_), (Json{{"signpostsShown", {"a"}}}));
  EXPECT_EQ(read(account.path()), (Json{{"entityIds", Json::array()}, {"tags", Json::object()}}));
}

TEST_F(FirestoreEmulatorTest, RefusedWritesFailWithTheServerCode) {
  const std::string bob = uniqueUid("bob");
  // Bob's document exists before Alice tries to overwrite it, and its content is compared at the
  // end to show that no refused write touched it.
  runTask(owner_->doc("accounts/" + bob).set({{"entityIds", {"b1"}}}));

  EXPECT_EQ(failureCode(client_->doc("accounts/" + bob).set({{"entityIds", Json::array()}})),
            "permission-denied");
  EXPECT_EQ(failureCode(client_->doc("configs/database").set({{"url", "x"}})), "permission-denied");
  // An update never creates a document.
  EXPECT_EQ(failureCode(client_->doc("accounts/" + uid_).update({{"n", FieldValue::of(1)}})),
            "not-found");
  // A new entity must list its creator.
  EXPECT_EQ(
      failureCode(client_->doc("entities/e-" + uid_).set({{"id", "e-" + uid_}, {"users", {bob}}})),
      "permission-denied");
  // One refused write refuses the whole batch.
  auto batch = client_->batch();
  // The first write would be allowed by itself. That the account is still missing afterwards shows
  // that the commit is all or nothing.
  batch.set(client_->doc("accounts/" + uid_), {{"entityIds", Json::array()}})
      .remove(client_->doc("accounts/" + bob));
  EXPECT_EQ(failureCode(batch.commit()), "permission-denied");
  EXPECT_TRUE(read("accounts/" + uid_).is_null());
  EXPECT_EQ(read("accounts/" + bob), (Json{{"entityIds", {"b1"}}}));
  // Nobody signed in.
  EXPECT_EQ(failureCode(FirestoreCloud::instance().clientAs("")->doc("accounts/" + uid_).get()),
            "permission-denied");
}

TEST_F(FirestoreEmulatorTest, AnotherUsersDocumentsAreRefused) {
  const std::string bob = uniqueUid("bob");
  runTask(owner_->doc("accounts/" + bob).set({{"entityIds", Json::array()}}));
  runTask(owner_->doc("entities/" + bob).set({{"id", bob}, {"users", {bob}}}));
  runTask(owner_->doc("reminders/r-" + bob).set({{"id", "r-" + bob}, {"userId", bob}}));
  // No onboarding document is created for Bob here, so its refusal shows that the rules answer
  // before it matters whether a document exists.
  for (const std::string& path :
       {"accounts/" + bob, "onboarding/" + bob, "entities/" + bob, "reminders/r-" + bob}) {
    EXPECT_EQ(failureCode(client_->doc(path).get()), "permission-denied") << path;
  }
  // Documents the user may read: a missing one reads as absent.
  const auto own = runTask(client_->doc("accounts/" + uid_).get());
  // Absence is a normal result and not an error: the snapshot says it does not exist but still
  // carries the id that was asked for.
  EXPECT_FALSE(own.exists);
  EXPECT_EQ(own.id, uid_);
  EXPECT_EQ(failureCode(client_->doc("changelogs/1").get()), "ok");
}

// Each query must leave something out: Alice's own entity by its id, Bob's entity by its users,
// and Bob's reminder by its userId. Documents Alice may not write are set up through the owner
// client.
TEST_F(FirestoreEmulatorTest, TheApplicationsQueries) {
  const std::string bob = uniqueUid("bob");
  // Alice's own entity, one she shares with Bob, one of Bob's alone.
  runTask(client_->doc("entities/" + uid_).set({{"id", uid_}, {"users", {uid_}}, {"name", "me"}}));
  runTask(client_->doc("entities/s-" + uid_)
              .set({{"id", "s-" + uid_}, {"users", {uid_, bob}}, {"name", "shared"}}));
  runTask(owner_->doc("entities/b-" + bob).set({{"id", "b-" + bob}, {"users", {bob}}}));
  runTask(client_->doc("reminders/r1-" + uid_).set({{"id", "r1-" + uid_}, {"userId", uid_}}));
  runTask(client_->doc("reminders/r2-" + uid_).set({{"id", "r2-" + uid_}, {"userId", uid_}}));
  runTask(owner_->doc("reminders/r-" + bob).set({{"id", "r-" + bob}, {"userId", bob}}));

  const auto shared = runTask(client_->collection("entities")
                                  .whereArrayContains("users", uid_)
                                  .whereNotEqualTo("id", uid_)
                                  .get());
  // Of the three entities, uid_ falls to the inequality and Bob's own to the array filter, which
  // leaves the shared one.
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared.docs[0].id, "s-" + uid_);
  EXPECT_EQ(shared.docs[0].data["name"], "shared");

  const auto reminders =
      runTask(client_->collection("reminders").whereEqualTo("userId", uid_).get());
  // The query asks for no order, so the ids are compared as a set.
  std::set<std::string> ids;
  for (const auto& doc : reminders.docs) ids.insert(doc.id);
  EXPECT_EQ(ids, (std::set<std::string>{"r1-" + uid_, "r2-" + uid_}));

  const auto newest = runTask(client_->collection("reminders")
                                  .whereEqualTo("userId", uid_)
                                  .orderBy("id", true)
                                  .limit(1)
                                  .get());
  // The second argument of orderBy turns the order round: r2 sorts after r1 and so comes first,
  // and the limit cuts r1 off.
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest.docs[0].id, "r2-" + uid_);

  // A query the rules cannot allow is refused as a whole.
  EXPECT_EQ(failureCode(client_->collection("reminders").get()), "permission-denied");
}

// Follows one document through missing, created and deleted. The snapshots are counted exactly, so
// a repeated or an extra event fails the test as surely as a lost one.
TEST_F(FirestoreEmulatorTest, DocumentListenerSeesASecondClientsChanges) {
  const std::string path = "accounts/" + uid_;
  std::vector<DocumentSnapshot> seen;
  auto registration =
      client_->doc(path).snapshots([&](const DocumentSnapshot& s) { seen.push_back(s); },
                                   [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  // A listener on a missing document still gets a first snapshot, which says that the document is
  // absent.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, kSnapshotWait));
  EXPECT_FALSE(seen[0].exists);
  EXPECT_FALSE(seen[0].metadata.hasPendingWrites);

  // The second client has a cache and a queue of its own, so its changes can reach the listener
  // only by way of the server.
  auto second = FirestoreCloud::instance().clientAs(uid_);
  runTask(second->doc(path).set({{"entityIds", {"e1"}}}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, kSnapshotWait));
  EXPECT_TRUE(seen[1].exists);
  EXPECT_EQ(seen[1].data, (Json{{"entityIds", {"e1"}}}));

  runTask(second->doc(path).remove());
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }, kSnapshotWait));
  EXPECT_FALSE(seen[2].exists);

  // Once removed, the listener hears nothing more.
  registration.remove();
  runTask(second->doc(path).set({{"entityIds", Json::array()}}));
  // Nothing can signal that an event did not come, so the test gives a late one half a second and
  // then counts.
  waitUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(seen.size(), 3u);
}

// One entity enters Alice's query, changes inside it and leaves it again, and each step must
// arrive as one snapshot with one change. Bob makes the changes from his own client, so they come
// through the server.
TEST_F(FirestoreEmulatorTest, QueryListenerReportsChanges) {
  const std::string bob = uniqueUid("bob");
  auto bobClient = FirestoreCloud::instance().clientAs(bob);
  runTask(client_->doc("entities/a-" + uid_).set({{"id", "a-" + uid_}, {"users", {uid_}}}));

  std::vector<QuerySnapshot> seen;
  auto registration =
      client_->collection("entities")
          .whereArrayContains("users", uid_)
          .whereNotEqualTo("id", uid_)
          .snapshots([&](const QuerySnapshot& s) { seen.push_back(s); },
                     [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, kSnapshotWait));
  ASSERT_EQ(seen[0].size(), 1u);
  ASSERT_EQ(seen[0].docChanges.size(), 1u);
  // In the first snapshot the documents already there count as added.
  EXPECT_EQ(seen[0].docChanges[0].type, DocumentChange::Type::added);

  // Bob shares an entity with Alice.
  const std::string shared = "b-" + bob;
  runTask(bobClient->doc("entities/" + shared).set({{"id", shared}, {"users", {bob, uid_}}}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, kSnapshotWait));
  EXPECT_EQ(seen[1].size(), 2u);
  ASSERT_EQ(seen[1].docChanges.size(), 1u);
  EXPECT_EQ(seen[1].docChanges[0].type, DocumentChange::Type::added);
  EXPECT_EQ(seen[1].docChanges[0].doc.id, shared);

  // The merge leaves `users` as it was, so the entity still matches and the change is a
  // modification rather than a removal.
  runTask(bobClient->doc("entities/" + shared).set({{"name", "renamed"}}, {.merge = true}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }, kSnapshotWait));
  ASSERT_EQ(seen[2].docChanges.size(), 1u);
  EXPECT_EQ(seen[2].docChanges[0].type, DocumentChange::Type::modified);
  EXPECT_EQ(seen[2].docChanges[0].doc.data["name"], "renamed");

  // Bob stops sharing it: it leaves Alice's query.
  runTask(
      bobClient->doc("entities/" + shared).update({{"users", FieldValue::arrayRemove({uid_})}}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }, kSnapshotWait));
  EXPECT_EQ(seen[3].size(), 1u);
  ASSERT_EQ(seen[3].docChanges.size(), 1u);
  EXPECT_EQ(seen[3].docChanges[0].type, DocumentChange::Type::removed);
  // oldIndex counts in the snapshot before this one, where the entity still was. If seen[2] lists
  // Alice's entity first, the shared one was at 1; the position is worked out here, so the test
  // does not depend on the order of the two.
  EXPECT_EQ(seen[3].docChanges[0].oldIndex, seen[2].docs[0].id == shared ? 0 : 1);
}

// The listener asks for a document the rules deny. The refusal must come through the error
// callback, and no snapshot may come with it, not even one that calls the document absent.
TEST_F(FirestoreEmulatorTest, ListenerErrorsReachTheCaller) {
  std::optional<std::string> code;
  int snapshots = 0;
  auto registration = client_->doc("accounts/" + uniqueUid("bob"))
                          .snapshots([&](const DocumentSnapshot&) { ++snapshots; },
                                     [&](const FirestoreException& e) { code = e.code(); });
  ASSERT_TRUE(waitUntil([&] { return code.has_value(); }, kSnapshotWait));
  EXPECT_EQ(*code, "permission-denied");
  EXPECT_EQ(snapshots, 0);
}

// The callback uses a variable that is assigned only when snapshots() returns. The first snapshot
// must therefore come later, from the event loop; inside the call, `registration` would still be
// empty and the listener would stay active.
TEST_F(FirestoreEmulatorTest, RemovingAListenerFromItsOwnCallbackIsSafe) {
  ListenerRegistration registration;
  int snapshots = 0;
  registration = client_->doc("accounts/" + uid_)
                     .snapshots(
                         [&](const DocumentSnapshot&) {
                           ++snapshots;
                           registration.remove();
                         },
                         [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  ASSERT_TRUE(waitUntil([&] { return snapshots == 1; }, kSnapshotWait));
  // Lets events already queued run, so that anything still aimed at the removed listener would
  // show itself here.
  testing::drainEvents();
  EXPECT_FALSE(registration.active());
}

// Only the listening client goes through the relay. client_ reaches the emulator directly and can
// write while the other's stream is down.
TEST_F(FirestoreEmulatorTest, ListenerResumesAfterABrokenStream) {
  testing::TcpRelay relay(FirestoreCloud::instance().emulator.port());
  auto relayed = FirestoreCloud::instance().clientAs(uid_, relay.host());

  const std::string path = "accounts/" + uid_;
  std::vector<DocumentSnapshot> seen;
  auto registration =
      relayed->doc(path).snapshots([&](const DocumentSnapshot& s) { seen.push_back(s); },
                                   [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, kSnapshotWait));

  // The listener comes back without a call to reopen(), so this breaks the running connection but
  // does not keep new ones out.
  relay.cut();
  // Written while the stream is down: the reopened stream brings it.
  runTask(client_->doc(path).set({{"entityIds", {"e1"}}}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, kSnapshotWait));
  EXPECT_EQ(seen[1].data, (Json{{"entityIds", {"e1"}}}));

  // A second change shows that the reopened stream stays live and did not merely catch up once.
  runTask(client_->doc(path).set({{"entityIds", {"e2"}}}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }, kSnapshotWait));
  EXPECT_EQ(seen[2].data, (Json{{"entityIds", {"e2"}}}));
}

// Three writes are queued offline: a set, an update that needs it, and one the rules refuse. The
// test follows them from the listener's pending view through sending to the server's answers, and
// then checks that the acknowledgement itself causes no event.
TEST_F(FirestoreEmulatorTest, WritesWaitWhileTheNetworkIsOffAndGoInOrder) {
  const auto account = client_->doc("accounts/" + uid_);
  std::vector<DocumentSnapshot> seen;
  auto second = FirestoreCloud::instance().clientAs(uid_);
  auto registration =
      client_->doc(account.path())
          .snapshots([&](const DocumentSnapshot& s) { seen.push_back(s); },
                     [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, kSnapshotWait));

  runTask(client_->disableNetwork());
  // The update depends on the set before it: sent out of order it would fail.
  BackgroundWrite created(account.set({{"entityIds", {"e1"}}}));
  // Run in the background because a queued write does not finish while the network is off; waiting
  // for it here would never end. Shown on top of the queued set, the union turns ["e1"] into
  // ["e1","e2"].
  BackgroundWrite updated(account.update({{"entityIds", FieldValue::arrayUnion({"e2"})}}));
  BackgroundWrite refused(client_->doc("accounts/" + uniqueUid("bob")).set({{"x", 1}}));
  const Json expected = {{"entityIds", {"e1", "e2"}}};
  // The listener shows the own writes at once, marked pending.
  ASSERT_TRUE(waitUntil([&] { return seen.back().data == expected; }, kSnapshotWait));
  EXPECT_TRUE(seen.back().exists);
  EXPECT_TRUE(seen.back().metadata.hasPendingWrites);
  // Half a second in which nothing may be sent; the server must still have no document afterwards.
  waitUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_FALSE(created.settled());
  EXPECT_TRUE(read(account.path()).is_null());
  // The number of snapshots so far is kept to show later that going online added none.
  const auto shown = seen.size();

  runTask(client_->enableNetwork());
  // Waiting for the last write is enough: they go out one at a time in order, so the two before it
  // have settled by then. The refusal must not fail them.
  ASSERT_TRUE(waitUntil([&] { return refused.settled(); }, kSnapshotWait));
  EXPECT_EQ(*created.outcome, "ok");
  EXPECT_EQ(*updated.outcome, "ok");
  EXPECT_EQ(*refused.outcome, "permission-denied");
  EXPECT_EQ(read(account.path()), expected);
  // Acknowledged as shown: the reopened stream brings no new event, and reads no longer call
  // the data pending.
  waitUntil([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(seen.size(), shown);
  // Read from the cache, so the answer shows what the client itself now believes and not a new
  // answer of the server.
  EXPECT_FALSE(runTask(account.get(Source::cache)).metadata.hasPendingWrites);

  // A second client's change still arrives, without the pending mark.
  runTask(second->doc(account.path()).set({{"entityIds", Json::array()}}));
  ASSERT_TRUE(waitUntil([&] { return seen.back().data["entityIds"].empty(); }, kSnapshotWait));
  EXPECT_FALSE(seen.back().metadata.hasPendingWrites);
}

// The listener should see three states: the original, the local change marked pending, and the
// original again once the server has refused the change.
TEST_F(FirestoreEmulatorTest, ARefusedWriteDisappearsFromTheListenersView) {
  const std::string id = "e-" + uid_;
  const Json original = {{"id", id}, {"name", "first"}, {"users", {uid_}}};
  runTask(client_->doc("entities/" + id).set(original));
  std::vector<QuerySnapshot> seen;
  auto registration =
      client_->collection("entities")
          .whereArrayContains("users", uid_)
          .snapshots([&](const QuerySnapshot& s) { seen.push_back(s); },
                     [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, kSnapshotWait));

  // The rules refuse changing an entity's id.
  BackgroundWrite refused(client_->doc("entities/" + id).update({{"id", FieldValue::of("other")}}));
  // Settling and the corrected snapshot are waited for separately, because the caller may hear of
  // the refusal before the listener shows it.
  ASSERT_TRUE(waitUntil([&] { return refused.settled(); }, kSnapshotWait));
  EXPECT_EQ(*refused.outcome, "permission-denied");
  ASSERT_TRUE(waitUntil(
      [&] { return seen.back().docs.size() == 1 && seen.back().docs[0].data == original; },
      kSnapshotWait));
  EXPECT_FALSE(seen.back().metadata.hasPendingWrites);
  // In between it was shown as pending.
  ASSERT_GE(seen.size(), 3u);
  // The query filters on `users` alone, so the entity with the changed id still matches. It is
  // shown as modified and does not drop out of the result.
  EXPECT_EQ(seen[1].docs[0].data["id"], "other");
  EXPECT_TRUE(seen[1].metadata.hasPendingWrites);
  EXPECT_EQ(seen[1].docChanges[0].type, DocumentChange::Type::modified);
}

// An acknowledged write stays in the listener's view until the stream has caught up with it. This
// checks that a set followed by a removal does not bring the document back at any point of that
// handover.
TEST_F(FirestoreEmulatorTest, AnAcknowledgedRemovalStaysGoneInAQueryListener) {
  std::vector<QuerySnapshot> seen;
  auto registration =
      client_->collection("entities")
          .whereArrayContains("users", uid_)
          .snapshots([&](const QuerySnapshot& s) { seen.push_back(s); },
                     [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, kSnapshotWait));
  const auto own = client_->doc("entities/" + uid_);
  // Created and removed in one commit: the stream never brings the document.
  auto batch = client_->batch();
  // The set and the removal share one commit, so the stream has no state with the document to
  // report and no deletion to follow it.
  batch.set(own, {{"id", uid_}, {"users", {uid_}}}).remove(own);
  runTask(batch.commit());
  // Created and removed one after the other.
  runTask(own.set({{"id", uid_}, {"users", {uid_}}}));
  runTask(own.remove());
  // Another change moves the stream past both.
  const std::string other = "o-" + uid_;
  // This entity is written by another client, so once it is shown the stream has passed the
  // commits before it.
  runTask(owner_->doc("entities/" + other).set({{"id", other}, {"users", {uid_}}}));
  ASSERT_TRUE(
      waitUntil([&] { return !seen.back().docs.empty() && seen.back().docs.back().id == other; },
                kSnapshotWait));
  // Waits on after the expected state has appeared, since a document wrongly brought back could
  // come a little later.
  waitUntil([] { return false; }, std::chrono::milliseconds(500));
  ASSERT_EQ(seen.back().size(), 1u);
  EXPECT_EQ(seen.back().docs[0].id, other);
}

// The four listeners the application keeps open for a signed-in user: the account, the user's
// own entity, the meta document and the entities shared with the user.
struct ApplicationListeners {
  std::vector<DocumentSnapshot> account;
  int others = 0;
  std::vector<QuerySnapshot> shared;
  // Declared last and so destroyed first, before the vectors and the counter that the callbacks
  // write to.
  std::vector<ListenerRegistration> registrations;

  // The callbacks hold `this`, so the object must stay where it was made for as long as the
  // listeners run.
  ApplicationListeners(FirebaseFirestore& client, const std::string& uid) {
    const auto failed = [](const FirestoreException& e) { ADD_FAILURE() << e.what(); };
    // The two single documents share this callback, because the tests only need to know that both
    // have answered.
    const auto other = [this](const DocumentSnapshot&) { ++others; };
    registrations.push_back(
        client.doc("accounts/" + uid)
            .snapshots([this](const DocumentSnapshot& s) { account.push_back(s); }, failed));
    registrations.push_back(client.doc("entities/" + uid).snapshots(other, failed));
    registrations.push_back(client.doc("meta/meta").snapshots(other, failed));
    registrations.push_back(
        client.collection("entities")
            .whereArrayContains("users", uid)
            .whereNotEqualTo("id", uid)
            .snapshots([this](const QuerySnapshot& q) { shared.push_back(q); }, failed));
  }
  // A copy would share nothing with the callbacks, which would go on filling the original.
  ApplicationListeners(const ApplicationListeners&) = delete;
  ApplicationListeners& operator=(const ApplicationListeners&) = delete;

  // Exact counts: one snapshot from each of the four listeners, with the two single documents
  // making others equal to 2. It turns false again with the next event, so it suits only the wait
  // for the start.
  bool started() const { return account.size() == 1 && others == 2 && shared.size() == 1; }
};

// The account goes from 0 to 1 by the client's own offline write, then to 2 by another client
// after the network is back. The listeners must neither stay on the client's own value nor stay
// silent after reconnecting.
TEST_F(FirestoreEmulatorTest, ListenersHearTheServerAfterTheNetworkReturns) {
  const std::string path = "accounts/" + uid_;
  runTask(owner_->doc(path).set({{"n", 0}}));
  ApplicationListeners listeners(*client_, uid_);
  const auto& seen = listeners.account;
  ASSERT_TRUE(waitUntil([&] { return listeners.started(); }, kSnapshotWait));
  runTask(client_->disableNetwork());
  BackgroundWrite write(client_->doc(path).set({{"n", 1}}));
  // The value 1 comes from the queue here, as the network is off; the server still holds 0.
  ASSERT_TRUE(waitUntil([&] { return seen.back().data == Json{{"n", 1}}; }, kSnapshotWait));
  runTask(client_->enableNetwork());
  ASSERT_TRUE(waitUntil([&] { return write.settled(); }, kSnapshotWait));
  // Written only after the client's own write has settled, so 2 is surely the newer value on the
  // server.
  runTask(owner_->doc(path).set({{"n", 2}}));
  EXPECT_TRUE(waitUntil(
      [&] {
        return seen.back().data == Json{{"n", 2}};
      },
      std::chrono::seconds(10)));
  // Checks the query listener as well. The uid is new and had no shared entities, so its result
  // grows from none to this one.
  const std::string other = "o" + uid_;
  runTask(owner_->doc("entities/" + other).set({{"id", other}, {"users", {uid_}}}));
  EXPECT_TRUE(waitUntil([&] { return listeners.shared.back().docs.size() == 1; },
                        std::chrono::seconds(10)));
}

// Unlike the test before, this one does not wait for the listeners to start, so the write is under
// way while their targets are being added. A listener set up in that moment must still hear the
// later change to 2.
TEST_F(FirestoreEmulatorTest, ListenersStartedBesideAWriteHearLaterChanges) {
  const std::string path = "accounts/" + uid_;
  runTask(owner_->doc(path).set({{"n", 0}}));
  ApplicationListeners listeners(*client_, uid_);
  const auto& seen = listeners.account;
  BackgroundWrite write(client_->doc(path).set({{"n", 1}}));
  ASSERT_TRUE(waitUntil([&] { return write.settled(); }, kSnapshotWait));
  runTask(owner_->doc(path).set({{"n", 2}}));
  EXPECT_TRUE(waitUntil(
      [&] {
        // No first snapshot was waited for, so `seen` may still be empty, and back() on an empty
        // vector is undefined.
        return !seen.empty() && seen.back().data == Json{{"n", 2}};
      },
      std::chrono::seconds(10)));
}

// Compares the three sources of a read: the server alone, the cache alone, and the default, which
// asks the server and falls back to the cache. Then it shows queued writes in cached reads and the
// effect of clearing the user's data.
TEST_F(FirestoreEmulatorTest, ReadsBySourceWhileOffline) {
  const auto account = client_->doc("accounts/" + uid_);
  runTask(owner_->doc(account.path()).set({{"entityIds", {"e1"}}}));
  // Besides checking the source, this read puts the account into the cache for the offline part.
  const auto online = runTask(account.get(Source::server));
  EXPECT_FALSE(online.metadata.isFromCache);
  // A document that was never read is unknown and not known to be missing, so the cache answers
  // "unavailable" and not an absent snapshot.
  EXPECT_EQ(failureCode(client_->doc("onboarding/" + uid_).get(Source::cache)), "unavailable");

  runTask(client_->disableNetwork());
  EXPECT_EQ(failureCode(account.get(Source::server)), "unavailable");
  const auto cached = runTask(account.get());
  EXPECT_TRUE(cached.metadata.isFromCache);
  EXPECT_EQ(cached.data, (Json{{"entityIds", {"e1"}}}));
  // The default source has nothing to fall back on for this document, so it fails like a read of
  // the server.
  EXPECT_EQ(failureCode(client_->doc("onboarding/" + uid_).get()), "unavailable");

  // The own queued write shows in reads, marked pending.
  BackgroundWrite queued(account.update({{"entityIds", FieldValue::arrayUnion({"e2"})}}));
  const auto pending = runTask(account.get(Source::cache));
  // The cached ["e1"] with the queued union applied; the cache and the queue together make the
  // answer.
  EXPECT_EQ(pending.data, (Json{{"entityIds", {"e1", "e2"}}}));
  EXPECT_TRUE(pending.metadata.hasPendingWrites);

  // Nothing of this user remains for the next one.
  client_->clearUserData();
  // Clearing must settle the waiting write, or its caller would hang; it settles although the
  // network is still off.
  ASSERT_TRUE(waitUntil([&] { return queued.settled(); }));
  EXPECT_EQ(*queued.outcome, "cancelled");
  EXPECT_EQ(failureCode(account.get(Source::cache)), "unavailable");
  runTask(client_->enableNetwork());
  // The server still has only e1: the cleared union was dropped and did not go out when the
  // network came back.
  EXPECT_EQ(runTask(account.get()).data, (Json{{"entityIds", {"e1"}}}));
}

// The network stays enabled here and the server simply cannot be reached. That must make the write
// wait, not fail.
TEST_F(FirestoreEmulatorTest, WritesWaitForAnUnreachableServer) {
  testing::TcpRelay relay(FirestoreCloud::instance().emulator.port());
  auto relayed = FirestoreCloud::instance().clientAs(uid_, relay.host());

  // Closed before the client's first call, so not even the first connection succeeds.
  relay.close();
  BackgroundWrite write(relayed->doc("accounts/" + uid_).set({{"entityIds", {"e1"}}}));
  waitUntil([] { return false; }, std::chrono::seconds(1));
  EXPECT_FALSE(write.settled());

  relay.reopen();
  // Longer than the usual limit, because the pause between tries grows with each failure and the
  // next one may be some way off when the relay opens.
  ASSERT_TRUE(waitUntil([&] { return write.settled(); }, std::chrono::seconds(60)));
  EXPECT_EQ(*write.outcome, "ok");
  EXPECT_EQ(read("accounts/" + uid_), (Json{{"entityIds", {"e1"}}}));
}

// A first client leaves a write in a store on disk and is destroyed; a second one opens the same
// store, shows the write offline and finally sends it. The clients live one after the other, so
// the store has one user at a time.
TEST_F(FirestoreEmulatorTest, PendingWritesOutliveTheClient) {
  QTemporaryDir root;
  const std::string path = "accounts/" + uid_;
  const Json expected = {{"entityIds", {"e1"}}};
  // Lives outside the block because its outcome is set when the client is destroyed and read after
  // that.
  std::optional<BackgroundWrite> write;
  {
    auto first = FirestoreCloud::instance().clientAs(uid_);
    first->setPersistence(root.path().toStdString());
    EXPECT_FALSE(runTask(first->doc(path).get()).exists);  // now cached as missing
    runTask(first->disableNetwork());
    write.emplace(first->doc(path).set(expected));
  }
  // The caller is told "cancelled" so that it does not wait for a client that is gone, though the
  // stored write is still sent by the next one.
  ASSERT_TRUE(waitUntil([&] { return write->settled(); }, kSnapshotWait));
  EXPECT_EQ(*write->outcome, "cancelled");
  EXPECT_TRUE(read(path).is_null());

  auto second = FirestoreCloud::instance().clientAs(uid_);
  // The network goes off before the store is opened; otherwise the restored write could be sent
  // before the offline checks below.
  runTask(second->disableNetwork());
  second->setPersistence(root.path().toStdString());
  // The cached document and the stored write came back with the store.
  const auto cached = runTask(second->doc(path).get(Source::cache));
  EXPECT_EQ(cached.data, expected);
  EXPECT_TRUE(cached.metadata.hasPendingWrites);
  // A listener started offline shows the same at once.
  std::vector<DocumentSnapshot> seen;
  auto registration =
      second->doc(path).snapshots([&](const DocumentSnapshot& s) { seen.push_back(s); },
                                  [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  // Uses the default limit, since nothing here depends on the server.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
  EXPECT_EQ(seen[0].data, expected);
  EXPECT_TRUE(seen[0].metadata.hasPendingWrites);
  EXPECT_TRUE(seen[0].metadata.isFromCache);

  runTask(second->enableNetwork());
  bool arrived = false;
  // Nobody waits for a restored write's answer, so the server is asked again and again: up to 100
  // reads with 200 ms between them, about 20 seconds in all.
  for (int attempt = 0; attempt < 100 && !arrived; ++attempt) {
    arrived = read(path) == expected;
    if (!arrived) waitUntil([] { return false; }, std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(arrived);
  // Acknowledged: the cache holds the written document, no longer pending.
  ASSERT_TRUE(waitUntil(
      [&] { return !runTask(second->doc(path).get(Source::cache)).metadata.hasPendingWrites; },
      kSnapshotWait));
  // Together with the wait before it, this shows that the acknowledged write moved into the cache
  // and did not merely leave the queue.
  EXPECT_EQ(runTask(second->doc(path).get(Source::cache)).data, expected);
  // Acknowledged as shown: no further snapshot.
  waitUntil([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(seen.size(), 1u);
}

// Keeps the snapshot's order, so comparing the result with a list checks the order as well as the
// documents.
std::vector<std::string> idsOf(const QuerySnapshot& snapshot) {
  std::vector<std::string> ids;
  for (const auto& doc : snapshot.docs) ids.push_back(doc.id);
  return ids;
}

// Follows the cached results of one query: filled by the server, replaced by a newer answer,
// changed by queued writes, and still right once those are acknowledged.
TEST_F(FirestoreEmulatorTest, QueryReadsBySourceWhileOffline) {
  const auto mine = client_->collection("reminders").whereEqualTo("userId", uid_);
  const auto id = [&](const std::string& name) { return name + "-" + uid_; };
  const auto reminder = [&](const std::string& name) {
    return Json{{"id", id(name)}, {"userId", uid_}};
  };
  for (const std::string name : {"r1", "r2", "r3"}) {
    runTask(owner_->doc("reminders/" + id(name)).set(reminder(name)));
  }
  // The documents came from the owner client, so this cache knows none of them. A query then gives
  // an empty result, where a single unknown document would give an error.
  EXPECT_TRUE(runTask(mine.get(Source::cache)).empty());
  const auto online = runTask(mine.get(Source::server));
  EXPECT_EQ(idsOf(online), (std::vector<std::string>{id("r1"), id("r2"), id("r3")}));
  EXPECT_FALSE(online.metadata.isFromCache);

  // The server's answer replaces the cached results: a document gone from it is forgotten.
  runTask(owner_->doc("reminders/" + id("r3")).remove());
  // This answer has two documents where the cache had three. The offline read below would still
  // show r3 if results were only added to the cache.
  EXPECT_EQ(runTask(mine.get()).size(), 2u);

  runTask(client_->disableNetwork());
  EXPECT_EQ(failureCode(mine.get(Source::server)), "unavailable");
  const auto cached = runTask(mine.get());
  EXPECT_EQ(idsOf(cached), (std::vector<std::string>{id("r1"), id("r2")}));
  EXPECT_TRUE(cached.metadata.isFromCache);
  EXPECT_FALSE(cached.metadata.hasPendingWrites);

  // Filters, order and limit run over the cache with the queued writes applied.
  BackgroundWrite added(client_->doc("reminders/" + id("r4")).set(reminder("r4")));
  BackgroundWrite removed(client_->doc("reminders/" + id("r1")).remove());
  // This one belongs to another userId, so the filter must keep it out of the cached results even
  // while it is queued. The server refuses it later.
  BackgroundWrite other(client_->doc("reminders/" + id("x")).set({{"userId", uid_ + "-not"}}));
  const auto newestFirst = runTask(mine.orderBy("id", true).get(Source::cache));
  // From the cached r1 and r2, the queue adds r4 and removes r1; the reversed order then puts r4
  // before r2.
  EXPECT_EQ(idsOf(newestFirst), (std::vector<std::string>{id("r4"), id("r2")}));
  EXPECT_TRUE(newestFirst.metadata.hasPendingWrites);
  // The mark is kept for each document too: r4 comes from the queue, r2 only from the cache, and
  // one pending document is enough to mark the whole result.
  EXPECT_TRUE(newestFirst.docs[0].metadata.hasPendingWrites);
  EXPECT_FALSE(newestFirst.docs[1].metadata.hasPendingWrites);
  // The limit has to count after the queued removal. Counted before it, r1 would take the only
  // place and the result would be empty.
  EXPECT_EQ(idsOf(runTask(mine.orderBy("id").limit(1).get())),
            (std::vector<std::string>{id("r2")}));

  runTask(client_->enableNetwork());
  // This write was queued last, so the other two have their answers as well once it settles.
  ASSERT_TRUE(waitUntil([&] { return other.settled(); }, kSnapshotWait));
  EXPECT_EQ(*added.outcome, "ok");
  EXPECT_EQ(*removed.outcome, "ok");
  EXPECT_EQ(*other.outcome, "permission-denied");
  // The acknowledged writes reached the cache as well.
  runTask(client_->disableNetwork());
  // Offline again, so this result can only come from the cache: r4 must have been stored and r1
  // removed by the acknowledgements.
  const auto acknowledged = runTask(mine.get());
  EXPECT_EQ(idsOf(acknowledged), (std::vector<std::string>{id("r2"), id("r4")}));
  EXPECT_FALSE(acknowledged.metadata.hasPendingWrites);
  runTask(client_->enableNetwork());
  const auto fromServer = runTask(mine.get(Source::server));
  EXPECT_EQ(idsOf(fromServer), (std::vector<std::string>{id("r2"), id("r4")}));
  EXPECT_FALSE(fromServer.metadata.isFromCache);
}

// Listeners start offline on a cached document, a cached query, an unknown document and one the
// client is about to create. After the network returns, only those whose content differs from what
// was shown may get another snapshot.
TEST_F(FirestoreEmulatorTest, ListenersStartedOfflineShowTheCacheUntilTheServerAnswers) {
  const std::string path = "accounts/" + uid_;
  const auto mine = client_->collection("reminders").whereEqualTo("userId", uid_);
  runTask(owner_->doc(path).set({{"entityIds", {"e1"}}}));
  runTask(owner_->doc("reminders/r1-" + uid_).set({{"id", "r1-" + uid_}, {"userId", uid_}}));
  // This read and the next fill the cache; without them the two listeners would have nothing to
  // show offline.
  runTask(client_->doc(path).get());
  runTask(mine.get());

  runTask(client_->disableNetwork());
  std::vector<DocumentSnapshot> account;
  std::vector<QuerySnapshot> reminders;
  int unknown = 0;
  const auto failed = [](const FirestoreException& e) { ADD_FAILURE() << e.what(); };
  auto accountListener = client_->doc(path).snapshots(
      [&](const DocumentSnapshot& s) { account.push_back(s); }, failed);
  auto remindersListener =
      mine.snapshots([&](const QuerySnapshot& s) { reminders.push_back(s); }, failed);
  // Never read: nothing to show until the server answers.
  auto unknownListener = client_->doc("onboarding/" + uid_)
                             .snapshots(
                                 [&](const DocumentSnapshot& s) {
                                   // Stays at zero while offline and must reach exactly one, with
                                   // the server's answer that the document is absent.
                                   ++unknown;
                                   EXPECT_FALSE(s.metadata.isFromCache);
                                 },
                                 failed);
  ASSERT_TRUE(waitUntil([&] { return account.size() == 1 && reminders.size() == 1; }));
  EXPECT_TRUE(account[0].metadata.isFromCache);
  EXPECT_FALSE(account[0].metadata.hasPendingWrites);
  EXPECT_EQ(account[0].data, (Json{{"entityIds", {"e1"}}}));
  EXPECT_TRUE(reminders[0].metadata.isFromCache);
  EXPECT_EQ(idsOf(reminders[0]), (std::vector<std::string>{"r1-" + uid_}));

  // The own write shows at once, pending.
  BackgroundWrite write(client_->doc(path).update({{"entityIds", FieldValue::arrayUnion({"e2"})}}));
  // The cached ["e1"] becomes ["e1","e2"] without the server, so the snapshot is both pending and
  // from the cache.
  ASSERT_TRUE(waitUntil([&] { return account.size() == 2; }));
  EXPECT_EQ(account[1].data, (Json{{"entityIds", {"e1", "e2"}}}));
  EXPECT_TRUE(account[1].metadata.hasPendingWrites);
  EXPECT_TRUE(account[1].metadata.isFromCache);
  // Meanwhile another device adds a reminder.
  runTask(owner_->doc("reminders/r2-" + uid_).set({{"id", "r2-" + uid_}, {"userId", uid_}}));
  EXPECT_EQ(unknown, 0);
  // A document the client writes as a whole is known from then on.
  std::vector<DocumentSnapshot> created;
  const auto entity = client_->doc("entities/" + uid_);
  const Json entityData = {{"id", uid_}, {"users", {uid_}}};
  auto createdListener =
      entity.snapshots([&](const DocumentSnapshot& s) { created.push_back(s); }, failed);
  // A set carries the whole content, so the listener can show the entity although the client has
  // not read it. The listener was started before the write and had nothing to show until then.
  BackgroundWrite creation(entity.set(entityData));
  ASSERT_TRUE(waitUntil([&] { return created.size() == 1; }));
  EXPECT_TRUE(created[0].metadata.hasPendingWrites);
  EXPECT_EQ(created[0].data, entityData);

  runTask(client_->enableNetwork());
  // The query gets a second snapshot because r2 is new to it, and the unknown document its first.
  ASSERT_TRUE(waitUntil([&] { return reminders.size() == 2 && unknown == 1; }, kSnapshotWait));
  EXPECT_FALSE(reminders[1].metadata.isFromCache);
  EXPECT_EQ(idsOf(reminders[1]), (std::vector<std::string>{"r1-" + uid_, "r2-" + uid_}));
  ASSERT_TRUE(waitUntil([&] { return creation.settled(); }, kSnapshotWait));
  EXPECT_EQ(*write.outcome, "ok");
  EXPECT_EQ(*creation.outcome, "ok");
  // The server's view equals what was shown: only the metadata changed, which is no event.
  waitUntil([] { return false; }, std::chrono::seconds(1));
  // The three counts tell changed content from changed metadata: the account and the entity stay
  // as they were, while the query stays at the two snapshots already explained by r2.
  EXPECT_EQ(account.size(), 2u);
  EXPECT_EQ(reminders.size(), 2u);
  EXPECT_EQ(created.size(), 1u);
}

// The listener has to show the cached document when the server cannot be reached, rest between
// tries, and move to the server's version by itself once the relay is open.
TEST_F(FirestoreEmulatorTest, AListenerShowsTheCacheWhileTheServerIsUnreachableAndGrpcRests) {
  testing::TcpRelay relay(FirestoreCloud::instance().emulator.port());
  auto relayed = FirestoreCloud::instance().clientAs(uid_, relay.host());
  const std::string path = "accounts/" + uid_;
  runTask(owner_->doc(path).set({{"entityIds", {"e1"}}}));
  // Read through the relayed client, because the cache to be filled is that client's own.
  runTask(relayed->doc(path).get());

  relay.close();
  std::vector<DocumentSnapshot> seen;
  auto registration =
      relayed->doc(path).snapshots([&](const DocumentSnapshot& s) { seen.push_back(s); },
                                   [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, kSnapshotWait));
  EXPECT_TRUE(seen[0].metadata.isFromCache);
  EXPECT_EQ(seen[0].data, (Json{{"entityIds", {"e1"}}}));
  // Between two tries nothing of gRPC is left running to wake the process.
  EXPECT_TRUE(waitUntil([] { return testing::grpcThreads() == 0; }, std::chrono::seconds(30)))
      << testing::grpcThreads() << " threads of gRPC still run";

  // Changed behind the closed relay, so the second snapshot has new content and proves that the
  // stream really came back.
  runTask(owner_->doc(path).set({{"entityIds", {"e2"}}}));
  relay.reopen();
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, std::chrono::seconds(60)));
  EXPECT_FALSE(seen[1].metadata.isFromCache);
  EXPECT_EQ(seen[1].data, (Json{{"entityIds", {"e2"}}}));
  EXPECT_GT(testing::grpcThreads(), 0);  // the open stream runs on them again
}

// Compares the pace of retries out of sight and in sight by whether a change on the server
// arrives.
TEST_F(FirestoreEmulatorTest, OutOfSightAnUnreachableServerIsTriedSeldomAndAtOnceWhenShownAgain) {
  testing::TcpRelay relay(FirestoreCloud::instance().emulator.port());
  auto relayed = FirestoreCloud::instance().clientAs(uid_, relay.host());
  const std::string path = "accounts/" + uid_;
  runTask(owner_->doc(path).set({{"entityIds", {"e1"}}}));
  runTask(relayed->doc(path).get());

  relay.close();
  std::vector<DocumentSnapshot> seen;
  auto registration =
      relayed->doc(path).snapshots([&](const DocumentSnapshot& s) { seen.push_back(s); },
                                   [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, kSnapshotWait));
  ASSERT_TRUE(seen[0].metadata.isFromCache);

  // Out of sight, the try due in a second waits a quarter of an hour: the server back and a
  // change made there meanwhile do not reach the listener.
  relayed->setOutOfSight(true);
  runTask(owner_->doc(path).set({{"entityIds", {"e2"}}}));
  relay.reopen();
  // Six seconds would be ample for a try due after one, so silence shows that the retry was put
  // off and not just slow.
  EXPECT_FALSE(waitUntil([&] { return seen.size() > 1; }, std::chrono::seconds(6)));

  // Shown again: tried at once, and the change arrives.
  relayed->setOutOfSight(false);
  // The usual limit is far below a quarter of an hour, so this passes only if coming back into
  // sight brings the waiting try forward.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, kSnapshotWait));
  EXPECT_FALSE(seen[1].metadata.isFromCache);
  EXPECT_EQ(seen[1].data, (Json{{"entityIds", {"e2"}}}));
}

// The network is enabled but the relay is closed, so the client learns only from the failing call
// that it has to use the cache. Documents and queries are both checked, as each has its own way of
// reading.
TEST_F(FirestoreEmulatorTest, ReadsFromAnUnreachableServerFallBackToTheCache) {
  testing::TcpRelay relay(FirestoreCloud::instance().emulator.port());
  auto relayed = FirestoreCloud::instance().clientAs(uid_, relay.host());
  const auto account = relayed->doc("accounts/" + uid_);
  const auto mine = relayed->collection("reminders").whereEqualTo("userId", uid_);
  runTask(owner_->doc(account.path()).set({{"entityIds", {"e1"}}}));
  runTask(owner_->doc("reminders/r-" + uid_).set({{"id", "r-" + uid_}, {"userId", uid_}}));
  runTask(account.get());
  runTask(mine.get());

  relay.close();
  // A caller that names the server wants its answer or an error, so cached data must not stand in
  // for it even though it is there.
  EXPECT_EQ(failureCode(account.get(Source::server)), "unavailable");
  EXPECT_EQ(failureCode(mine.get(Source::server)), "unavailable");
  // The same read with the default source succeeds, and isFromCache is how the caller can tell
  // that the data may be old.
  const auto document = runTask(account.get());
  EXPECT_TRUE(document.metadata.isFromCache);
  EXPECT_EQ(document.data, (Json{{"entityIds", {"e1"}}}));
  const auto query = runTask(mine.get());
  EXPECT_TRUE(query.metadata.isFromCache);
  EXPECT_EQ(idsOf(query), (std::vector<std::string>{"r-" + uid_}));
}

}  // namespace
}  // namespace meridale
