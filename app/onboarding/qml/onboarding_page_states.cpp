/*
 * Backs the first-run pages: each state object holds the flags its page binds to and does the
 * page's work through the services and the store of OnboardingContext. Results go back as signals;
 * navigation and snack bars pass through the base class, which drops them once the page is
 * disposed. The work is asynchronous, and the invokable wrappers start a coroutine without waiting
 * for it. Where a coroutine touches its members after a wait, a QPointer taken beforehand tells
 * whether the object still exists, and the busy flags keep a second run from starting meanwhile.
 */
#include "onboarding_page_states.h"

#include <QQuickItem>

#include <tazel_logger/tazel_logger.h>

#include <firebase/firebase_auth.h>

#include "onboarding/onboarding_flows.h"
#include "search/location_value.h"
#include "settings/settings_context.h"
#include "sky_shell_background_state.h"

namespace meridale {

namespace {

// Call it only inside a catch block: the error comes from std::current_exception(), which is null
// anywhere else.
void logError(std::string_view page, std::string_view message) {
  TazelLogger::errorEntry(page, message, {.error = LogError::of(std::current_exception())});
}

// Gives null for a variant that cannot become a LocationValue, so callers need only one test for
// "no usable place".
LocationModelPtr modelOf(const QVariant& value) {
  if (!value.canConvert<LocationValue>()) return nullptr;
  return value.value<LocationValue>().model();
}

}  // namespace

OnboardingContext* OnboardingContextForeign::create(QQmlEngine*, QJSEngine*) {
  OnboardingContext* context = OnboardingContext::instance();
  // QML takes ownership of what a singleton's create() returns and would delete it with the
  // engine; the context is reached through instance() from C++ as well and must outlive that.
  QQmlEngine::setObjectOwnership(context, QQmlEngine::CppOwnership);
  return context;
}

// ---- internet required ----

InternetRequiredState::InternetRequiredState(QObject* parent) : OnboardingPageState(parent) {
  connect(&context(), &OnboardingContext::serverConfigsChanged, this,
          &InternetRequiredState::onConfigsChanged);
}

bool InternetRequiredState::start() {
  context().logScreenView("InternetRequiredPage", "Internet Required");
  return context().hasServerConfigs();
}

void InternetRequiredState::splashElapsed() {
  if (!mounted() || showOfflineNotice_) return;
  showOfflineNotice_ = true;
  emit changed();
}

void InternetRequiredState::proceed() {
  // The change notification and a successful retry can both end here. The flag is set before go(),
  // so the second caller returns at once even if it arrives while the navigation is being handled.
  if (hasProceeded_ || !mounted()) return;
  hasProceeded_ = true;
  emit changed();
  go(QStringLiteral("/welcome"));
}

void InternetRequiredState::onConfigsChanged() {
  if (context().hasServerConfigs()) proceed();
}

void InternetRequiredState::retry() {
  runRetry();
}

QCoro::Task<void> InternetRequiredState::runRetry() {
  if (isRetrying_) co_return;
  isRetrying_ = true;
  emit changed();
  QPointer<InternetRequiredState> self(this);
  bool fetched = false;
  try {
    // A copy: the services may be replaced while the fetch runs.
    const auto fetch = context().services().fetchConfigsOnce;
    // Without a fetch service the retry ends like a failed one: the flag is dropped and the page
    // stays.
    if (fetch) fetched = co_await fetch();
  } catch (...) {
    logError("InternetRequiredPage", "The server configuration could not be fetched.");
  }
  // The order of the test matters: self is null when the object was destroyed during the wait, and
  // mounted() may be asked only of a living one.
  if (!self || !self->mounted()) co_return;
  isRetrying_ = false;
  emit changed();
  // If the fetch has already set off serverConfigsChanged, the page has moved on by now and this
  // call does nothing.
  if (fetched) proceed();
}

// ---- system tray ----

SystemTrayStepState::SystemTrayStepState(QObject* parent) : OnboardingPageState(parent) {}

QString SystemTrayStepState::message() const {
  if (!hasAnswered_) return context().text("onboardingSystemTrayPrompt");
  return context().text(inTrayMode_ ? "onboardingSystemTrayMoved" : "onboardingSystemTrayReturned");
}

bool SystemTrayStepState::start() {
  context().logScreenView("SystemTrayPage", "System Tray");
  const auto& read = context().services().trayMode;
  // Both flags take the same value: a window found in the tray counts as an answer already given,
  // any other leaves the prompt showing. Without a trayMode service both are false.
  inTrayMode_ = hasAnswered_ = read && read();
  emit changed();
  return inTrayMode_;
}

void SystemTrayStepState::switchSky(QQuickItem* page, bool alternate) {
  // A missing sky is only logged, so the window can still be moved when the page stands outside a
  // sky shell.
  SkyShellBackgroundState* sky = SkyShellBackgroundState::maybeOf(page);
  if (!sky) {
    TazelLogger::error<SystemTrayStepState>(
        "Could not set accessibility alt for system tray mode.",
        {.error = LogError::text(SkyShellBackgrounds::missingMessage(page).toStdString())});
    return;
  }
  sky->setAccessibilityAlt(alternate);
}

void SystemTrayStepState::setTrayMode(bool show, QQuickItem* page) {
  runSetTrayMode(show, page);
}

QCoro::Task<void> SystemTrayStepState::runSetTrayMode(bool show, QPointer<QQuickItem> page) {
  if (busy_) co_return;
  busy_ = true;
  emit changed();
  QPointer<SystemTrayStepState> self(this);
  try {
    if (auto store = context().store()) {
      store->logEvent(
          show ? "system_tray_enabled" : "system_tray_disabled",
          Json{{"from_system_tray_page", true}, {"setting_value", show ? "enabled" : "disabled"}});
    }
    // The sky switches before the window moves and stays when the move fails.
    switchSky(page, show);
    // Copied, as in runRetry(), so that the function outlives the wait.
    const auto toggle = context().services().toggleSystemTray;
    if (toggle) co_await toggle(show);
    if (!self || !self->mounted()) co_return;
    // Reached only when the toggle did not throw, so after a failure the earlier mode and message
    // stay.
    inTrayMode_ = show;
    hasAnswered_ = true;
  } catch (...) {
    logError("SystemTrayPage",
             show ? "Could not move the window to the tray." : "Could not move the window back.");
  }
  // Success and failure both come through here, which frees the buttons again after a failed move.
  if (!self || !self->mounted()) co_return;
  busy_ = false;
  emit changed();
}

void SystemTrayStepState::next() {
  auto store = context().store();
  // Home needs both the user and the account. When either is missing, the step is not marked as
  // answered and the user goes to set-up instead.
  if (store && store->hasUser() && store->hasAccount()) {
    if (const auto& mark = context().services().markTrayStepAnswered) mark();
    go(QStringLiteral("/home"));
    return;
  }
  TazelLogger::warning<SystemTrayStepState>("The user or the account is not set up yet.");
  go(QStringLiteral("/setup"));
}

// ---- migration ----

void MigrationState::migrate() {
  isLoading_ = true;
  emit changed();
  auto store = context().store();
  // A missing store counts as not onboarded.
  const QString route = QString::fromStdString(migrationRoute(!store || store->notOnboarded()));
  go(route);
  // A handler of navigate can run inside go() and dispose the page, so the state is asked again
  // before the flag is reset.
  if (!mounted()) return;
  isLoading_ = false;
  emit changed();
}

// ---- sign-in ----

SignInPageState::SignInPageState(QObject* parent) : OnboardingPageState(parent) {}

void SignInPageState::setConsent(bool value) {
  if (consent_ == value) return;
  consent_ = value;
  emit changed();
}

void SignInPageState::setSigningIn(bool value) {
  if (signingIn_ == value) return;
  signingIn_ = value;
  emit changed();
}

// Maps the kit's states to the page's flags. The three success states share one path and differ
// only in the link flag and in the name of the logged event.
void SignInPageState::report(int event, const QString& errorText, bool registering) {
  switch (static_cast<Event>(event)) {
    case Failed:
      setSigningIn(false);
      TazelLogger::debug<SignInPageState>("Sign-in failed: " + errorText.toStdString());
      // The form's error line says why; a failed registration also says what failed.
      if (registering)
        showSnack(context().catalogue().authRegisterAccountErrorWithReason(errorText));
      return;
    case SigningIn:
    case SigningUp:
      setSigningIn(true);
      return;
    case UserCreated:
    case SignedIn:
    case CredentialLinked: {
      // A further success report while the first is still being completed is dropped; otherwise
      // completeSignIn() would run twice at the same time.
      if (completing_) return;
      setSigningIn(false);
      const bool link = event == CredentialLinked;
      // Not awaited: next() runs up to its first suspension, with completing_ already set, and
      // then the event below is logged without waiting for the outcome.
      next(link);
      context().logEvent(event == UserCreated ? "account_registered"
                         : link               ? "account_linked"
                                              : "signed_in");
      return;
    }
    case Idle:
      setSigningIn(false);
      return;
  }
}

// Leaving for the password page also clears a sign-in still marked as running, so the page is not
// blocked on return.
bool SignInPageState::forgotPassword() {
  if (completing_) return false;
  setSigningIn(false);
  return true;
}

QCoro::Task<void> SignInPageState::next(bool isAnonymousLink) {
  QPointer<SignInPageState> self(this);
  completing_ = true;
  emit changed();
  auto store = context().store();
  // The preset error stands when there is no store, so the user gets a message rather than a page
  // that does nothing.
  SignInCompletion done{.errorKey = "authRegisterAccountError"};
  if (store) done = co_await completeSignIn(*store, isAnonymousLink, consent_);
  if (!self) co_return;
  // At most one outcome is acted on: an error hides a link or a route, and a link hides a route.
  if (done.errorKey) {
    showSnack(context().text(QString::fromStdString(*done.errorKey)));
  } else if (done.linked) {
    if (mounted()) emit linked();
  } else if (done.route) {
    // A returning user who answered the tray step on this desktop before goes straight home.
    const auto& answered = context().services().trayStepAnswered;
    if (*done.route == "/accessibility" && answered && answered()) done.route = "/home";
    go(QString::fromStdString(*done.route));
  }
  completing_ = false;
  emit changed();
}

// ---- set-up ----

SetupPageState::SetupPageState(QObject* parent) : OnboardingPageState(parent) {
  context().logScreenView("SetupPage", "Setup");
}

void SetupPageState::setLocation(const QVariant& value) {
  // A value without a model is ignored, so a place once chosen can be replaced but not cleared.
  if (!modelOf(value)) return;
  location_ = value;
  emit changed();
}

bool SetupPageState::hasLocation() const {
  return modelOf(location_) != nullptr;
}

void SetupPageState::setAutoDetect(bool value) {
  if (autoDetect_ == value) return;
  autoDetect_ = value;
  emit changed();
}

QString SetupPageState::initialName() const {
  auto store = context().store();
  if (!store) return {};
  // An entity that exists but has no name falls through to the account, and without either name
  // the field starts empty.
  if (auto user = store->user(); user && user->name()) return QString::fromStdString(*user->name());
  if (auto account = store->account(); account && account->name()) {
    return QString::fromStdString(*account->name());
  }
  return {};
}

void SetupPageState::save(const QString& name) {
  runSave(name);
}

QCoro::Task<void> SetupPageState::runSave(QString name) {
  // Tested before the location, so a second press during a save passes silently instead of raising
  // a snack bar.
  if (saving_) co_return;
  if (!hasLocation()) {
    showSnack(context().text("onboardingTimezoneRequired"));
    co_return;
  }
  saving_ = true;
  emit changed();
  QPointer<SetupPageState> self(this);
  // As in next() of the sign-in page, this error remains when there is no store to save to.
  SetupOutcome done{.errorKey = "onboardingSetupGenericError"};
  if (auto store = context().store()) {
    done = co_await saveSetup(*store, setupName(name), modelOf(location_), autoDetect_);
  }
  if (!self) co_return;
  // Error and route are handled independently here, unlike after sign-in: an outcome with both
  // shows its message first and then still navigates.
  if (done.errorKey) showSnack(context().text(QString::fromStdString(*done.errorKey)));
  if (done.route) go(QString::fromStdString(*done.route));
  saving_ = false;
  emit changed();
}

void SetupPageState::goBack(bool canPop) {
  runGoBack(canPop);
}

QCoro::Task<void> SetupPageState::runGoBack(bool canPop) {
  // Going back is refused during a save, which would otherwise run on against a user being signed
  // out.
  if (saving_) co_return;
  auto store = context().store();
  // A registered cloud user leaves by signing out, and the store's signOut() does the navigation
  // to "/welcome" itself. An anonymous user, or none, simply goes back. If the sign-out throws,
  // the page stays where it is.
  if (store && store->cloudUser() && !store->isAnonymous()) {
    try {
      co_await store->signOut(false);
    } catch (...) {
      logError("SetupPage", "The sign-out failed.");
    }
    co_return;
  }
  if (canPop) {
    if (mounted()) emit pop();
  } else {
    go(QStringLiteral("/welcome"));
  }
}

// ---- verify e-mail ----

VerifyEmailPageState::VerifyEmailPageState(QObject* parent) : OnboardingPageState(parent) {
  context().logScreenView("VerifyEmailPage", "Verify email");
  const auto& services = context().services();
  FirebaseAuth* auth = services.auth ? services.auth() : nullptr;
  // Without an authentication service there is no controller: the getters then answer false or
  // empty, resend() does nothing and start() shows the invalid-state message.
  if (!auth) return;
  // The controller keeps a reference to the service, which must therefore outlive this page state.
  controller_ = std::make_unique<VerifyEmailController>(*auth, services.timers);
  // Passing the signal on makes the bindings read again what the getters take from the controller,
  // the countdown text among it.
  connect(controller_.get(), &VerifyEmailController::changed, this, &VerifyEmailPageState::changed);
  connect(controller_.get(), &VerifyEmailController::notice, this, &VerifyEmailPageState::onNotice);
}

VerifyEmailPageState::~VerifyEmailPageState() = default;

QString VerifyEmailPageState::remainingText() const {
  if (!controller_) return {};
  // No number format is passed, so the text has ASCII digits, which the settings then convert for
  // display.
  const QString text = VerifyEmailController::formatDuration(controller_->remaining());
  return SettingsContext::instance()->digits(text);
}

QString VerifyEmailPageState::email() const {
  const auto& services = context().services();
  FirebaseAuth* auth = services.auth ? services.auth() : nullptr;
  // Read from the service on each call rather than stored, so it follows the current user and is
  // empty when there is none.
  if (!auth || !auth->currentUser() || !auth->currentUser()->email) return {};
  return QString::fromStdString(*auth->currentUser()->email);
}

void VerifyEmailPageState::start() {
  if (!controller_) {
    showSnack(context().text("authInvalidAuthStateForVerification"));
    return;
  }
  controller_->start();
}

void VerifyEmailPageState::resend() {
  if (controller_) controller_->resend();
}

void VerifyEmailPageState::setApplicationActive(bool active) {
  if (controller_) controller_->setApplicationActive(active);
}

void VerifyEmailPageState::onNotice(VerifyEmailController::Notice notice, const QString& email) {
  switch (notice) {
    case VerifyEmailController::Notice::invalidAuthState:
      showSnack(context().text("authInvalidAuthStateForVerification"));
      return;
    case VerifyEmailController::Notice::sendFailed:
      showSnack(context().text("authSendVerificationEmailError"));
      return;
    case VerifyEmailController::Notice::sent:
      showSnack(email.isEmpty() ? context().text("onboardingVerificationEmailSentNoAddress")
                                : context().catalogue().authVerificationEmailSent(email));
      return;
  }
}

void VerifyEmailPageState::signOut() {
  runSignOut();
}

QCoro::Task<void> VerifyEmailPageState::runSignOut() {
  if (signingOut_) co_return;
  signingOut_ = true;
  emit changed();
  QPointer<VerifyEmailPageState> self(this);
  try {
    if (auto store = context().store()) co_await store->signOut(true);
  } catch (...) {
    logError("VerifyEmailPage", "The sign-out failed.");
  }
  // The sign-out navigates away and can destroy this object before the coroutine resumes. If it is
  // still there, the flag is cleared after a failure too, so the user can try again.
  if (!self) co_return;
  signingOut_ = false;
  emit changed();
}

}  // namespace meridale
