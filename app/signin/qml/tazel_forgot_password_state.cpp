/*
 * Sends the password reset mail for one address and keeps what the view shows about it. submit()
 * stores the address and starts run(), which awaits load() and then emits submitted(). The
 * notifier set up in the constructor rebuilds errorLine_ before it emits changed(), so readers of
 * that signal find the new error text.
 */
#include "tazel_forgot_password_state.h"

#include <QPointer>

#include <firebase/firebase_auth.h>
#include <tazel_logger/tazel_logger.h>

#include "sign_in_kit.h"

namespace meridale {

TazelForgotPasswordState::TazelForgotPasswordState(QObject* parent) : QObject(parent) {
  initState();
  watch_ = operationNotifier().addNotifier([this] {
    const auto* error = operation().as<ErrorOperation<bool>>();
    errorLine_ = error ? SignInKit::errorLine(error->exception) : QVariantMap();
    emit changed();
  });
}

TazelForgotPasswordState::~TazelForgotPasswordState() {
  dispose();
}

void TazelForgotPasswordState::submit(const QString& email) {
  // A sent mail blocks further requests too; after a failure the same call goes through again.
  if (isLoading() || sent()) return;
  email_ = email;
  run();
}

QCoro::Task<void> TazelForgotPasswordState::run() {
  // The object can be destroyed during the wait, so the signal goes through a guarded pointer.
  QPointer<TazelForgotPasswordState> self(this);
  co_await load(false);
  if (self) emit self->submitted();
}

// A UI handler: any failure, of the service or not, is logged and shown, never thrown on.
QCoro::Task<bool> TazelForgotPasswordState::fetch() {
  try {
    FirebaseAuth* auth = SignInKit::auth(this);
    if (auth == nullptr) throw std::runtime_error("No authentication client");
    co_await auth->sendPasswordResetEmail(email_.toStdString());
  } catch (...) {
    TazelLogger::error<TazelForgotPasswordState>("Failed to send password reset email",
                                                 {.error = LogError::of(std::current_exception())});
    throw;
  }
  co_return true;
}

}  // namespace meridale
