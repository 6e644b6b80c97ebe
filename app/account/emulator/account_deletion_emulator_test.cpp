#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <account/account_data_eraser.h>
#include <account/account_deletion.h>
#include <box_store/box_store.h>
#include <firebase/firebase_auth.h>
#include <firebase/firebase_storage.h>
#include <firebase/session_store.h>
#include <firebase_testing/emulators.h>
#include <firestore/firebase_firestore.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/run_task.h>

#include "firestore_cloud.h"

namespace meridale {
namespace {

using testing::FirestoreCloud;
using testing::runTask;
using testing::runTaskFor;
using Outcome = AccountDeletion::Outcome;

constexpr std::chrono::seconds kServer{30};

// The storage emulator, started once for this program.
class StorageCloud : public ::testing::Environment {
 public:
  void SetUp() override {
    try {
      emulator.start();
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }
  void TearDown() override { emulator.stop(); }
  testing::StorageEmulator emulator;
};
StorageCloud* const storageCloud =
    static_cast<StorageCloud*>(::testing::AddGlobalTestEnvironment(new StorageCloud));
FirestoreCloud& documents = FirestoreCloud::instance();

// The program's side of the sign-out: only records what it was asked to do.
struct RecordingSteps final : SignOutSteps {
  std::vector<std::string> log;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  FirebaseAuth* auth = nullptr;

  QCoro::Task<void> stopStore() override {
    log.push_back("stopStore");
    co_return;
  }
  std::optional<std::string> forgetUid() override {
    log.push_back("forgetUid");
    return currentUid();
  }
  std::optional<std::string> currentUid() const override {
    if (auth && auth->currentUser()) return auth->currentUser()->uid;
    return std::nullopt;
  }
  QCoro::Task<bool> resetNotifications(std::optional<std::string>) override {
    // Releasing the tokens needs the user's token.
    auto token = auth->getIdToken();
    co_await std::move(token);
    log.push_back("push tokens");
    co_return true;
  }
  QCoro::Task<bool> clearReminders() override {
    log.push_back("reminders");
    co_return true;
  }
  QCoro::Task<void> cloudSignOut() override { co_return; }
  bool cloudUserSignedIn() const override { return auth && auth->currentUser(); }
  QCoro::Task<void> restoreRegularWindowMode() override { co_return; }
  void clearStorage() override { log.push_back("clearStorage"); }
  Box* settings() override { return &boxes->openBox("settings"); }
  QCoro::Task<void> resetLocale() override { co_return; }
  QCoro::Task<void> clearHomeWidgets() override { co_return; }
  QCoro::Task<void> resetRegistry() override {
    log.push_back("resetRegistry");
    co_return;
  }
  QCoro::Task<void> resetUsageEvents() override { co_return; }
  QCoro::Task<void> reinitialize() override {
    log.push_back("reinitialize");
    co_return;
  }
  void goToWelcome() override { log.push_back("/welcome"); }
};

// One signed-in user of the emulators with their own clients.
struct CloudUser {
  explicit CloudUser(const FirebaseOptions& options, const std::string& email)
      : email(email),
        auth(std::make_unique<FirebaseAuth>(options, std::make_shared<MemorySessionStore>())),
        firestore(std::make_unique<FirebaseFirestore>(options, auth.get())),
        storage(std::make_unique<FirebaseStorage>(options, auth.get())) {
    runTaskFor(auth->createUserWithEmailAndPassword(email, "secret1"), kServer);
    uid = auth->currentUser()->uid;
  }
  void upload(const std::string& path) {
    auto task =
        storage->putData(path, QByteArray("\x89PNG picture"),
                         {.contentType = "image/png", .customMetadata = {{"uploaded_by", uid}}});
    runTaskFor(task->result(), kServer);
  }
  std::vector<std::string> pictures(const std::string& ofUid) {
    return runTaskFor(storage->listAll("profilePictures/" + ofUid), kServer);
  }

  std::string email;
  std::string uid;
  std::unique_ptr<FirebaseAuth> auth;
  std::unique_ptr<FirebaseFirestore> firestore;
  std::unique_ptr<FirebaseStorage> storage;
};

Json entity(const std::string& id, const std::string& owner, std::vector<std::string> users) {
  Json roles = Json::object();
  for (const auto& user : users) roles[user] = user == owner ? "owner" : "editor";
  return Json{{"id", id}, {"owner", owner}, {"users", users}, {"roles", roles}, {"name", id}};
}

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

  // The deletion as the account page runs it, over alice's clients and the given storage.
  AccountDeletion::Steps deletionSteps(FirebaseStorage* storage) {
    AccountDeletion::Steps s;
    s.uid = [this]() -> std::optional<std::string> {
      if (!alice->auth->currentUser()) return std::nullopt;
      return alice->auth->currentUser()->uid;
    };
    s.signInIsRecent = [this]() -> QCoro::Task<bool> {
      auto read = alice->auth->getIdToken();
      const std::string token = co_await std::move(read);
      co_return signInIsRecent(token, Clock::system().now());
    };
    s.reauthenticate = [this]() -> QCoro::Task<bool> {
      ++reauthentications;
      co_return false;
    };
    s.signOut = [this](SignOut::Request request) -> QCoro::Task<SignOut::Outcome> {
      auto run = signOut.signOut(std::move(request));
      co_return co_await std::move(run);
    };
    s.eraseData = [this, storage](std::string uid) -> QCoro::Task<void> {
      AccountDataEraser eraser(*alice->firestore, storage);
      auto erase = eraser.erase(uid);
      co_await std::move(erase);
    };
    s.deleteUser = [this]() -> QCoro::Task<void> {
      auto deletion = alice->auth->deleteUser();
      co_await std::move(deletion);
    };
    s.logAccountDeleted = [this] { ++posted; };
    s.viewMounted = [] { return true; };
    return s;
  }

  std::shared_ptr<testing::LogRecorder> log;
  FirebaseOptions options;
  std::unique_ptr<CloudUser> alice;
  std::unique_ptr<CloudUser> bob;
  std::unique_ptr<FirebaseFirestore> owner;
  std::string a, b, ownedId, sharedId;
  RecordingSteps steps;
  SignOut signOut{steps};
  int posted = 0;
  int reauthentications = 0;
};

TEST_F(AccountDeletionEmulatorTest, DeletesTheUsersDataPicturesAndSignInUserAndNothingOfOthers) {
  AccountDeletion deletion(deletionSteps(alice->storage.get()));
  EXPECT_EQ(runTaskFor(deletion.run(), kServer * 2), Outcome::deleted) << log->all();
  EXPECT_EQ(reauthentications, 0);
  EXPECT_EQ(posted, 1);

  // Alice's documents and what she owns are gone.
  for (const auto& path : {"accounts/" + a, "onboarding/" + a, "entities/" + a,
                           "entities/" + ownedId, "reminders/r-" + a}) {
    EXPECT_FALSE(exists(path)) << path;
  }
  // Bob's entity stays, without alice; Bob's own data stays.
  const Json shared = read("entities/" + sharedId);
  EXPECT_EQ(shared["users"], Json::array({b}));
  EXPECT_FALSE(shared["roles"].contains(a));
  EXPECT_EQ(shared["roles"][b], "owner");
  for (const auto& path : {"accounts/" + b, "entities/" + b, "reminders/r-" + b}) {
    EXPECT_TRUE(exists(path)) << path;
  }
  // Pictures: alice's all gone (sub-folders too), bob's kept.
  EXPECT_TRUE(bob->pictures(a).empty());
  EXPECT_EQ(bob->pictures(b).size(), 1u);
  // The sign-in user is gone, and the teardown came after the deletion.
  EXPECT_FALSE(alice->auth->currentUser());
  CloudUser again(options, alice->email);  // the address is free again
  EXPECT_NE(again.uid, a);
  const auto& order = steps.log;
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "stopStore");
  EXPECT_EQ(order[1], "push tokens");
  EXPECT_EQ(order[2], "forgetUid");
  EXPECT_EQ(order.back(), "/welcome");
}

TEST_F(AccountDeletionEmulatorTest, AFailedDeletionLeavesTheUserSignedInWithEverythingInPlace) {
  // A storage that cannot be reached fails the deletion before any document is touched.
  FirebaseOptions unreachable = options;
  unreachable.storageEmulatorHost = "127.0.0.1:" + std::to_string(testing::freeLoopbackPorts(1)[0]);
  FirebaseStorage deadStorage(unreachable, alice->auth.get());
  AccountDeletion deletion(deletionSteps(&deadStorage));
  EXPECT_EQ(runTaskFor(deletion.run(), kServer * 2), Outcome::failed);
  EXPECT_EQ(posted, 0);

  ASSERT_TRUE(alice->auth->currentUser());
  EXPECT_EQ(alice->auth->currentUser()->uid, a);
  for (const auto& path : {"accounts/" + a, "onboarding/" + a, "entities/" + a,
                           "entities/" + ownedId, "reminders/r-" + a}) {
    EXPECT_TRUE(exists(path)) << path;
  }
  EXPECT_EQ(read("entities/" + sharedId)["users"], Json::array({b, a}));
  EXPECT_EQ(bob->pictures(a).size(), 2u);
  EXPECT_EQ(steps.log, (std::vector<std::string>{"stopStore", "resetRegistry", "reinitialize"}));
  // The session still works: alice can read her own account.
  EXPECT_TRUE(
      runTaskFor(alice->firestore->doc("accounts/" + a).get(Source::server), kServer).exists);
}

}  // namespace
}  // namespace meridale
