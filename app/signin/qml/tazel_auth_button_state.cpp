/*
 * Connects one provider button to the Google provider: a press starts the sign-in, and progress
 * comes back through a private listener that sets the loading flag and reports flow states to the
 * page. The button owns the listener and the provider holds it weakly. Because the provider keeps
 * just the last listener set, the button registers again before each sign-in it starts.
 */
#include "tazel_auth_button_state.h"

#include <QPointer>

#include <tazel_logger/tazel_logger.h>

#include "sign_in_kit.h"
#include "signin/email_flow.h"
#include "signin/tazel_google_provider.h"

namespace meridale {

class TazelAuthButtonState::Listener final : public AuthProviderListener {
 public:
  explicit Listener(TazelAuthButtonState* button) : button_(button) {}

  void onBeforeSignIn() override { loading(true); }
  void onCredentialReceived(const AuthCredential&) override { loading(true); }
  void onCredentialLinked(const AuthCredential&) override {
    ended(AuthFlowState::credentialLinked, {});
  }
  void onSignedIn(const UserCredential&) override { ended(AuthFlowState::signedIn, {}); }
  void onCanceled() override { ended(AuthFlowState::idle, {}); }
  void onError(const std::exception_ptr& error) override {
    ended(AuthFlowState::failed, SignInKit::errorLine(error).value("text").toString());
  }

 private:
  // Changes apply only while the button is still there.
  void loading(bool on) {
    // The QPointer turns null when the button is destroyed, so a late callback does nothing.
    if (button_) button_->setLoading(on);
  }
  void ended(AuthFlowState state, const QString& errorText) {
    if (!button_) return;
    // Cleared before the report, so a page handler already finds the button at rest.
    button_->setLoading(false);
    emit button_->stateReported(int(state), errorText);
  }
  QPointer<TazelAuthButtonState> button_;
};

TazelAuthButtonState::TazelAuthButtonState(QObject* parent)
    : QObject(parent), listener_(std::make_shared<Listener>(this)) {}

// Releasing listener_ lets the provider's weak reference expire, so nothing has to be
// unregistered.
TazelAuthButtonState::~TazelAuthButtonState() = default;

void TazelAuthButtonState::setProviderId(const QString& id) {
  if (providerId_ == id) return;
  // Stored first because provider() decides by this id.
  providerId_ = id;
  if (TazelGoogleProvider* google = provider()) google->setListener(listener_);
  emit providerIdChanged();
}

void TazelAuthButtonState::setAction(int action) {
  if (action_ == action) return;
  action_ = action;
  emit actionChanged();
}

void TazelAuthButtonState::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

void TazelAuthButtonState::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit loadingChanged();
}

// The pointer is not owned and must outlive its use here; null returns the button to the
// start-up's provider.
void TazelAuthButtonState::setProvider(TazelGoogleProvider* provider) {
  provider_ = provider;
  if (provider_) provider_->setListener(listener_);
}

TazelGoogleProvider* TazelAuthButtonState::provider() const {
  // The id is tested before provider_, so "apple.com" gives null even when a provider was set.
  if (providerId_ != QLatin1String(TazelGoogleProvider::kProviderId)) return nullptr;
  return provider_ ? provider_ : SignInKit::googleProvider(this);
}

void TazelAuthButtonState::press() {
  if (busy_) return;
  TazelGoogleProvider* google = provider();
  // Also reached for "google.com" when the start-up made no provider.
  if (google == nullptr) {
    // Only Google has a desktop flow; another provider here is a configuration fault.
    TazelLogger::error<TazelAuthButtonState>(
        "No sign-in flow for this provider",
        {.data = Json{{"provider", providerId_.toStdString()}}});
    emit stateReported(
        int(AuthFlowState::failed),
        SignInKit::errorLine(std::make_exception_ptr(std::runtime_error("No sign-in flow for " +
                                                                        providerId_.toStdString())))
            .value("text")
            .toString());
    return;
  }
  // Registered before signIn, whose first callback turns loading on; another button may have taken
  // the listener's place since.
  google->setListener(listener_);
  google->signIn(static_cast<AuthAction>(action_));
}

}  // namespace meridale
