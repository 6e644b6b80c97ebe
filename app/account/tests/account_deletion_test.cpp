/*
 * Runs AccountDeletion over scripted steps and checks the outcome, the order of the steps and what
 * is left behind. The fakes and the recorded sign-out steps write to one log, so a single list
 * shows how deletion and sign-out interleave. Failures are queued as error codes and thrown one
 * per attempt, and waits are noted without waiting. The last test is separate: it feeds hand-made
 * tokens to signInIsFresh().
 */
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
#include <shell_testing/recording_sign_out_steps.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/run_task.h>

namespace meridale {
namespace {

using Outcome = AccountDeletion::Outcome;

// The defaults describe the plain case: `u1` is signed in with a fresh sign-in, asking again
// succeeds and no step fails. A test sets only what differs.
class AccountDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = testing::LogRecorder::install();
    // The deletion ends the cloud user itself; none is signed in for the sign-out to keep.
    signOutSteps.signedIn = false;
  }

  // Throws the next scripted failure of `step`, if any.
  void failIfScripted(std::vector<std::string>& failures) {
    if (failures.empty()) return;
    const std::string code = failures.front();
    // Removed before the throw, so each code fails one attempt. Two codes mean two failures and
    // then success.
    failures.erase(failures.begin());
    throw AuthException(code, "refused");
  }

  // The lambdas read the fixture when they are called, so a test may change its state after
  // building the steps. They hold `this`, so the steps must not outlive the fixture.
  AccountDeletion::Steps steps() {
    AccountDeletion::Steps s;
    s.uid = [this] { return signedInUid; };
    s.signInIsFresh = [this]() -> QCoro::Task<bool> {
      // Logged before the scripted failure, here and in the erase and delete steps, so counts
      // include the attempts that failed.
      log.push_back("fresh?");
      failIfScripted(freshFailures);
      co_return fresh;
    };
    s.reauthenticate = [this]() -> QCoro::Task<bool> {
      log.push_back("reauthenticate");
      // Changes what the `uid` step reports from here on, which is how the deletion can notice
      // another user.
      if (reauthSwitchesTo) signedInUid = reauthSwitchesTo;
      if (reauthAnswer && reauthMakesFresh) fresh = true;
      co_return reauthAnswer;
    };
    s.pendingUid = [this] { return pending; };
    s.markPending = [this](std::string uid) {
      log.push_back("pending " + uid);
      pending = uid;
    };
    s.clearPending = [this] {
      log.push_back("pending cleared");
      pending.reset();
    };
    // Goes through the real SignOut over recorded steps, where entries such as "stopStore" and
    // "clearStorage" come from.
    s.signOut = [this](SignOut::Request request) -> QCoro::Task<SignOut::Outcome> {
      auto run = signOut.signOut(std::move(request));
      co_return co_await std::move(run);
    };
    s.eraseData = [this](std::string uid) -> QCoro::Task<void> {
      log.push_back("erase " + uid);
      failIfScripted(eraseFailures);
      co_return;
    };
    s.releasePushTokens = [this](std::string uid) -> QCoro::Task<void> {
      log.push_back("push tokens " + uid);
      co_return;
    };
    s.deleteUser = [this]() -> QCoro::Task<void> {
      log.push_back("delete user");
      failIfScripted(deleteFailures);
      // Comes after the possible throw: a refused deletion leaves the user signed in.
      signedInUid.reset();
      co_return;
    };
    s.signOutLocally = [this]() -> QCoro::Task<void> {
      log.push_back("signed out locally");
      signedInUid.reset();
      co_return;
    };
    s.logAccountDeleted = [this] { log.push_back("account_deleted"); };
    s.viewMounted = [] { return true; };
    // Returns at once, so tests of repeated tries take no real time and can still compare the
    // delays.
    s.wait = [this](std::chrono::milliseconds delay) -> QCoro::Task<void> {
      waits.push_back(delay);
      co_return;
    };
    return s;
  }
  // Each call builds a new deletion, so only the fixture's state carries over between runs, as it
  // would between starts of the application.
  Outcome run() {
    AccountDeletion deletion(steps());
    return testing::runTask(deletion.run());
  }
  Outcome resume() {
    AccountDeletion deletion(steps());
    return testing::runTask(deletion.resume("u1"));
  }
  long count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
  // Either entry is enough to show that the local data or the user's id was given up.
  bool toreDown() const { return count("clearStorage") > 0 || count("forgetUid") > 0; }
  bool touched() const {
    return count("pending u1") > 0 || count("stopStore") > 0 || count("erase u1") > 0;
  }

  std::shared_ptr<testing::LogRecorder> recorder;
  testing::RecordingSignOutSteps signOutSteps;
  // Refers to the log inside `signOutSteps`, so it must be declared after it, as must `signOut`.
  std::vector<std::string>& log = signOutSteps.log;
  SignOut signOut{signOutSteps};
  std::optional<std::string> signedInUid = "u1";
  std::optional<std::string> pending;
  bool fresh = true;
  bool reauthAnswer = true;
  bool reauthMakesFresh = true;
  std::optional<std::string> reauthSwitchesTo;
  std::vector<std::string> freshFailures, eraseFailures, deleteFailures;
  std::vector<std::chrono::milliseconds> waits;
};

TEST_F(AccountDeletionTest, ChecksRecordsErasesReleasesDeletesThenPostsOnceAndTearsDownLast) {
  EXPECT_EQ(run(), Outcome::deleted);
  // The whole order is fixed here. The record is written before the erase and cleared only after
  // the user is deleted, so an interruption between them leaves something to resume from. Local
  // storage is cleared after that.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "fresh?", "pending u1", "stopStore", "erase u1", "notifications u1",
                     "delete user", "pending cleared", "account_deleted", "forgetUid", "reminders",
                     "regular window", "clearStorage", "resetLocale", "homeWidgets",
                     "resetRegistry", "usageEvents", "reinitialize", "/welcome"}));
  EXPECT_FALSE(pending);
}

TEST_F(AccountDeletionTest, ASignInTheServiceCallsOldIsRenewedAndConfirmedBeforeAnythingIsTouched) {
  fresh = false;
  EXPECT_EQ(run(), Outcome::deleted);
  // Stops the test here if the log is too short for the iterator range below.
  ASSERT_GE(log.size(), 4u);
  // Freshness is asked twice: a successful new sign-in is not taken as proof by itself.
  EXPECT_EQ((std::vector<std::string>(log.begin(), log.begin() + 4)),
            (std::vector<std::string>{"fresh?", "reauthenticate", "fresh?", "pending u1"}));
  EXPECT_EQ(count("account_deleted"), 1);
}

// Every failure before the erase leaves everything as it was: nothing recorded, the store
// never stopped, nothing erased, the user signed in.
TEST_F(AccountDeletionTest, FailuresBeforeTheEraseLeaveEverythingInPlace) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Outcome outcome;
  };
  const Case cases[] = {
      {"sign-in declined",
       [this] {
         fresh = false;
         reauthAnswer = false;
       },
       Outcome::declined},
      {"service unreachable", [this] { freshFailures = {"network-request-failed"}; },
       Outcome::failed},
      {"signed in again as another user",
       [this] {
         fresh = false;
         reauthSwitchesTo = "u2";
       },
       Outcome::failed},
      {"new sign-in still not fresh",
       [this] {
         fresh = false;
         reauthMakesFresh = false;
       },
       Outcome::failed},
  };
  // The cases share one fixture, so each starts from restored defaults. `freshFailures` is not
  // among them because the one case that fills it uses up its single entry.
  for (const auto& c : cases) {
    log.clear();
    signedInUid = "u1";
    pending.reset();
    fresh = true;
    reauthAnswer = true;
    reauthMakesFresh = true;
    reauthSwitchesTo.reset();
    c.arrange();
    AccountDeletion deletion(steps());
    EXPECT_EQ(testing::runTask(deletion.run()), c.outcome) << c.name;
    EXPECT_FALSE(touched()) << c.name;
    EXPECT_FALSE(pending) << c.name;
    // Checks only that somebody is signed in, since the case with another user ends with `u2`.
    EXPECT_TRUE(signedInUid) << c.name;
    EXPECT_EQ(count("account_deleted"), 0) << c.name;
  }
}

TEST_F(AccountDeletionTest, FailuresAfterTheEraseAreTriedAgainUntilTheUserIsDeleted) {
  eraseFailures = {"unavailable"};
  deleteFailures = {"network-request-failed", "network-request-failed"};
  EXPECT_EQ(run(), Outcome::deleted);
  EXPECT_EQ(count("erase u1"), 2);
  EXPECT_EQ(count("delete user"), 3);
  // The first second belongs to the failed erase. The delay starts again for the deletion, which
  // waits 1 s after its first failure and 2 s after its second.
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{
                       std::chrono::seconds(1), std::chrono::seconds(1), std::chrono::seconds(2)}));
  EXPECT_EQ(count("account_deleted"), 1);
  EXPECT_FALSE(pending);
  EXPECT_EQ(log.back(), "/welcome");
}

TEST_F(AccountDeletionTest, AnAnswerLostOnTheWayCountsAsDeleted) {
  // The first try deleted the user but its answer never came; the next one finds nobody.
  deleteFailures = {"network-request-failed", "user-not-found"};
  EXPECT_EQ(run(), Outcome::deleted);
  EXPECT_FALSE(pending);
}

TEST_F(AccountDeletionTest, ARefusalForAnOldSignInAfterTheEraseAsksTheUserAgain) {
  // This refusal is answered by a new sign-in and not by waiting. The deletion is then tried again
  // without repeating the erase, hence the counts below and the empty list of waits.
  deleteFailures = {"requires-recent-login"};
  EXPECT_EQ(run(), Outcome::deleted);
  EXPECT_EQ(count("reauthenticate"), 1);
  EXPECT_EQ(count("delete user"), 2);
  EXPECT_EQ(count("erase u1"), 1);
  EXPECT_EQ(count("account_deleted"), 1);
  EXPECT_TRUE(waits.empty());
}

// The data is gone but the account is not: the record stays for the next start, nothing is
// posted, and the application starts again (where the program shows what happened).
TEST_F(AccountDeletionTest, WhatStillFailsAfterTheEraseIsLeftRecordedForTheNextStart) {
  struct Case {
    const char* name;
    std::vector<std::string> deleteFailures;
    bool reauthAnswer;
  };
  const Case cases[] = {
      {"the service stays out of reach", std::vector<std::string>(5, "network-request-failed"),
       true},
      {"the new sign-in declined", {"requires-recent-login"}, false},
  };
  for (const auto& c : cases) {
    log.clear();
    waits.clear();
    signedInUid = "u1";
    pending.reset();
    // Assigned, not appended, so codes left over from the case before cannot reach this one.
    deleteFailures = c.deleteFailures;
    reauthAnswer = c.reauthAnswer;
    AccountDeletion deletion(steps());
    EXPECT_EQ(testing::runTask(deletion.run()), Outcome::unfinished) << c.name;
    EXPECT_FALSE(deletion.failure().empty()) << c.name;
    EXPECT_EQ(pending, "u1") << c.name;
    EXPECT_EQ(signedInUid, "u1") << c.name;
    EXPECT_EQ(count("account_deleted"), 0) << c.name;
    // The session and local storage have to survive, since the next start needs both the record
    // and the signed-in user.
    EXPECT_FALSE(toreDown()) << c.name;
    EXPECT_EQ(log.back(), "reinitialize") << c.name;
  }
  // Looks through the log of both cases together, so it holds if either of them wrote the line.
  EXPECT_NE(recorder->all().find("it is finished at the next start"), std::string::npos);
}

TEST_F(AccountDeletionTest, TheNextStartFinishesWhatWasBegun) {
  pending = "u1";
  eraseFailures = {"unavailable"};
  EXPECT_EQ(resume(), Outcome::deleted);
  // Resuming does not ask about freshness, write the record again or run the sign-out. Push tokens
  // are therefore released by their own step, where the full run logs "notifications u1" from the
  // sign-out.
  EXPECT_EQ(log, (std::vector<std::string>{"erase u1", "erase u1", "push tokens u1", "delete user",
                                           "pending cleared", "account_deleted"}));
  EXPECT_FALSE(signedInUid);

  // Still out of reach: left for the start after.
  log.clear();
  // The first part ended with the user deleted, so the session has to be set up again.
  signedInUid = "u1";
  pending = "u1";
  deleteFailures = std::vector<std::string>(5, "network-request-failed");
  EXPECT_EQ(resume(), Outcome::unfinished);
  EXPECT_EQ(pending, "u1");
  EXPECT_EQ(signedInUid, "u1");

  // A new sign-in is needed, which a start cannot ask for: the record and the session go, and
  // the user is told to sign in and delete again.
  log.clear();
  // Record and session are still there from the unfinished part above. The assignment also drops
  // any failures it left in the queue.
  deleteFailures = {"requires-recent-login"};
  EXPECT_EQ(resume(), Outcome::needsSignIn);
  EXPECT_EQ(count("reauthenticate"), 0);
  EXPECT_FALSE(pending);
  EXPECT_EQ(log.back(), "signed out locally");
}

TEST_F(AccountDeletionTest, ThePageGoneBeforeTheQuestionEndsIt) {
  fresh = false;
  auto s = steps();
  // Replaces one step of the usual set. The log then ends at the freshness check, which shows that
  // the view is looked at before the user is asked to sign in.
  s.viewMounted = [] { return false; };
  AccountDeletion deletion(std::move(s));
  EXPECT_EQ(testing::runTask(deletion.run()), Outcome::declined);
  EXPECT_EQ(log, std::vector<std::string>{"fresh?"});
}

TEST_F(AccountDeletionTest, PressesWhileItRunsHaveNoEffect) {
  auto s = steps();
  // Really suspends for 20 ms, unlike the usual fake, so the second run() meets the first one
  // still at work. The timer lives in the coroutine's frame until it fires.
  s.eraseData = [this](std::string uid) -> QCoro::Task<void> {
    log.push_back("erase " + uid);
    QTimer timer;
    timer.start(std::chrono::milliseconds(20));
    co_await timer;
  };
  AccountDeletion deletion(std::move(s));
  // The task starts running when it is called, up to its first suspension, so running() is already
  // true on the next line.
  auto first = deletion.run();
  EXPECT_TRUE(deletion.running());
  // The second press gets an answer of its own and leaves the first run untouched, which the
  // single erase below confirms.
  EXPECT_EQ(testing::runTask(deletion.run()), Outcome::declined);
  EXPECT_EQ(testing::runTask(std::move(first)), Outcome::deleted);
  EXPECT_EQ(count("erase u1"), 1);
}

TEST(SignInIsFresh, ComparesTheServicesIssueTimeWithTheSignInTime) {
  // An unsigned token as the emulator hands out, with the given claims.
  const auto token = [](const std::string& claims) {
    // Token parts are base64url without padding; the closing dot below leaves the signature empty.
    const auto part = [](const std::string& text) {
      return QByteArray::fromStdString(text)
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
          .toStdString();
    };
    return part(R"({"alg":"none"})") + "." + part(claims) + ".";
  };
  const struct {
    std::string claims;
    bool fresh;
  } cases[] = {
      {R"({"iat":1800000000,"auth_time":1800000000})", true},
      {R"({"iat":1800000000,"auth_time":1799999830})", true},   // signed in 170 s before
      {R"({"iat":1800000000,"auth_time":1799999820})", false},  // 3 minutes: too close
      {R"({"iat":1800000000,"auth_time":1799000000})", false},
      // The device's clock plays no part: only the two times the service wrote.
      {R"({"iat":900000000,"auth_time":899999990})", true},
      {R"({"iat":1800000000,"auth_time":1800000100})", false},  // signed in after issue
      {R"({"iat":1800000000,"auth_time":"1800000000"})", false},
      {R"({"auth_time":1800000000})", false},
      {R"({"iat":1800000000})", false},
  };
  // The age is `iat` minus `auth_time`: 1800000000 - 1799999830 = 170 s passes, 180 s does not,
  // and neither does a negative age. A time that is missing or written as a string counts as not
  // fresh.
  for (const auto& c : cases) EXPECT_EQ(signInIsFresh(token(c.claims)), c.fresh) << c.claims;
  EXPECT_FALSE(signInIsFresh("not a token"));
}

}  // namespace
}  // namespace meridale
