/*
 * Runs account deletions against local emulators for sign-in, documents and storage, then checks
 * what the cloud still holds. The fixture seeds a new alice and bob for each test and builds the
 * deletion's steps from lambdas over alice's clients. Counters, a scripted list of refusals and an
 * in-memory record, all kept in the fixture, let a test steer those steps and see what they did.
 * What is left of alice is read through the owner client and through bob, because her own session
 * may be gone by then.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <string>
#include <vector>

#include <account/account_data_eraser.h>
#include <account/account_deletion.h>
#include <account/account_deletion_steps.h>
#include <box_store/box.h>
#include <box_store/box_store.h>
#include <firebase/auth_exception.h>
#include <firebase/firebase_auth.h>
#include <firebase/firebase_storage.h>
#include <firebase/session_store.h>
#include <firebase_testing/emulators.h>
#include <firestore/firebase_firestore.h>
#include <shell_testing/recording_sign_out_steps.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/run_task.h>

#include "firestore_cloud.h"

namespace meridale {
namespace {

using testing::FirestoreCloud;
using testing::runTask;
using testing::runTaskFor;
using Outcome = AccountDeletion::Outcome;

// The limit handed to runTaskFor for one exchange with an emulator; whole deletions get twice
// that, 60 seconds.
constexpr std::chrono::seconds kServer{30};

// The storage emulator, started once for this program.
class StorageCloud : public ::testing::Environment {
 public:
  void SetUp() override {
    // An exception from the start becomes a fatal failure carrying its text; after a fatal failure
    // in an environment's SetUp, GoogleTest runs no tests.
    try {
      emulator.start();
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }
  void TearDown() override { emulator.stop(); }
  testing::StorageEmulator emulator;
};
// Registered during static initialization, so before main runs the tests. GoogleTest owns the
// object and deletes it; this pointer only gives the fixture access to the emulator.
StorageCloud* const storageCloud =
    static_cast<StorageCloud*>(::testing::AddGlobalTestEnvironment(new StorageCloud));
FirestoreCloud& documents = FirestoreCloud::instance();

// The program's side of the sign-out, recording each step; the user is the signed-in one of
// the emulator, whose token releasing the push tokens needs.
struct RecordingSteps final : testing::RecordingSignOutSteps {
  // Borrowed, and null until the fixture's SetUp has made alice. The two queries below accept
  // null, but resetNotifications dereferences it, so it must be set before a sign-out starts.
  FirebaseAuth* auth = nullptr;

  std::optional<std::string> currentUid() const override {
    if (auth && auth->currentUser()) return auth->currentUser()->uid;
    return std::nullopt;
  }
  // The token is fetched before the base class gets the call, so a fetch that throws leaves this
  // step out of the recording.
  QCoro::Task<bool> resetNotifications(std::optional<std::string> of) override {
    auto token = auth->getIdToken();
    co_await std::move(token);
    auto reset = RecordingSignOutSteps::resetNotifications(of);
    co_return co_await std::move(reset);
  }
  bool cloudUserSignedIn() const override { return auth && auth->currentUser(); }
};

// One signed-in user of the emulators with their own clients.
struct CloudUser {
  explicit CloudUser(const FirebaseOptions& options, const std::string& email)
      : email(email),
        store(std::make_shared<MemorySessionStore>()),
        auth(std::make_unique<FirebaseAuth>(options, store)),
        firestore(std::make_unique<FirebaseFirestore>(options, auth.get())),
        storage(std::make_unique<FirebaseStorage>(options, auth.get())) {
    // Creating a user also signs them in, which is why currentUser can be read right after. The
    // e-mail must not be registered yet, or the creation is refused.
    runTaskFor(auth->createUserWithEmailAndPassword(email, "secret1"), kServer);
    uid = auth->currentUser()->uid;
  }
  void upload(const std::string& path) {
    auto task =
        storage->putData(path, QByteArray("\x89PNG picture"),
                         {.contentType = "image/png", .customMetadata = {{"uploaded_by", uid}}});
    runTaskFor(task->result(), kServer);
  }
  // The uid may be another user's: bob lists alice's folder this way once she can no longer ask
  // herself.
  std::vector<std::string> pictures(const std::string& ofUid) {
    return runTaskFor(storage->listAll("profilePictures/" + ofUid), kServer);
  }

  std::string email;
  std::string uid;
  // The kept session, as the keychain keeps it across a restart.
  std::shared_ptr<MemorySessionStore> store;
  // Declared before the two clients that borrow its raw pointer, so it is built before them and
  // destroyed after them. Code that replaces it has to drop those two first.
  std::unique_ptr<FirebaseAuth> auth;
  std::unique_ptr<FirebaseFirestore> firestore;
  std::unique_ptr<FirebaseStorage> storage;
};

// Gives the owner the role "owner" and the other users "editor": owner b with users {b, a} yields
// roles {b: owner, a: editor}. The owner gets a role only when listed in `users` too. The order of
// `users` is kept, and later checks compare it exactly.
Json entity(const std::string& id, const std::string& owner, std::vector<std::string> users) {
  Json roles = Json::object();
  for (const auto& user : users) roles[user] = user == owner ? "owner" : "editor";
  return Json{{"id", id}, {"owner", owner}, {"users", users}, {"roles", roles}, {"name", id}};
}

// GoogleTest makes a new fixture object for each test, while the emulators keep their contents for
// the whole program. Tests therefore stay apart through new users and ids, not through cleaning
// up.
class AccountDeletionEmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = testing::LogRecorder::install();
    static int serial = 0;
    const std::string tag = std::to_string(++serial);
    options =
        testing::emulatorOptions(&documents.auth(), &storageCloud->emulator, &documents.emulator);
    alice = std::make_unique<CloudUser>(options, "alice" + tag + "@example.com");
    bob = std::make_unique<CloudUser>(options, "bob" + tag + "@example.com");
    // A client apart from alice's session, so documents can still be read after her sign-in user
    // is deleted.
    owner = documents.ownerClient();
    a = alice->uid;
    b = bob->uid;
    ownedId = "owned-by-alice-" + tag;
    sharedId = "shared-by-bob-" + tag;

    set("accounts/" + a, Json{{"id", a}, {"name", "Alice"}});
    set("onboarding/" + a, Json{{"signpostsShown", Json::array()}});
    set("entities/" + a, entity(a, a, {a}));
    set("entities/" + ownedId, entity(ownedId, a, {a, b}));
    set("entities/" + sharedId, entity(sharedId, b, {b, a}));
    set("reminders/r-" + a, Json{{"userId", a}, {"title", "Call"}});
    set("accounts/" + b, Json{{"id", b}, {"name", "Bob"}});
    set("entities/" + b, entity(b, b, {b}));
    set("reminders/r-" + b, Json{{"userId", b}, {"title", "Call"}});
    // One picture lies directly in her folder and one in a subfolder, so the erase has to reach
    // both levels; the check for untouched data counts these two.
    alice->upload("profilePictures/" + a + "/user_" + a + ".png");
    alice->upload("profilePictures/" + a + "/entities/entity_" + ownedId + ".png");
    bob->upload("profilePictures/" + b + "/user_" + b + ".png");
    steps.auth = alice->auth.get();
  }

  void set(const std::string& path, Json data) { runTaskFor(owner->doc(path).set(data), kServer); }
  bool exists(const std::string& path) {
    return runTaskFor(owner->doc(path).get(), kServer).exists;
  }
  Json read(const std::string& path) { return runTaskFor(owner->doc(path).get(), kServer).data; }

  // The deletion as the program runs it, over alice's clients and the given storage.
  AccountDeletion::Steps deletionSteps(FirebaseStorage* storage) {
    // The lambdas look up alice's authentication and document clients when they are called, but
    // `storage` is captured as a pointer now. Once that storage client is replaced, steps built
    // earlier must not erase any more.
    AccountDeletion::Steps s;
    s.uid = [this]() -> std::optional<std::string> {
      if (!alice->auth->currentUser()) return std::nullopt;
      return alice->auth->currentUser()->uid;
    };
    s.signInIsFresh = [this]() -> QCoro::Task<bool> {
      // The `true` forces a newly issued token. A cached one would carry an old issue time and
      // could make an old sign-in look fresh.
      auto read = alice->auth->getIdToken(true);
      const std::string token = co_await std::move(read);
      co_return signInIsFresh(token);
    };
    // The user types the password again, or closes the dialog.
    s.reauthenticate = [this]() -> QCoro::Task<bool> {
      // Counted before the answer is known, so a declined request counts as well.
      ++reauthentications;
      if (!signsInAgain) co_return false;
      auto again = alice->auth->reauthenticateWithCredential(
          EmailAuthProvider::credential(alice->email, "secret1"));
      co_await std::move(again);
      co_return true;
    };
    s.pendingUid = [this] { return pending; };
    s.markPending = [this](std::string uid) { pending = uid; };
    s.clearPending = [this] { pending.reset(); };
    s.signOut = [this](SignOut::Request request) -> QCoro::Task<SignOut::Outcome> {
      auto run = signOut.signOut(std::move(request));
      co_return co_await std::move(run);
    };
    s.eraseData = [this, storage](std::string uid) -> QCoro::Task<void> {
      // The eraser lives in this coroutine's frame, which stays alive until the awaited erase
      // ends; the erase works on its members.
      AccountDataEraser eraser(*alice->firestore, storage);
      auto erase = eraser.erase(uid);
      co_await std::move(erase);
    };
    s.releasePushTokens = [](std::string) -> QCoro::Task<void> { co_return; };
    s.deleteUser = [this]() -> QCoro::Task<void> {
      // Each try takes one code from the front of the list and fails with it; once the list is
      // empty, the real deletion is sent to the emulator.
      if (!userDeletionRefusals.empty()) {
        const std::string code = userDeletionRefusals.front();
        userDeletionRefusals.erase(userDeletionRefusals.begin());
        throw AuthException(code, "refused by the test");
      }
      auto deletion = alice->auth->deleteUser();
      co_await std::move(deletion);
    };
    s.signOutLocally = [this]() -> QCoro::Task<void> {
      // Ends alice's local session without deleting her sign-in user, so her password goes on
      // working.
      auto signingOut = alice->auth->signOut();
      co_await std::move(signingOut);
    };
    s.logAccountDeleted = [this] { ++posted; };
    s.viewMounted = [] { return true; };
    // Two waits mean three tries: the first and one after each wait. Being zero, they add no
    // delay, and `wait` itself stays unset.
    s.retryDelays = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    return s;
  }

  // Alice's clients as a start hands them to the deletion, its record in `general`.
  AccountDeletionClients startClients(Box& general) {
    // The record's box is captured by reference and must outlive the returned clients. The other
    // clients are looked up at each call.
    return {.auth = [this] { return alice->auth.get(); },
            .firestore = [this] { return alice->firestore.get(); },
            .storage = [this] { return alice->storage.get(); },
            .general = [&general] { return &general; },
            .signOut = [this](SignOut::Request request) -> QCoro::Task<SignOut::Outcome> {
              auto run = signOut.signOut(std::move(request));
              co_return co_await std::move(run);
            },
            .releasePushTokens = [](std::string) -> QCoro::Task<void> { co_return; },
            .signOutLocally = [this]() -> QCoro::Task<void> {
              auto signingOut = alice->auth->signOut();
              co_await std::move(signingOut);
            },
            .logAccountDeleted = [this] { ++posted; }};
  }

  // Makes the service's record of alice's last sign-in ten minutes old (its own clock).
  void ageSignIn() {
    // Milliseconds: 10 * 60 * 1000 = 600,000. The next token then shows a sign-in about 600
    // seconds before its issue time, well past the window of 180 seconds, so the deletion has to
    // ask for a new sign-in.
    const auto tenMinutesAgo = QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000;
    const Json body = {{"localId", a}, {"lastLoginAt", std::to_string(tenMinutesAgo)}};
    const auto answer = testing::httpRequest(
        "POST",
        documents.auth().url(
            "/identitytoolkit.googleapis.com/v1/projects/demo-meridale/accounts:update"),
        QByteArray::fromStdString(body.dump()),
        {{"Authorization", "Bearer owner"}, {"Content-Type", "application/json"}});
    // A fatal assertion leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
  }

  // Whether alice's sign-in user still exists: her password still signs in.
  bool aliceCanSignIn() {
    // The probe has a session store of its own, so signing in here leaves alice's client and her
    // kept session as they were.
    FirebaseAuth probe(options, std::make_shared<MemorySessionStore>());
    try {
      runTaskFor(probe.signInWithEmailAndPassword(alice->email, "secret1"), kServer);
      return true;
    } catch (const AuthException&) {
      return false;
    }
  }

  // The documents that have to disappear. The entity bob shares is left out because it must
  // survive, losing only alice's uid; the two checks below look at it separately.
  std::vector<std::string> alicesDocuments() {
    return {"accounts/" + a, "onboarding/" + a, "entities/" + a, "entities/" + ownedId,
            "reminders/r-" + a};
  }
  void expectAlicesDataInPlace() {
    for (const auto& path : alicesDocuments()) EXPECT_TRUE(exists(path)) << path;
    EXPECT_EQ(read("entities/" + sharedId)["users"], Json::array({b, a}));
    EXPECT_EQ(bob->pictures(a).size(), 2u);
  }
  void expectAlicesDataErased() {
    for (const auto& path : alicesDocuments()) EXPECT_FALSE(exists(path)) << path;
    EXPECT_EQ(read("entities/" + sharedId)["users"], Json::array({b}));
    EXPECT_TRUE(bob->pictures(a).empty());
  }
  // Guards against erasing too much: bob's own documents and his single picture must outlast
  // alice's deletion.
  void expectBobsDataInPlace() {
    for (const auto& path : {"accounts/" + b, "entities/" + b, "reminders/r-" + b}) {
      EXPECT_TRUE(exists(path)) << path;
    }
    EXPECT_EQ(bob->pictures(b).size(), 1u);
  }

  std::shared_ptr<testing::LogRecorder> log;
  FirebaseOptions options;
  std::unique_ptr<CloudUser> alice;
  std::unique_ptr<CloudUser> bob;
  std::unique_ptr<FirebaseFirestore> owner;
  std::string a, b, ownedId, sharedId;
  RecordingSteps steps;
  // Built from `steps`, so it must stay declared after it.
  SignOut signOut{steps};
  // How often "account_deleted" was posted. It adds up over several deletions in one test, so a
  // value of 1 after a restart also shows that the first run posted nothing.
  int posted = 0;
  int reauthentications = 0;
  bool signsInAgain = true;
  // Stands in for the record kept across restarts: the fixture outlives the AccountDeletion
  // objects, so a second one finds what the first left.
  std::optional<std::string> pending;
  std::vector<std::string> userDeletionRefusals;
};

TEST_F(AccountDeletionEmulatorTest, DeletesTheUsersDataPicturesAndSignInUserAndNothingOfOthers) {
  AccountDeletion deletion(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(deletion.run(), kServer * 2), Outcome::deleted) << log->all();
  // SetUp signed alice in moments ago, inside the three-minute window, so nobody is asked.
  EXPECT_EQ(reauthentications, 0);
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(pending);

  expectAlicesDataErased();
  const Json shared = read("entities/" + sharedId);
  // Her uid has to leave the roles as well as the list of users, while bob's role stays.
  EXPECT_FALSE(shared["roles"].contains(a));
  EXPECT_EQ(shared["roles"][b], "owner");
  expectBobsDataInPlace();
  // The sign-in user is gone, and the teardown came after the deletion.
  EXPECT_FALSE(alice->auth->currentUser());
  EXPECT_FALSE(aliceCanSignIn());
  const auto& order = steps.log;
  // Fatal on purpose: the lines below index the recording, which has no bounds check.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "stopStore");
  EXPECT_EQ(order[1], "notifications " + a);
  EXPECT_EQ(order[2], "forgetUid");
  EXPECT_EQ(order.back(), "/welcome");
}

// Before the erase: the service says the sign-in is old (by its own record, whatever this
// device's clock says). Declining the new sign-in, or a service out of reach, leaves all.
TEST_F(AccountDeletionEmulatorTest, AFailureBeforeTheEraseLeavesEverythingInPlace) {
  // Without this the sign-in would count as fresh and the dialog, which is declined here, would
  // never be asked for.
  ageSignIn();
  signsInAgain = false;
  AccountDeletion declined(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(declined.run(), kServer * 2), Outcome::declined);
  EXPECT_EQ(reauthentications, 1);

  // A copy, so alice's own client keeps its working address. Only the freshness check is pointed
  // at a port picked as free, where the sign-in is expected to fail.
  FirebaseOptions unreachable = options;
  unreachable.authEmulatorHost = "127.0.0.1:" + std::to_string(testing::freeLoopbackPorts(1)[0]);
  // Hides the fixture's member of the same name, hence `this->steps` further down.
  auto steps = deletionSteps(alice->storage.get());
  steps.signInIsFresh = [&unreachable]() -> QCoro::Task<bool> {
    FirebaseAuth elsewhere(unreachable, std::make_shared<MemorySessionStore>());
    auto signingIn = elsewhere.signInWithEmailAndPassword("x@example.com", "secret1");
    // The exception thrown here is what makes the outcome `failed`; returning false would have led
    // to a request to sign in again instead.
    co_await std::move(signingIn);
    co_return true;
  };
  AccountDeletion failed(std::move(steps));
  EXPECT_EQ(runTaskFor(failed.run(), kServer * 2), Outcome::failed);

  // From here on the checks cover both attempts, the declined one and the failed one.
  EXPECT_FALSE(pending);
  EXPECT_EQ(posted, 0);
  EXPECT_TRUE(this->steps.log.empty()) << "the store was never stopped";
  ASSERT_TRUE(alice->auth->currentUser());
  EXPECT_EQ(alice->auth->currentUser()->uid, a);
  EXPECT_TRUE(aliceCanSignIn());
  expectAlicesDataInPlace();
}

TEST_F(AccountDeletionEmulatorTest, AnOldSignInIsRenewedAndTheDeletionGoesThrough) {
  ageSignIn();
  AccountDeletion deletion(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(deletion.run(), kServer * 2), Outcome::deleted) << log->all();
  // Exactly one request: the new sign-in resets the service's record, so the second freshness
  // check passes.
  EXPECT_EQ(reauthentications, 1);
  expectAlicesDataErased();
  EXPECT_FALSE(aliceCanSignIn());
}

// Between the erase and the user's deletion the program stops (here: the service cannot be
// reached for it, then the program is started again). The record survives; the next start
// finishes the deletion with the session it kept.
TEST_F(AccountDeletionEmulatorTest, ARestartBetweenTheEraseAndTheUsersDeletionFinishesIt) {
  // One refusal for each of the three tries. With only two, the last try would reach the emulator
  // and the outcome would be `deleted`.
  userDeletionRefusals = std::vector<std::string>(3, "network-request-failed");
  AccountDeletion deletion(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(deletion.run(), kServer * 2), Outcome::unfinished);
  EXPECT_EQ(pending, a);
  EXPECT_EQ(posted, 0);
  expectAlicesDataErased();
  EXPECT_TRUE(aliceCanSignIn()) << "the account is still there";
  // The recording ends here and not with "/welcome", which closes it after a finished deletion.
  EXPECT_EQ(steps.log.back(), "reinitialize");

  // The next start: a new client over the kept session.
  alice->storage.reset();
  // Both clients borrow the old authentication client, so they go before it is replaced.
  alice->firestore.reset();
  alice->auth = std::make_unique<FirebaseAuth>(options, alice->store);
  // Signs alice in from the store that outlived the old client, without her password.
  runTaskFor(alice->auth->restoreSession(), kServer);
  alice->firestore = std::make_unique<FirebaseFirestore>(options, alice->auth.get());
  alice->storage = std::make_unique<FirebaseStorage>(options, alice->auth.get());
  // New steps are needed, as the earlier ones still hold the pointer to the old storage client.
  // The refusals are used up by now, so the deletion reaches the emulator.
  AccountDeletion restarted(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(restarted.resume(a), kServer * 2), Outcome::deleted) << log->all();
  EXPECT_FALSE(pending);
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(aliceCanSignIn());
  // The resumed run erased a second time, over data already gone, and that must not count as a
  // failure.
  expectAlicesDataErased();
  expectBobsDataInPlace();
}

// The user's deletion itself refused for an old sign-in after the erase: the user signs in
// again and it goes through; declined, the deletion stays recorded for the next start.
TEST_F(AccountDeletionEmulatorTest, TheUsersDeletionRefusedAfterTheEraseAsksForANewSignIn) {
  userDeletionRefusals = {"requires-recent-login"};
  AccountDeletion deletion(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(deletion.run(), kServer * 2), Outcome::deleted) << log->all();
  // The sign-in was fresh before the erase, so this one request comes from the refusal after it.
  EXPECT_EQ(reauthentications, 1);
  EXPECT_FALSE(aliceCanSignIn());
  EXPECT_EQ(posted, 1);
}

TEST_F(AccountDeletionEmulatorTest, ADeclinedSignInAfterTheEraseLeavesTheDeletionForTheNextStart) {
  userDeletionRefusals = {"requires-recent-login"};
  signsInAgain = false;
  AccountDeletion deletion(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(deletion.run(), kServer * 2), Outcome::unfinished);
  EXPECT_EQ(pending, a);
  expectAlicesDataErased();
  EXPECT_TRUE(aliceCanSignIn());

  // The next start cannot ask for a sign-in: the session goes and the user is told to sign in
  // and delete again; nothing silently stays recorded.
  userDeletionRefusals = {"requires-recent-login"};
  AccountDeletion restarted(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(restarted.resume(a), kServer * 2), Outcome::needsSignIn);
  EXPECT_FALSE(pending);
  EXPECT_FALSE(alice->auth->currentUser());
  // Her account has to survive, or she could not sign in and delete it again.
  EXPECT_TRUE(aliceCanSignIn());
  expectAlicesDataErased();
}

// A start finishes the deletion begun for the user signed in, and only for them; right after a
// run that could not finish it, it says so without trying again.
TEST_F(AccountDeletionEmulatorTest, AStartFinishesABegunDeletionOnlyForTheUserSignedIn) {
  auto boxes = BoxStore::inMemory();
  Box& general = boxes->openBox("general");
  const auto texts = [] {
    return BegunDeletionTexts{.unfinished = "not finished", .signInAgain = "sign in again"};
  };
  // Each call makes new clients over the same box, as a separate start would, so only the record
  // carries over.
  const auto finish = [&](bool justTried) {
    return runTaskFor(finishBegunDeletion(startClients(general), justTried, texts), kServer * 2);
  };

  EXPECT_FALSE(finish(false));
  // A record for another uid must leave alice alone, although she is signed in.
  general.put(kPendingAccountDeletionKey, std::string("someone-else"));
  EXPECT_FALSE(finish(false));
  EXPECT_TRUE(aliceCanSignIn());
  expectAlicesDataInPlace();

  general.put(kPendingAccountDeletionKey, a);
  try {
    finish(true);
    // Reached only when nothing was thrown; an exception of another type would escape the handler
    // and fail the test too.
    ADD_FAILURE() << "a start right after an unfinished run tried again";
  } catch (const AccountDeletionUnfinished& unfinished) {
    EXPECT_STREQ(unfinished.what(), "not finished");
  }
  EXPECT_TRUE(aliceCanSignIn());
  expectAlicesDataInPlace();

  EXPECT_TRUE(finish(false)) << log->all();
  EXPECT_FALSE(general.getString(kPendingAccountDeletionKey));
  EXPECT_FALSE(aliceCanSignIn());
  expectAlicesDataErased();
  expectBobsDataInPlace();
  // Four starts in this test, but only the last one deleted anything.
  EXPECT_EQ(posted, 1);
}

}  // namespace
}  // namespace meridale
