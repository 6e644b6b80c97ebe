/*
 * Runs one e-mail form's flow as a coroutine and publishes its states to QML. submit() starts
 * run(), which clears the old error, publishes a busy state, waits for the service and publishes
 * the outcome. The state and the error fields share one change signal, so they are set before
 * publish() sends it.
 */
#include "tazel_email_form_state.h"

#include <firebase/firebase_auth.h>
#include <services_system/auth_state_trace.h>
#include <tazel_logger/tazel_logger.h>

#include "sign_in_kit.h"
#include "signin/email_flow.h"

namespace meridale {
namespace {

AuthStateKind traceKind(int state) {
  switch (static_cast<AuthFlowState>(state)) {
    case AuthFlowState::idle:
      return AuthStateKind::awaitingEmailAndPassword;
    case AuthFlowState::signingIn:
      return AuthStateKind::signingIn;
    case AuthFlowState::signingUp:
      return AuthStateKind::signingUp;
    case AuthFlowState::signedIn:
      return AuthStateKind::signedIn;
    case AuthFlowState::userCreated:
      return AuthStateKind::userCreated;
    case AuthFlowState::credentialLinked:
      return AuthStateKind::credentialLinked;
    case AuthFlowState::failed:
      return AuthStateKind::authFailed;
  }
  // Reached by a number outside AuthFlowState, since the cast accepts any int.
  return AuthStateKind::other;
}

}  // namespace

TazelEmailFormState::TazelEmailFormState(QObject* parent) : QObject(parent) {}

void TazelEmailFormState::setAction(int action) {
  if (action_ == action) return;
  action_ = action;
  emit actionChanged();
}

void TazelEmailFormState::setLinking(bool linking) {
  if (linking_ == linking) return;
  linking_ = linking;
  emit linkingChanged();
}

bool TazelEmailFormState::loading() const {
  const auto state = static_cast<AuthFlowState>(state_);
  return state == AuthFlowState::signingIn || state == AuthFlowState::signingUp;
}

void TazelEmailFormState::publish(int state) {
  // Stored before the signals, so handlers that read flowState or loading see the new state.
  state_ = state;
  logFirebaseAuthState(
      {.kind = traceKind(state),
       .exceptionText = state == int(AuthFlowState::failed) ? errorDetails_.toStdString() : ""});
  emit flowStateChanged();
  emit stateReported(state, errorText_);
}

void TazelEmailFormState::submit(const QString& email, const QString& password) {
  if (loading()) return;
  // The password goes on untrimmed, because blanks may belong to it.
  run(email.trimmed(), password);
}

// The strings are taken by value so that the coroutine keeps its own copies across the wait.
QCoro::Task<void> TazelEmailFormState::run(QString email, QString password) {
  QPointer<TazelEmailFormState> self(this);
  errorText_.clear();
  errorOffersDetails_ = false;
  errorDetails_.clear();
  publish(int(busyStateFor(static_cast<AuthAction>(action_))));
  // A UI handler: nothing escapes; every failure is logged and shown in the error line.
  std::exception_ptr failure;
  // Stays failed unless the flow returns, so an exception needs no state of its own.
  AuthFlowState ended = AuthFlowState::failed;
  try {
    FirebaseAuth* auth = SignInKit::auth(this);
    // Thrown inside the try, so a missing client is logged and shown like a refusal by the
    // service.
    if (auth == nullptr) throw std::runtime_error("No authentication client");
    // Action and linking are passed by value, so changing them during the wait does not alter this
    // run.
    ended = co_await runEmailFlow(*auth, static_cast<AuthAction>(action_), linking_,
                                  email.toStdString(), password.toStdString());
  } catch (...) {
    // Kept for later, so that the check on self comes before any member is touched.
    failure = std::current_exception();
  }
  // The form may have been destroyed during the wait; then there is nobody left to tell.
  if (!self) co_return;
  if (failure) {
    TazelLogger::error<TazelEmailFormState>("E-mail sign-in failed",
                                            {.error = LogError::of(failure), .method = "submit"});
    const QVariantMap line = SignInKit::errorLine(failure);
    errorText_ = line.value("text").toString();
    errorOffersDetails_ = line.value("offersDetails").toBool();
    errorDetails_ = line.value("details").toString();
  }
  publish(int(ended));
}

}  // namespace meridale
