#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <account/account_deletion.h>
#include <box_store/box_store.h>
#include <firebase/auth_exception.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/run_task.h>

namespace meridale {
namespace {

using Outcome = AccountDeletion::Outcome;

// The program's side of the sign-out, recording each step in the shared log.
struct RecordingSteps final : SignOutSteps {
  explicit RecordingSteps(std::vector<std::string>& log) : log(log) {}
  std::vector<std::string>& log;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();

  QCoro::Task<void> stopStore() override {
    log.push_back("stopStore");
    co_return;
  }
  std::optional<std::string> forgetUid() override {
    log.push_back("forgetUid");
    return "u1";
  }
  std::optional<std::string> currentUid() const override { return "u1"; }
  QCoro::Task<bool> resetNotifications(std::optional<std::string> uid) override {
    log.push_back("push tokens " + uid.value_or("-"));
    co_return true;
  }
  QCoro::Task<bool> clearReminders() override {
    log.push_back("reminders");
    co_return true;
  }
  QCoro::Task<void> cloudSignOut() override {
    log.push_back("cloudSignOut");
    co_return;
  }
  bool cloudUserSignedIn() const override { return false; }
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

class AccountDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override { recorder = testing::LogRecorder::install(); }

  AccountDeletion::Steps steps() {
    AccountDeletion::Steps s;
    s.uid = [this] { return signedInUid; };
    s.signInIsRecent = [this]() -> QCoro::Task<bool> { co_return recent; };
    s.reauthenticate = [this]() -> QCoro::Task<bool> {
      log.push_back("reauthenticate");
      if (reauthSwitchesTo) signedInUid = reauthSwitchesTo;
      co_return reauthAnswer;
    };
    s.signOut = [this](SignOut::Request request) -> QCoro::Task<SignOut::Outcome> {
      auto run = signOut.signOut(std::move(request));
      co_return co_await std::move(run);
    };
    s.eraseData = [this](std::string uid) -> QCoro::Task<void> {
      log.push_back("erase " + uid);
      co_return;
    };
    s.deleteUser = [this]() -> QCoro::Task<void> {
      log.push_back("delete user");
      if (!refusals.empty()) {
        const std::string code = refusals.front();
        refusals.erase(refusals.begin());
        throw AuthException(code, "refused");
      }
      signedInUid.reset();
      co_return;
    };
    s.logAccountDeleted = [this] { log.push_back("account_deleted"); };
    s.viewMounted = [] { return true; };
    return s;
  }
  Outcome run() {
    AccountDeletion deletion(steps());
    return testing::runTask(deletion.run());
  }
  long count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
  bool toreDown() const { return count("clearStorage") > 0 || count("forgetUid") > 0; }

  std::shared_ptr<testing::LogRecorder> recorder;
  std::vector<std::string> log;
  RecordingSteps signOutSteps{log};
  SignOut signOut{signOutSteps};
  std::optional<std::string> signedInUid = "u1";
  bool recent = true;
  bool reauthAnswer = true;
  std::optional<std::string> reauthSwitchesTo;
  std::vector<std::string> refusals;
};

TEST_F(AccountDeletionTest, ErasesReleasesDeletesThenPostsOnceAndTearsDownLast) {
  EXPECT_EQ(run(), Outcome::deleted);
  EXPECT_EQ(log,
            (std::vector<std::string>{"stopStore", "erase u1", "push tokens u1", "delete user",
                                      "account_deleted", "forgetUid", "reminders", "clearStorage",
                                      "resetRegistry", "reinitialize", "/welcome"}));
}

TEST_F(AccountDeletionTest, AnOldSignInIsRenewedBeforeAnythingIsTouched) {
  recent = false;
  EXPECT_EQ(run(), Outcome::deleted);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "reauthenticate");
  EXPECT_EQ(count("account_deleted"), 1);

  log.clear();
  signedInUid = "u1";
  reauthAnswer = false;
  EXPECT_EQ(run(), Outcome::declined);
  EXPECT_EQ(log, std::vector<std::string>{"reauthenticate"});
}

TEST_F(AccountDeletionTest, ARefusalForAnOldSignInIsRetriedOnceAfterSigningInAgain) {
  refusals = {"requires-recent-login"};
  EXPECT_EQ(run(), Outcome::deleted);
  EXPECT_EQ(count("reauthenticate"), 1);
  EXPECT_EQ(count("delete user"), 2);
  // Posted once, after the deletion that worked.
  EXPECT_EQ(count("account_deleted"), 1);
  EXPECT_EQ(count("clearStorage"), 1);

  // Refused again after signing in again: given up, signed in, nothing torn down.
  log.clear();
  signedInUid = "u1";
  refusals = {"requires-recent-login", "requires-recent-login"};
  EXPECT_EQ(run(), Outcome::failed);
  EXPECT_EQ(count("reauthenticate"), 1);
  EXPECT_EQ(count("account_deleted"), 0);
  EXPECT_FALSE(toreDown());
  EXPECT_EQ(signedInUid, "u1");
}

TEST_F(AccountDeletionTest, AFailedDeletionLeavesTheUserSignedInAndTheApplicationWhole) {
  refusals = {"network-request-failed"};
  EXPECT_EQ(run(), Outcome::failed);
  EXPECT_EQ(signedInUid, "u1");
  EXPECT_FALSE(toreDown());
  EXPECT_EQ(count("account_deleted"), 0);
  EXPECT_EQ(log.back(), "reinitialize");
  EXPECT_NE(recorder->all().find("Failed to delete account (FirebaseAuth)"), std::string::npos);
}

TEST_F(AccountDeletionTest, SigningInAgainAsAnotherUserNeverDeletesThem) {
  recent = false;
  reauthSwitchesTo = "u2";
  EXPECT_EQ(run(), Outcome::failed);
  EXPECT_EQ(log, std::vector<std::string>{"reauthenticate"});
  EXPECT_EQ(signedInUid, "u2");
}

TEST_F(AccountDeletionTest, ThePageGoneBeforeTheQuestionEndsIt) {
  recent = false;
  auto s = steps();
  s.viewMounted = [] { return false; };
  AccountDeletion deletion(std::move(s));
  EXPECT_EQ(testing::runTask(deletion.run()), Outcome::declined);
  EXPECT_TRUE(log.empty());
}

TEST_F(AccountDeletionTest, PressesWhileItRunsHaveNoEffect) {
  auto s = steps();
  s.eraseData = [this](std::string uid) -> QCoro::Task<void> {
    log.push_back("erase " + uid);
    QTimer timer;
    timer.start(std::chrono::milliseconds(20));
    co_await timer;
  };
  AccountDeletion deletion(std::move(s));
  auto first = deletion.run();
  EXPECT_TRUE(deletion.running());
  EXPECT_EQ(testing::runTask(deletion.run()), Outcome::declined);
  EXPECT_EQ(testing::runTask(std::move(first)), Outcome::deleted);
  EXPECT_EQ(count("erase u1"), 1);
}

TEST(SignInIsRecent, ReadsTheSignInTimeOfTheToken) {
  // An unsigned token as the emulator hands out, with the given claims.
  const auto token = [](const std::string& claims) {
    const auto part = [](const std::string& text) {
      return QByteArray::fromStdString(text)
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
          .toStdString();
    };
    return part(R"({"alg":"none"})") + "." + part(claims) + ".";
  };
  const TimePoint now{std::chrono::seconds(1'800'000'000)};
  const struct {
    std::string claims;
    bool recent;
  } cases[] = {
      {R"({"auth_time":1800000000})", true},
      {R"({"auth_time":1799999820})", true},   // 3 minutes ago
      {R"({"auth_time":1799999760})", false},  // 4 minutes ago: too close to the limit
      {R"({"auth_time":1799000000})", false},
      {R"({"auth_time":"1800000000"})", false},
      {R"({"iat":1800000000})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(signInIsRecent(token(c.claims), now), c.recent) << c.claims;
  EXPECT_FALSE(signInIsRecent("not a token", now));
}

}  // namespace
}  // namespace meridale
