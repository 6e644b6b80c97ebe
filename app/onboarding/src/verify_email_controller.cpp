/*
 * Runs the wait for a confirmed e-mail address: it sends the mail, counts down before another may
 * be requested, and polls the auth service until the verified flag shows. start() begins polling,
 * then either resumes the countdown of an earlier mail or sends one through sendEmail(), which
 * resend() uses too. The time and uid of the last mail sit in a shared record that can outlive the
 * controller. Timer callbacks hold a QPointer, so one that fires after destruction does nothing.
 */
#include "onboarding/verify_email_controller.h"

#include <firebase/auth_exception.h>
#include <firebase/firebase_auth.h>
#include <services/timer_source.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/app_number_format.h>

namespace meridale {

std::shared_ptr<VerificationMailRecord> VerificationMailRecord::shared() {
  static const auto record = std::make_shared<VerificationMailRecord>();
  return record;
}

VerifyEmailController::VerifyEmailController(FirebaseAuth& auth,
                                             std::shared_ptr<TimerSource> timers,
                                             const Clock& clock,
                                             std::shared_ptr<VerificationMailRecord> record,
                                             QObject* parent)
    : QObject(parent),
      auth_(auth),
      timers_(std::move(timers)),
      clock_(clock),
      record_(std::move(record)),
      verified_(auth.currentUser() && auth.currentUser()->emailVerified) {}

VerifyEmailController::~VerifyEmailController() {
  if (cooldown_) cooldown_->cancel();
  if (poll_) poll_->cancel();
}

// Minutes are not folded into hours and negative input is clamped: 75 s gives 1:15, 5 s gives
// 0:05, 3600 s gives 60:00 and -3 s gives 0:00. With numbers null the text keeps its plain digits.
QString VerifyEmailController::formatDuration(std::chrono::seconds duration,
                                              const AppNumberFormat* numbers) {
  const auto total = std::max<long long>(0, duration.count());
  const QString text =
      QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
  return numbers ? numbers->digits(text) : text;
}

QCoro::Task<void> VerifyEmailController::start() {
  if (verified_) co_return;
  startPolling();
  const auto& user = auth_.currentUser();
  // The uid has to match, or a mail sent for one account would hold back the first mail of the
  // next.
  if (record_->lastSent && user && record_->uid == user->uid) {
    // The cast drops fractions: 20.9 s counts as 20, so the resumed countdown errs on the long
    // side.
    const auto since =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - *record_->lastSent);
    if (since < kCooldown) {
      // A mail went out moments ago (the page was left and entered again): no second one.
      startCooldown(kCooldown - since);
      co_return;
    }
  }
  QPointer<VerifyEmailController> self(this);
  const bool sent = co_await sendEmail();
  if (!self) co_return;
  if (sent) startCooldown(kCooldown);
}

// True only when the mail request ended without an exception, and callers start the countdown on
// true alone. A user already flagged as verified gets a status check instead of a mail.
QCoro::Task<bool> VerifyEmailController::sendEmail() {
  QPointer<VerifyEmailController> self(this);
  const auto& user = auth_.currentUser();
  if (!user) {
    TazelLogger::debug<VerifyEmailController>("Invalid auth state for sending verification email.");
    emit notice(Notice::invalidAuthState, {});
    co_return false;
  }
  if (user->emailVerified) {
    co_await checkVerificationStatus();
    co_return false;
  }
  // Copied before the wait, so the record names the user the mail was requested for even if the
  // session changes meanwhile.
  const std::string uid = user->uid;
  try {
    TazelLogger::debug<VerifyEmailController>("Sending verification email");
    co_await auth_.sendEmailVerification();
  } catch (...) {
    TazelLogger::error<VerifyEmailController>("Error sending verification email",
                                              {.error = LogError::of(std::current_exception())});
    if (self) emit notice(Notice::sendFailed, {});
    co_return false;
  }
  record_->lastSent = clock_.now();
  record_->uid = uid;
  co_return true;
}

QCoro::Task<void> VerifyEmailController::resend() {
  if (resending_ || cooldownRunning() || verified_) co_return;
  QPointer<VerifyEmailController> self(this);
  // Set before the await so that a second press during the send is dropped. A failed send starts
  // no countdown.
  resending_ = true;
  emit changed();
  const bool sent = co_await sendEmail();
  if (!self) co_return;
  resending_ = false;
  if (sent) {
    const auto& user = auth_.currentUser();
    emit notice(Notice::sent, user && user->email ? QString::fromStdString(*user->email) : "");
    startCooldown(kCooldown);
  }
  emit changed();
}

QCoro::Task<void> VerifyEmailController::checkVerificationStatus() {
  TazelLogger::debug<VerifyEmailController>("Polling verification status");
  if (!auth_.currentUser() || verified_) co_return;
  QPointer<VerifyEmailController> self(this);
  try {
    // Reloading is enough to see the flag; the token is refreshed only once it shows, so that
    // its claims carry the verified address.
    co_await auth_.reload();
    if (!self) co_return;
    if (!auth_.currentUser() || !auth_.currentUser()->emailVerified) co_return;
    co_await auth_.getIdToken(true);
  } catch (const AuthException& error) {
    if (error.code() == "network-request-failed" || error.code() == "too-many-requests") {
      TazelLogger::debug<VerifyEmailController>("Verification poll: " + error.code() +
                                                ", will retry");
    } else {
      TazelLogger::error<VerifyEmailController>(
          "Verification poll auth error (" + error.code() + ")",
          {.error = LogError::of(std::current_exception())});
    }
    // Only this check ends here; the poll timer stays armed, so a later tick tries again.
    co_return;
  } catch (...) {
    TazelLogger::error<VerifyEmailController>("Verification poll failed",
                                              {.error = LogError::of(std::current_exception())});
    co_return;
  }
  // Checks can overlap, since a tick does not wait for the previous one; testing verified_ again
  // lets only the first to finish announce the change.
  if (!self || verified_) co_return;
  TazelLogger::debug<VerifyEmailController>("Email verified detected through polling");
  verified_ = true;
  stopCooldown();
  if (poll_) poll_->cancel();
  poll_.reset();
  emit changed();
}

void VerifyEmailController::startPolling() {
  if (poll_) poll_->cancel();
  QPointer<VerifyEmailController> self(this);
  poll_ = timers_->start(kPollInterval, [self] {
    if (!self || !self->poll_) return;
    // Armed before the check, because a check that finds the flag cancels poll_; in the reverse
    // order a check finishing at once would be followed by a fresh timer.
    self->startPolling();  // the next tick
    self->checkVerificationStatus();
  });
}

// Pausing drops the poll but leaves a running countdown alone. On return a check runs at once
// instead of after kPollInterval.
void VerifyEmailController::setApplicationActive(bool active) {
  if (verified_) return;
  if (active) {
    startPolling();
    checkVerificationStatus();
  } else {
    if (poll_) poll_->cancel();
    poll_.reset();
  }
  emit changed();
}

void VerifyEmailController::startCooldown(std::chrono::seconds from) {
  stopCooldown();
  remaining_ = from;
  QPointer<VerifyEmailController> self(this);
  cooldown_ = timers_->start(std::chrono::seconds(1), [self] {
    if (self) self->tick();
  });
  emit changed();
}

// From 2 s, the first tick shows 1, the second 0, and the third drops cooldown_, so the timer
// outlasts the count by one second.
void VerifyEmailController::tick() {
  if (remaining_.count() > 0) {
    remaining_ -= std::chrono::seconds(1);
    QPointer<VerifyEmailController> self(this);
    cooldown_ = timers_->start(std::chrono::seconds(1), [self] {
      if (self) self->tick();
    });
  } else {
    // "0:00" has shown for a second.
    cooldown_.reset();
  }
  emit changed();
}

void VerifyEmailController::stopCooldown() {
  if (cooldown_) cooldown_->cancel();
  cooldown_.reset();
}

}  // namespace meridale
