#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <records/clock.h>

namespace meridale {

class AppNumberFormat;
class FirebaseAuth;
class TimerHandle;
class TimerSource;

// When the last verification mail went out, kept across creations of the page so that leaving
// and re-entering it does not send another one within the cooldown.
struct VerificationMailRecord {
  std::optional<TimePoint> lastSent;
  // Whose mail it was: another user (after a sign-out) gets a mail of their own at once.
  std::string uid;
  // The process's own record.
  static std::shared_ptr<VerificationMailRecord> shared();
};

// The verify-email page's work: sends the verification mail on entry (at most once per
// cooldown), reloads the user every 3 s until the address is verified, counts the 120 s resend
// cooldown down, and pauses polling while the application is not active.
class VerifyEmailController : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kCooldown{120};
  static constexpr std::chrono::seconds kPollInterval{3};

  // What the page shows in a snack bar.
  enum class Notice { invalidAuthState, sendFailed, sent };
  Q_ENUM(Notice)

  VerifyEmailController(
      FirebaseAuth& auth, std::shared_ptr<TimerSource> timers, const Clock& clock = Clock::system(),
      std::shared_ptr<VerificationMailRecord> record = VerificationMailRecord::shared(),
      QObject* parent = nullptr);
  ~VerifyEmailController() override;

  bool verified() const { return verified_; }
  bool cooldownRunning() const { return cooldown_ != nullptr; }
  // A resend is on its way (the button shows its spinner).
  bool resending() const { return resending_; }
  std::chrono::seconds remaining() const { return remaining_; }
  bool polling() const { return poll_ != nullptr; }

  // Entry: unless verified, start polling and send the mail (or, when one went out within the
  // cooldown, resume that cooldown without sending).
  QCoro::Task<void> start();
  // The resend button: nothing while the cooldown runs.
  QCoro::Task<void> resend();
  // One poll of the service.
  QCoro::Task<void> checkVerificationStatus();
  // The application became active (poll at once, then every 3 s) or not (polling stops).
  void setApplicationActive(bool active);

  // "m:ss" in the digits of `numbers` (ASCII without one).
  static QString formatDuration(std::chrono::seconds duration,
                                const AppNumberFormat* numbers = nullptr);

 signals:
  void changed();
  void notice(meridale::VerifyEmailController::Notice notice, const QString& email);

 private:
  QCoro::Task<bool> sendEmail();
  void startPolling();
  void startCooldown(std::chrono::seconds from);
  void stopCooldown();
  void tick();

  FirebaseAuth& auth_;
  std::shared_ptr<TimerSource> timers_;
  const Clock& clock_;
  std::shared_ptr<VerificationMailRecord> record_;
  bool verified_ = false;
  bool resending_ = false;
  std::chrono::seconds remaining_ = kCooldown;
  std::shared_ptr<TimerHandle> cooldown_;
  std::shared_ptr<TimerHandle> poll_;
};

}  // namespace meridale
