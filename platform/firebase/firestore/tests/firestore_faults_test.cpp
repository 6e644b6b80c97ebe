// The client where the world goes wrong: a token service that fails for a while, a user change
// while a write is on its way, a damaged store folder, writes the service never takes, closing
// while a call hangs.
#include <firebase/auth_exception.h>
#include <firebase/firebase_auth.h>
#include <firestore/firebase_firestore.h>
#include <gtest/gtest.h>
#include <test_support/event_loop.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "firestore_cloud.h"
#include "local_store.h"
#include "protocol.h"
#include "tcp_relay.h"

namespace meridale {
namespace {

using testing::BackgroundWrite;
using testing::emulatorIdToken;
using testing::failureCode;
using testing::FirestoreCloud;
using testing::runTask;
using testing::uniqueUid;
using testing::waitUntil;

// The longest a wait may last before its check fails, not a fixed delay: waitUntil returns as soon
// as its condition holds.
constexpr std::chrono::seconds kWait{20};

// A token source whose service can be made to fail, with a network error or a refused session.
struct Tokens {
  std::string uid;
  // The code the next token request fails with; empty means a token is issued. It is read afresh
  // at each call, so a test can break and mend the service while a client is running.
  std::optional<std::string> failure;
  // Counts failed attempts too, since it goes up before the failure is thrown. Waiting for 2
  // therefore proves a retry after the first failure.
  int calls = 0;
};

// Builds a client with no FirebaseAuth behind it, so its tokens come from the shared Tokens and a
// test can steer it from outside. A non-empty host replaces the emulator's address, which puts a
// relay between client and server.
std::unique_ptr<FirebaseFirestore> clientWith(const std::shared_ptr<Tokens>& tokens,
                                              const std::string& host = {}) {
  auto& cloud = FirestoreCloud::instance();
  auto options = testing::emulatorOptions(nullptr, nullptr, &cloud.emulator);
  if (!host.empty()) options.firestoreEmulatorHost = host;
  auto client = std::make_unique<FirebaseFirestore>(options, nullptr);
  // The captured pointer belongs to the lambda object, not to the coroutine's frame. The body
  // never suspends; a co_await added here would need the lambda object to live until the coroutine
  // ends.
  client->setTokenSource([tokens](bool) -> QCoro::Task<std::optional<std::string>> {
    ++tokens->calls;
    // Thrown inside a coroutine, so the exception reaches whoever awaits the task rather than the
    // plain call.
    if (tokens->failure) throw AuthException(*tokens->failure, "the token service failed");
    co_return emulatorIdToken(tokens->uid);
  });
  return client;
}

// Drops the snapshot but lets an exception through, so BackgroundWrite can follow a read in the
// same way as a write and report its failure code.
QCoro::Task<void> readOf(QCoro::Task<DocumentSnapshot> read) {
  co_await std::move(read);
}

// Each test gets its own uid, an owner client and a token source. The owner client is separate
// from the client under test, so it can look at the server while the other one is offline, without
// a token or held up by a relay.
class FirestoreFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uid_ = uniqueUid("carol");
    owner_ = FirestoreCloud::instance().ownerClient();
    tokens_ = std::make_shared<Tokens>(Tokens{.uid = uid_});
  }

  // Gives null for a document that does not exist, so a test can tell "never delivered" from any
  // stored object and can poll this until the expected data appears.
  Json read(const std::string& path) {
    const auto snapshot = runTask(owner_->doc(path).get());
    return snapshot.exists ? snapshot.data : Json(nullptr);
  }

  std::string uid_;
  std::unique_ptr<FirebaseFirestore> owner_;
  std::shared_ptr<Tokens> tokens_;
};

TEST_F(FirestoreFaultsTest, AListenerOutlivesATokenServiceThatFailsForAWhile) {
  const std::string path = "accounts/" + uid_;
  runTask(owner_->doc(path).set({{"n", 1}}));
  auto client = clientWith(tokens_);
  // Set before the listener starts, so that its very first token request fails.
  tokens_->failure = "network-request-failed";
  std::vector<DocumentSnapshot> seen;
  std::vector<std::string> errors;
  auto registration =
      client->doc(path).snapshots([&](const DocumentSnapshot& s) { seen.push_back(s); },
                                  [&](const FirestoreException& e) { errors.push_back(e.code()); });
  ASSERT_TRUE(waitUntil([&] { return tokens_->calls >= 2; }, kWait)) << "it tries again";
  // A network failure is retried without telling the listener: neither callback has run so far.
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(seen.empty());

  tokens_->failure.reset();
  // The same registration delivers the data once tokens come back. The assertion also guards the
  // calls to back() below, which need a non-empty vector.
  ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }, kWait));
  EXPECT_EQ(seen.back().data, (Json{{"n", 1}}));
  runTask(owner_->doc(path).set({{"n", 2}}));
  ASSERT_TRUE(waitUntil([&] { return seen.back().data == Json{{"n", 2}}; }, kWait));
  EXPECT_TRUE(errors.empty());

  // A refused session is final.
  auto refused = std::make_shared<Tokens>(Tokens{.uid = uid_, .failure = "user-token-expired"});
  // Uses a Tokens of its own, so the refusal does not touch the first client.
  auto ended = clientWith(refused);
  std::vector<std::string> endings;
  auto gone =
      ended->doc(path).snapshots([](const DocumentSnapshot&) {},
                                 [&](const FirestoreException& e) { endings.push_back(e.code()); });
  ASSERT_TRUE(waitUntil([&] { return !endings.empty(); }, kWait));
  // The whole vector is compared, so a second error by this point would fail the test as well as a
  // wrong code. The listener sees "unauthenticated", not the token service's own code.
  EXPECT_EQ(endings, std::vector<std::string>{"unauthenticated"});
}

TEST_F(FirestoreFaultsTest, AWriteWaitsForAToken) {
  const std::string path = "accounts/" + uid_;
  auto client = clientWith(tokens_);
  tokens_->failure = "network-request-failed";
  // Left running in the background: runTask would wait here for a write that cannot finish until
  // the token service recovers.
  BackgroundWrite write(client->doc(path).set({{"n", 1}}));
  ASSERT_TRUE(waitUntil([&] { return tokens_->calls >= 2; }, kWait));
  EXPECT_FALSE(write.settled()) << "never sent without its token";
  EXPECT_TRUE(read(path).is_null());

  tokens_->failure.reset();
  ASSERT_TRUE(waitUntil([&] { return write.settled(); }, kWait));
  EXPECT_EQ(*write.outcome, "ok");
  EXPECT_EQ(read(path), (Json{{"n", 1}}));
}

TEST_F(FirestoreFaultsTest, ReadsWithoutATokenAnswerFromTheCache) {
  const std::string path = "accounts/" + uid_;
  runTask(owner_->doc(path).set({{"n", 1}}));
  auto client = clientWith(tokens_);
  // Fills the cache while tokens still work; the reads below depend on it.
  runTask(client->doc(path).get());
  tokens_->failure = "network-request-failed";
  const auto cached = runTask(client->doc(path).get());
  EXPECT_TRUE(cached.metadata.isFromCache);
  EXPECT_EQ(cached.data, (Json{{"n", 1}}));
  // Only the default source falls back to the cache. A read that insists on the server reports the
  // failure.
  EXPECT_EQ(failureCode(client->doc(path).get(Source::server)), "unavailable");
  // This query has not run before, yet it too is answered from the cache instead of failing.
  const auto query = client->collection("reminders").whereEqualTo("userId", uid_);
  EXPECT_TRUE(runTask(query.get()).metadata.isFromCache);

  // Written offline and never read: the client shows its own write.
  const std::string onboarding = "onboarding/" + uid_;
  // Offline before the write, so it stays pending and the reads below can only show it by laying
  // it over the cache.
  runTask(client->disableNetwork());
  BackgroundWrite write(client->doc(onboarding).set({{"step", 2}}));
  const auto own = runTask(client->doc(onboarding).get(Source::cache));
  EXPECT_TRUE(own.exists);
  EXPECT_EQ(own.data, (Json{{"step", 2}}));
  EXPECT_TRUE(own.metadata.hasPendingWrites);
  EXPECT_EQ(runTask(client->doc(onboarding).get()).data, (Json{{"step", 2}}));
}

// The real authentication client drives the document client; a relay holds the calls of one
// user while the next one signs in.
TEST_F(FirestoreFaultsTest, NothingOfOneUserReachesTheNext) {
  auto& cloud = FirestoreCloud::instance();
  const auto options = testing::emulatorOptions(&cloud.auth(), nullptr, &cloud.emulator);
  // Declared before the client, which keeps a pointer to it, and so destroyed after it.
  FirebaseAuth auth(options, std::make_shared<MemorySessionStore>());
  const std::string alice = runTask(auth.signInAnonymously()).user.uid;
  testing::TcpRelay relay(cloud.emulator.port());
  auto relayed = options;
  // Only document traffic goes through the relay. Sign-in and sign-out still reach the
  // authentication emulator directly, so they can finish while the relay holds everything else.
  relayed.firestoreEmulatorHost = relay.host();
  FirebaseFirestore client(relayed, &auth);
  const auto account = [&](const std::string& uid) { return client.doc("accounts/" + uid); };
  // Without this first call, the bytes held below might be no more than the setup of the
  // connection.
  EXPECT_FALSE(runTask(account(alice).get()).exists);  // the connection is up

  // Alice's write and read are on their way when Bob signs in; the server then answers them.
  relay.hold();
  BackgroundWrite landed(account(alice).set({{"n", 1}}));
  BackgroundWrite reading(readOf(account(alice).get()));
  ASSERT_TRUE(waitUntil([&] { return relay.heldBytes() > 0; }, kWait));
  // The condition is never true, so this is a plain pause of 300 ms and its result is ignored. The
  // held bytes may belong to just one of the two calls; the pause gives the other time to reach
  // the relay.
  waitUntil([] { return false; }, std::chrono::milliseconds(300));
  runTask(auth.signOut());
  const std::string bob = runTask(auth.signInAnonymously()).user.uid;
  ASSERT_NE(alice, bob);
  relay.release();
  ASSERT_TRUE(waitUntil([&] { return landed.settled() && reading.settled(); }, kWait));
  EXPECT_EQ(*landed.outcome, "ok") << "it reached the server with Alice's token";
  // The server's answer arrives, but it holds Alice's data while Bob is signed in, so the read
  // ends as cancelled.
  EXPECT_EQ(*reading.outcome, "cancelled");
  EXPECT_EQ(read("accounts/" + alice), (Json{{"n", 1}}));
  EXPECT_EQ(failureCode(account(alice).get(Source::cache)), "unavailable")
      << "Alice's document is not in Bob's cache";

  // Bob's write is lost on the way when Carol signs in: it is not sent again with her token.
  relay.hold();
  BackgroundWrite lost(account(bob).set({{"n", 2}}));
  ASSERT_TRUE(waitUntil([&] { return relay.heldBytes() > 0; }, kWait));
  runTask(auth.signOut());
  runTask(auth.signInAnonymously());
  // Refused until the write has failed: gRPC sends a call the server never saw again on a new
  // connection by itself, which would deliver it after all.
  relay.close();
  relay.release();
  ASSERT_TRUE(waitUntil([&] { return lost.settled(); }, kWait));
  relay.reopen();
  EXPECT_EQ(*lost.outcome, "cancelled");
  // Read by the owner after the relay is open again: the write arrived neither with Bob's token
  // nor with Carol's.
  EXPECT_TRUE(read("accounts/" + bob).is_null());
}

// A user's writes that have not reached the server when they sign out wait for their next
// sign-in, on disk or in memory: the next user neither sees nor sends them. A write on its way
// whose answer is lost waits too.
TEST_F(FirestoreFaultsTest, AUsersUnsentWritesWaitForTheirNextSignIn) {
  auto& cloud = FirestoreCloud::instance();
  const auto options = testing::emulatorOptions(&cloud.auth(), nullptr, &cloud.emulator);
  for (const bool onDisk : {true, false}) {
    SCOPED_TRACE(onDisk ? "kept on disk" : "kept in memory");
    FirebaseAuth auth(options, std::make_shared<MemorySessionStore>());
    // An account with a password, because the same user has to come back later. Each anonymous
    // sign-in in these tests makes a new user.
    const std::string aliceEmail = uniqueUid("alice") + "@example.com";
    const std::string alice =
        runTask(auth.createUserWithEmailAndPassword(aliceEmail, "secret12")).user.uid;
    testing::TcpRelay relay(cloud.emulator.port());
    auto relayed = options;
    relayed.firestoreEmulatorHost = relay.host();
    QTemporaryDir root;
    FirebaseFirestore client(relayed, &auth);
    if (onDisk) client.setPersistence(root.path().toStdString());
    const auto account = [&](const std::string& uid) { return client.doc("accounts/" + uid); };

    runTask(client.disableNetwork());
    BackgroundWrite edit(account(alice).set({{"n", 1}}));
    EXPECT_EQ(client.pendingWriteCount(), 1u);
    runTask(auth.signOut());
    ASSERT_TRUE(waitUntil([&] { return edit.settled(); }, kWait));
    // Cancelled means that the caller gets no result, not that the write is dropped: it leaves
    // Alice's session here and is delivered further down. The pending count covers only the
    // current session, so it falls from 1 to 0.
    EXPECT_EQ(*edit.outcome, "cancelled");
    EXPECT_EQ(client.pendingWriteCount(), 0u);

    const std::string bob = runTask(auth.signInAnonymously()).user.uid;
    runTask(client.enableNetwork());
    EXPECT_EQ(client.pendingWriteCount(), 0u) << "Bob's session holds none of Alice's writes";
    // Bob's own write goes through first. That shows his session was really sending when the check
    // below finds nothing of Alice's on the server.
    EXPECT_EQ(failureCode(account(bob).set({{"n", 2}})), "ok");
    EXPECT_EQ(failureCode(account(alice).get(Source::cache)), "unavailable");
    EXPECT_TRUE(read("accounts/" + alice).is_null()) << "sent in Bob's session";
    runTask(auth.signOut());

    runTask(auth.signInWithEmailAndPassword(aliceEmail, "secret12"));
    ASSERT_TRUE(waitUntil(
        [&] {
          return read("accounts/" + alice) == Json{{"n", 1}};
        },
        kWait))
        << "not delivered at Alice's next sign-in";
    EXPECT_EQ(runTask(account(alice).get(Source::cache)).data, (Json{{"n", 1}}));

    // On its way when she signs out; the connection breaks before the answer.
    relay.hold();
    BackgroundWrite lost(account(alice).set({{"n", 3}}));
    ASSERT_TRUE(waitUntil([&] { return relay.heldBytes() > 0; }, kWait));
    runTask(auth.signOut());
    // Refused until the write has failed, as above.
    relay.close();
    relay.release();
    ASSERT_TRUE(waitUntil([&] { return lost.settled(); }, kWait));
    relay.reopen();
    EXPECT_EQ(*lost.outcome, "cancelled");
    // The server still has 1, so the 3 read further down can only come from sending the write
    // again.
    EXPECT_EQ(read("accounts/" + alice), (Json{{"n", 1}}));
    runTask(auth.signInWithEmailAndPassword(aliceEmail, "secret12"));
    EXPECT_TRUE(waitUntil(
        [&] {
          return read("accounts/" + alice) == Json{{"n", 3}};
        },
        kWait))
        << "the write whose answer was lost was not sent again";
    // Waits instead of checking at once, since the owner may see the new data before the client
    // has handled the server's answer.
    EXPECT_TRUE(waitUntil([&] { return client.pendingWriteCount() == 0; }, kWait));
  }
}

// A deleted account never signs in again: its unsent writes do not stay on disk.
TEST_F(FirestoreFaultsTest, ADeletedAccountsUnsentWritesAreDropped) {
  auto& cloud = FirestoreCloud::instance();
  const auto options = testing::emulatorOptions(&cloud.auth(), nullptr, &cloud.emulator);
  FirebaseAuth auth(options, std::make_shared<MemorySessionStore>());
  const std::string dora = runTask(auth.signInAnonymously()).user.uid;
  QTemporaryDir root;
  // Worked out from the root and the uid, so the test can open the same folder itself once the
  // client is gone.
  const auto folder = firestore_detail::LocalStore::folderFor(root.path().toStdString(), dora);
  {
    FirebaseFirestore client(options, &auth);
    client.setPersistence(root.path().toStdString());
    runTask(client.disableNetwork());
    BackgroundWrite edit(client.doc("accounts/" + dora).set({{"n", 1}}));
    runTask(auth.deleteUser());
    ASSERT_TRUE(waitUntil([&] { return edit.settled(); }, kWait));
    // The caller sees the same outcome as after a plain sign-out. The difference is on disk, which
    // is checked after the block has destroyed the client.
    EXPECT_EQ(*edit.outcome, "cancelled");
  }
  EXPECT_TRUE(firestore_detail::LocalStore(folder).writes().empty());
}

TEST_F(FirestoreFaultsTest, WritesTheServiceNeverTakesDoNotBlockTheQueue) {
  auto client = clientWith(tokens_);
  const std::string path = "accounts/" + uid_;
  // 1100 * 1024 is 1,126,400 bytes, more than the 1 MiB (1,048,576 bytes) a document may have.
  const std::string big(1100 * 1024, 'x');
  EXPECT_EQ(failureCode(client->doc(path).set({{"notes", big}})), "invalid-argument");

  // Each document fits, the request as a whole is more than the server reads.
  const std::string part(1000 * 1024, 'y');
  auto batch = client->batch();
  for (int i = 0; i < 12; ++i) {
    batch.set(client->doc("reminders/r" + std::to_string(i) + "-" + uid_),
              {{"userId", uid_}, {"note", part}});
  }
  BackgroundWrite whole(batch.commit());
  ASSERT_TRUE(waitUntil([&] { return whole.settled(); }, kWait));
  // Just the failure matters here, so the code is left open. The commit must settle instead of
  // being retried for ever, or the write below would never get its turn.
  EXPECT_NE(*whole.outcome, "ok");
  EXPECT_EQ(failureCode(client->doc(path).set({{"n", 1}})), "ok") << "the queue moves on";
}

TEST_F(FirestoreFaultsTest, AStoredWriteTooLargeForTheServiceIsDropped) {
  QTemporaryDir root;
  const std::string path = "accounts/" + uid_;
  const std::string documentsRoot = "projects/demo-meridale/databases/(default)/documents";
  {
    // Writes straight into the folder the client will open, so the oversized write is already
    // queued when that client starts. The block closes the store before then.
    firestore_detail::LocalStore store(
        firestore_detail::LocalStore::folderFor(root.path().toStdString(), ""));
    // The oversized write goes in first. The small one behind it can reach the server only if the
    // client gives up on the first.
    for (const Json& data : {Json{{"notes", std::string(1100 * 1024, 'x')}}, Json{{"n", 1}}}) {
      const DocumentWrite write{DocumentWrite::Kind::set, path, data, false, {}};
      google::firestore::v1::CommitRequest request;
      request.set_database("projects/demo-meridale/databases/(default)");
      *request.add_writes() = firestore_detail::toWrite(write, documentsRoot);
      // The store is given both the request to send and the write it was built from.
      store.addWrite(request, {write});
    }
  }
  auto client = clientWith(tokens_);
  client->setPersistence(root.path().toStdString());
  ASSERT_TRUE(waitUntil([&] { return read(path) == Json{{"n", 1}}; }, kWait));
}

TEST_F(FirestoreFaultsTest, ADamagedStoreIsMovedAsideAndItsWritesKept) {
  QTemporaryDir root;
  const std::string path = "accounts/" + uid_;
  const Json expected = {{"n", 1}};
  {
    auto first = clientWith(tokens_);
    first->setPersistence(root.path().toStdString());
    // Keeps the write off the server, so that after this block it exists only in the store folder.
    runTask(first->disableNetwork());
    BackgroundWrite pending(first->doc(path).set(expected));
  }
  const auto folder = QString::fromStdString(
      firestore_detail::LocalStore::folderFor(root.path().toStdString(), "").string());
  QFile current(folder + "/CURRENT");
  ASSERT_TRUE(current.open(QIODevice::WriteOnly | QIODevice::Truncate));
  current.write("MANIFEST-999999");  // no newline: a damaged pointer to the manifest
  current.close();

  auto second = clientWith(tokens_);
  // Goes offline before opening the store. Otherwise the recovered write could be sent at once,
  // and the cache check below would no longer show that it came from the damaged folder.
  runTask(second->disableNetwork());
  second->setPersistence(root.path().toStdString());
  const auto aside = QDir(root.path()).entryList({"signed-out.damaged-*"}, QDir::Dirs);
  EXPECT_EQ(aside.size(), 1) << "the damaged folder is kept for a report";
  const auto cached = runTask(second->doc(path).get(Source::cache));
  EXPECT_EQ(cached.data, expected) << "the pending write was kept";
  runTask(second->enableNetwork());
  ASSERT_TRUE(waitUntil([&] { return read(path) == expected; }, kWait));
  // Closes the client's store before the test opens the same folder. That path now holds the
  // replacement, as the damaged folder was moved to another name.
  second.reset();
  EXPECT_GT(firestore_detail::LocalStore(folder.toStdString()).recordCount(), 0u)
      << "the fresh store is in use";
}

TEST_F(FirestoreFaultsTest, ClosingDoesNotWaitForAHangingCall) {
  testing::TcpRelay relay(FirestoreCloud::instance().emulator.port());
  auto client = clientWith(tokens_, relay.host());
  // Brings the connection up first, so the bytes held later come from the write and not from
  // connecting.
  runTask(client->doc("accounts/" + uid_).get());
  relay.hold();
  BackgroundWrite write(client->doc("accounts/" + uid_).set({{"n", 1}}));
  ASSERT_TRUE(waitUntil([&] { return relay.heldBytes() > 0; }, kWait));
  QElapsedTimer closing;
  closing.start();
  // The timer covers just this destructor, which runs while the relay still holds the write.
  client.reset();
  // The call's deadline is a minute away.
  EXPECT_LT(closing.elapsed(), 10000);
  // The write's task outlives the client, so closing has to settle it; otherwise its caller would
  // wait for ever.
  ASSERT_TRUE(waitUntil([&] { return write.settled(); }, kWait));
  EXPECT_EQ(*write.outcome, "cancelled");
}

}  // namespace
}  // namespace meridale
