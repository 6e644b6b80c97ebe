#include "tazel_forgot_password_state.h"

#include <QPointer>

#include <firebase/firebase_auth.h>
#include <tazel_logger/tazel_logger.h>

#include "sign_in_kit.h"

namespace meridale {

TazelForgotPasswordState::TazelForgotPasswordState(QObject* parent) : QObject(parent) {}

void TazelForgotPasswordState::submit(const QString& email) {
  if (loading_ || sent_) return;
  run(email);
}

QCoro::Task<void> TazelForgotPasswordState::run(QString email) {
  QPointer<TazelForgotPasswordState> self(this);
  errorText_.clear();
  errorOffersDetails_ = false;
  errorDetails_.clear();
  loading_ = true;
  emit changed();
  // A UI handler: any failure, of the service or not, is logged and shown, never thrown on.
  std::exception_ptr failure;
  try {
    FirebaseAuth* auth = SignInKit::auth();
    if (auth == nullptr) throw std::runtime_error("No authentication client");
    co_await auth->sendPasswordResetEmail(email.toStdString());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    TazelLogger::error<TazelForgotPasswordState>("Failed to send password reset email",
                                                 {.error = LogError::of(failure)});
    const QVariantMap line = SignInKit::errorLine(failure);
    errorText_ = line.value("text").toString();
    errorOffersDetails_ = line.value("offersDetails").toBool();
    errorDetails_ = line.value("details").toString();
  } else {
    sent_ = true;
  }
  loading_ = false;
  emit changed();
  emit submitted();
}

}  // namespace meridale
