/*
 * Runs the sign-out sequence against recording steps that write each action to a log, so that a
 * test can compare the exact order or look for single entries. SignOut is a coroutine: a request
 * is started, the event loop is pumped until it is done, and its outcome or exception is kept in a
 * Call. Failures of an ordinary sign-out come back as an outcome, whereas a failed account
 * deletion reaches the caller as an exception. In both cases the application is reinitialized and
 * a later request runs in full.
 */
#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <shell/sign_out.h>
#include <shell_testing/recording_sign_out_steps.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/event_loop.h>

namespace meridale {
namespace {

// Starts the sign-out and keeps its outcome (or error) for the test.
struct Call {
  bool done = false;
  // Stays empty when the sign-out throws; the exception is then in error.
  std::optional<SignOut::Outcome> outcome;
  std::exception_ptr error;
  QCoro::Task<void> task;
};
std::unique_ptr<Call> start(SignOut& signOut, SignOut::Request request) {
  auto call = std::make_unique<Call>();
  // The lambda captures nothing on purpose. It is a temporary that is gone after this statement,
  // and captures would go with it, while parameters are kept in the coroutine frame. The Call is
  // on the heap, so the pointer stays valid when the unique_ptr is returned.
  call->task = [](SignOut& s, SignOut::Request r, Call* c) -> QCoro::Task<void> {
    try {
      c->outcome = co_await s.signOut(std::move(r));
    } catch (...) {
      c->error = std::current_exception();
    }
    // Set after the try block, so a waiting test also ends when the sign-out threw.
    c->done = true;
  }(signOut, std::move(request), call.get());
  return call;
}

class SignOutTest : public ::testing::Test {
 protected:
  void SetUp() override { recorder = testing::LogRecorder::install(); }
  std::unique_ptr<Call> finish(SignOut::Request request) {
    auto call = start(signOut, std::move(request));
    // Processes events until the coroutine has finished; the limit turns a sign-out that hangs
    // into a failed expectation.
    EXPECT_TRUE(testing::waitUntil([&] { return call->done; }, std::chrono::seconds(5)));
    return call;
  }
  SignOut::Request fromView() {
    // Reads the flag when the sign-out asks, not when the request is made, so a test can let the
    // view disappear by changing mounted.
    return {.viewMounted = [this] { return mounted; }};
  }

  std::shared_ptr<testing::LogRecorder> recorder;
  testing::RecordingSignOutSteps steps;
  SignOut signOut{steps};
  bool mounted = true;
};

// The log of an ordinary sign-out of user u1. The cloud sign-out comes before clearStorage, so its
// failure can still leave the cache untouched.
const std::vector<std::string> kFull = {"stopStore",    "forgetUid",    "notifications u1",
                                        "reminders",    "cloudSignOut", "regular window",
                                        "clearStorage", "homeWidgets",  "resetRegistry",
                                        "usageEvents",  "reinitialize", "/welcome"};

TEST_F(SignOutTest, RunsEveryStepInOrderAndEndsOnWelcome) {
  auto call = finish(fromView());
  EXPECT_EQ(call->outcome, SignOut::Outcome::signedOut);
  EXPECT_EQ(steps.log, kFull);
  EXPECT_FALSE(signOut.running());
}

TEST_F(SignOutTest, WithoutAViewOrWithItGoneNothingNavigates) {
  finish({});
  EXPECT_EQ(steps.log.back(), "reinitialize");
  steps.log.clear();
  // The first run ended with the user signed out, so the second needs a signed-in user again.
  steps.signedIn = true;
  mounted = false;
  finish(fromView());
  EXPECT_EQ(steps.log.back(), "reinitialize");
}

TEST_F(SignOutTest, ClearingPreferencesKeepsTheWindowGeometryAndResetsTheLanguage) {
  Box& settings = steps.boxes->openBox("settings");
  settings.putAll({{"window_x", 10.0},
                   {"window_y", 20.0},
                   {"window_width", 360.0},
                   {"window_height", 700.0},
                   {"locale_preference", "de"},
                   {"show_in_system_tray", true}});
  auto request = fromView();
  request.clearPreferences = true;
  finish(request);
  // Of the six entries only the four window values survive; the language and the tray setting are
  // removed.
  EXPECT_EQ(settings.keys(),
            (std::vector<std::string>{"window_height", "window_width", "window_x", "window_y"}));
  EXPECT_NE(std::find(steps.log.begin(), steps.log.end(), "resetLocale"), steps.log.end());
}

TEST_F(SignOutTest, ADeletedUserIsForgottenHereWithTheWindowGeometryKept) {
  Box& settings = steps.boxes->openBox("settings");
  const auto fill = [&settings] {
    settings.putAll({{"window_x", 10.0}, {"window_width", 360.0}, {"locale_preference", "de"}});
  };
  fill();
  signOut.forgetDeletedUser();
  // Only the local traces go: no cloud sign-out, no reinitialization and no navigation, unlike the
  // full sequence.
  EXPECT_EQ(steps.log, (std::vector<std::string>{"forgetUid", "clearStorage"}));
  EXPECT_EQ(settings.keys(), (std::vector<std::string>{"window_width", "window_x"}));
  // A storage that cannot be cleared throws, the preferences still there.
  steps.log.clear();
  steps.clearFails = true;
  fill();
  EXPECT_THROW(signOut.forgetDeletedUser(), std::runtime_error);
  // The storage is cleared before the preferences, so when that throws all three entries are still
  // there, the language included.
  EXPECT_EQ(settings.keys(),
            (std::vector<std::string>{"locale_preference", "window_width", "window_x"}));
}

TEST_F(SignOutTest, ASecondRequestJoinsTheRunningOneAndItsCallbackNeverRuns) {
  // The steps wait on this promise, which keeps the first call in flight while the other two
  // arrive.
  steps.gate = std::make_shared<QPromise<void>>();
  steps.gate->start();
  auto first = start(signOut, fromView());
  bool deleted = false;
  auto request = fromView();
  request.onDeleteAccount = [&deleted]() -> QCoro::Task<void> {
    deleted = true;
    co_return;
  };
  auto second = start(signOut, request);
  auto third = start(signOut, fromView());
  testing::drainEvents();
  // A joined request does not return early; it completes only with the call it joined.
  EXPECT_FALSE(second->done);
  steps.gate->finish();
  ASSERT_TRUE(testing::waitUntil([&] { return first->done && second->done && third->done; }));
  EXPECT_FALSE(deleted);
  EXPECT_EQ(second->outcome, SignOut::Outcome::signedOut);
  // Three requests, but the sequence ran once.
  EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "stopStore"), 1);
  EXPECT_NE(recorder->all().find("signOut re-entered with onDeleteAccount during in-flight call; "
                                 "callback will not run."),
            std::string::npos);
  EXPECT_NE(recorder->all().find("signOut already in progress; awaiting existing call."),
            std::string::npos);
}

TEST_F(SignOutTest, AFailedCloudSignOutIsReportedAndKeepsTheUserAndTheirCache) {
  steps.cloudFails = true;
  auto call = finish(fromView());
  EXPECT_EQ(call->outcome, SignOut::Outcome::failed);
  // The sequence stops at the failed cloud sign-out, before anything cached is erased, yet still
  // ends with reinitialize so that the application stays usable.
  EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "clearStorage"), 0);
  EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "/welcome"), 0);
  EXPECT_EQ(steps.log.back(), "reinitialize");
  // Retryable: the next request runs in full.
  steps.cloudFails = false;
  steps.log.clear();
  EXPECT_EQ(finish(fromView())->outcome, SignOut::Outcome::signedOut);
  EXPECT_EQ(steps.log, kFull);
}

TEST_F(SignOutTest, AFailedStorageClearIsReportedWithoutTheWelcomePage) {
  steps.clearFails = true;
  auto call = finish(fromView());
  EXPECT_EQ(call->outcome, SignOut::Outcome::failed);
  EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "/welcome"), 0);
  EXPECT_EQ(steps.log.back(), "reinitialize");
}

TEST_F(SignOutTest, ADeletionErasesAndReleasesBeforeTheUserGoesAndTearsDownAfter) {
  auto request = fromView();
  request.deleteAccountData = [this]() -> QCoro::Task<void> {
    steps.log.push_back("erase data");
    co_return;
  };
  request.onDeleteAccount = [this]() -> QCoro::Task<void> {
    steps.log.push_back("delete user");
    // Deleting the account also ends the session, which is why "cloudSignOut" is absent from the
    // expected log.
    steps.signedIn = false;
    co_return;
  };
  auto call = finish(request);
  EXPECT_EQ(call->outcome, SignOut::Outcome::signedOut);
  // The data is erased and the notifications are released while the user still exists. "forgetUid"
  // and the local teardown wait until the deletion has succeeded, because a refusal must leave
  // them undone.
  EXPECT_EQ(steps.log,
            (std::vector<std::string>{"stopStore", "erase data", "notifications u1", "delete user",
                                      "forgetUid", "reminders", "regular window", "clearStorage",
                                      "homeWidgets", "resetRegistry", "usageEvents", "reinitialize",
                                      "/welcome"}));
}

TEST_F(SignOutTest, AFailedAccountDeletionReachesTheCallerWithTheApplicationWholeAgain) {
  // Whichever deletion step fails, nothing local was torn down before it.
  for (const bool dataFails : {false, true}) {
    steps.log.clear();
    auto request = fromView();
    request.deleteAccountData = [dataFails]() -> QCoro::Task<void> {
      if (dataFails) throw std::runtime_error("storage unreachable");
      co_return;
    };
    request.onDeleteAccount = []() -> QCoro::Task<void> {
      throw AuthRefusal("requires-recent-login");
      // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
      // the call itself instead of being delivered through the awaited task.
      co_return;
    };
    request.clearPreferences = true;
    steps.boxes->openBox("settings").put("locale_preference", "de");
    auto call = finish(request);
    ASSERT_TRUE(call->error);
    EXPECT_THROW(std::rethrow_exception(call->error), AuthRefusal);
    // A failed data deletion stops before the notifications are released, a refused user deletion
    // right after. Both logs then end with the two steps that bring the application back.
    const std::vector<std::string> expected =
        dataFails ? std::vector<std::string>{"stopStore", "resetRegistry", "reinitialize"}
                  : std::vector<std::string>{"stopStore", "notifications u1", "resetRegistry",
                                             "reinitialize"};
    EXPECT_EQ(steps.log, expected);
    // The request asked for the preferences to be cleared, but that belongs to the teardown, which
    // a failed deletion does not reach.
    EXPECT_TRUE(steps.boxes->openBox("settings").containsKey("locale_preference"));
    EXPECT_FALSE(signOut.running());
  }
  steps.log.clear();
  // The user is still signed in after both failures, so an ordinary sign-out goes through the
  // complete sequence.
  EXPECT_EQ(finish(fromView())->outcome, SignOut::Outcome::signedOut);
  EXPECT_EQ(steps.log, kFull);
}

}  // namespace
}  // namespace meridale
