/*
 * Runs the controller of the verify-email page against an auth emulator, with real accounts and
 * mail codes but with a fake clock and fake timers. Mails are counted in the emulator's list of
 * codes, not taken from the controller's word. The fixture owns the mail record and hands it to
 * each controller it makes, which is how a cooldown outlives the page that began it.
 */
#include <gtest/gtest.h>
#include <QTest>

#include <memory>
#include <string>

#include <firebase/firebase_auth.h>
#include <firebase/session_store.h>
#include <firebase_testing/auth_environment.h>
#include <l10n/app_locale.h>
#include <records_testing/fake_clock.h>
#include <services/timer_source.h>
#include <test_support/run_task.h>
#include <utils/app_number_format.h>

#include "onboarding/verify_email_controller.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// Set while the program starts, so the environment is registered before gtest begins to run tests.
testing::AuthEmulatorEnvironment* const local = testing::addAuthEmulatorEnvironment();

TEST(VerifyEmailFormatTest, CountdownIsMinutesAndPaddedSecondsInTheLocalesDigits) {
  const struct {
    std::chrono::seconds duration;
    const char* text;
  } cases[] = {{120s, "2:00"}, {119s, "1:59"}, {59s, "0:59"}, {0s, "0:00"}, {605s, "10:05"}};
  // Minutes are not padded and seconds are: 605 s is 10 minutes and 5 seconds, shown as "10:05".
  for (const auto& c : cases) EXPECT_EQ(VerifyEmailController::formatDuration(c.duration), c.text);
  // Arabic with native digits on (no settings box: on).
  const AppNumberFormat arabic = AppNumberFormat::forLocale(AppLocale("ar"), nullptr);
  // U+0662 is the Arabic-Indic digit two and U+0660 is zero; the colon stays the same.
  EXPECT_EQ(VerifyEmailController::formatDuration(120s, &arabic),
            QString::fromUtf8("\u0662:\u0660\u0660"));
}

class VerifyEmailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    local->emulator.resetAccounts();
    auth = std::make_unique<FirebaseAuth>(testing::emulatorOptions(&local->emulator),
                                          std::make_shared<MemorySessionStore>());
    // The emulator keeps its mail codes across tests: each test has its own address.
    static int serial = 0;
    email = "eve" + std::to_string(++serial) + "@example.com";
    // Creating an account also signs it in, so each test begins with a signed-in user whose
    // address is not verified yet.
    runTask(auth->createUserWithEmailAndPassword(email, "secret1"));
  }
  // Stands for entering the page again: the controller is new, while the session, timers, clock
  // and mail record carry on.
  std::unique_ptr<VerifyEmailController> page() {
    return std::make_unique<VerifyEmailController>(*auth, timers, clock, record);
  }
  int mailsSent() {
    int count = 0;
    // Counts only codes for the present value of `email`; a test that changes it counts from then
    // on for the new address.
    for (const auto& code : local->emulator.oobCodes())
      if (code.requestType == "VERIFY_EMAIL" && code.email == email) ++count;
    return count;
  }
  // Moves the fake time on second by second, letting the network answer in between.
  void pass(std::chrono::seconds span) {
    for (auto s = 0s; s < span; s += 1s) {
      // The clock moves before the timers, so a tick that fires already reads the new second.
      clock.advance(1s);
      timers->advance(1s);
      QCoreApplication::processEvents();
    }
  }

  std::unique_ptr<FirebaseAuth> auth;
  std::string email;
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
  FakeClock clock = FakeClock::atMillis(1'800'000'000'000);
  std::shared_ptr<VerificationMailRecord> record = std::make_shared<VerificationMailRecord>();
};

TEST_F(VerifyEmailTest, OneMailPerCooldownAcrossPageCreationsAndResendOnlyAfterIt) {
  auto first = page();
  runTask(first->start());
  EXPECT_EQ(mailsSent(), 1);
  EXPECT_TRUE(first->cooldownRunning());
  EXPECT_EQ(first->remaining(), 120s);
  pass(30s);
  EXPECT_EQ(first->remaining(), 90s);
  first.reset();

  // Entered again 30 s later: no second mail, the same cooldown goes on.
  auto second = page();
  runTask(second->start());
  EXPECT_EQ(mailsSent(), 1);
  EXPECT_EQ(second->remaining(), 90s);
  runTask(second->resend());  // during the cooldown: nothing
  EXPECT_EQ(mailsSent(), 1);

  pass(90s);
  EXPECT_TRUE(second->cooldownRunning());  // "0:00" shows for one second
  // 30 s on the first page and 90 s on this one use up the 120 s, but the cooldown ends only with
  // the tick after zero.
  EXPECT_EQ(second->remaining(), 0s);
  pass(1s);
  EXPECT_FALSE(second->cooldownRunning());
  // The button's spinner shows while the mail is on its way, and goes with its answer.
  std::vector<bool> resending;
  QObject::connect(second.get(), &VerifyEmailController::changed,
                   [&] { resending.push_back(second->resending()); });
  runTask(second->resend());
  EXPECT_EQ(mailsSent(), 2);
  // Must hold before front() is read, which is undefined on an empty vector.
  ASSERT_FALSE(resending.empty());
  EXPECT_TRUE(resending.front());
  EXPECT_FALSE(second->resending());
  EXPECT_EQ(second->remaining(), 120s);
}

TEST_F(VerifyEmailTest, AnotherUserWithinTheCooldownGetsAMailOfTheirOwn) {
  // The temporary controller lives until the end of the full statement, so it is still there while
  // its start runs.
  runTask(page()->start());
  EXPECT_EQ(mailsSent(), 1);
  pass(10s);

  // Signed out and registered again with another address 10 s later.
  runTask(auth->signOut());
  const std::string first = email;
  email = "other-" + first;
  runTask(auth->createUserWithEmailAndPassword(email, "secret1"));
  auto other = page();
  runTask(other->start());
  EXPECT_EQ(mailsSent(), 1);
  // A full cooldown and not the 110 s left of the first user's: the record must tell users apart.
  EXPECT_EQ(other->remaining(), 120s);
}

TEST_F(VerifyEmailTest, PollingSeesTheVerifiedAddressAndPausesWhileInactive) {
  auto controller = page();
  runTask(controller->start());
  EXPECT_TRUE(controller->polling());
  controller->setApplicationActive(false);
  EXPECT_FALSE(controller->polling());
  controller->setApplicationActive(true);
  EXPECT_TRUE(controller->polling());

  const auto code = local->emulator.latestOobCode(email, "VERIFY_EMAIL");
  ASSERT_TRUE(code);
  // Does what following the link in the mail would do. The controller is not told and has to find
  // out by polling.
  local->emulator.applyOobCode(code->oobCode);
  pass(3s);
  // Fake time only makes the poll due; its answer comes over a real connection, so this waits in
  // real time, up to 20 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->verified(); }, 20000));
  EXPECT_FALSE(controller->polling());
  EXPECT_FALSE(controller->cooldownRunning());
  EXPECT_TRUE(auth->currentUser()->emailVerified);

  // A page made for a verified user sends nothing and does not poll.
  const int sentBefore = mailsSent();
  auto again = page();
  runTask(again->start());
  EXPECT_TRUE(again->verified());
  EXPECT_FALSE(again->polling());
  EXPECT_EQ(mailsSent(), sentBefore);
}

TEST_F(VerifyEmailTest, WithoutAUserNothingIsSentAndThePageSaysSo) {
  runTask(auth->signOut());
  auto controller = page();
  std::vector<VerifyEmailController::Notice> notices;
  QObject::connect(controller.get(), &VerifyEmailController::notice,
                   [&](VerifyEmailController::Notice n, const QString&) { notices.push_back(n); });
  runTask(controller->start());
  // Comparing the whole list also shows that the notice comes exactly once.
  EXPECT_EQ(notices, std::vector{VerifyEmailController::Notice::invalidAuthState});
  EXPECT_FALSE(controller->cooldownRunning());
  EXPECT_EQ(mailsSent(), 0);
}

}  // namespace
}  // namespace meridale
