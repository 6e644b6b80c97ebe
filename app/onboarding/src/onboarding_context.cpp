/*
 * Gives the onboarding pages their localised texts, tells them whether server configs are there
 * and passes their statistics to the store. The texts are built into one map at construction and
 * again whenever SettingsContext reports a change of texts. The services arrive separately through
 * setServices; until then there is no store, hasServerConfigs is false and statistics are dropped.
 * Exceptions raised while a statistic is handed over are logged here and do not reach the page.
 */
#include "onboarding/onboarding_context.h"

#include <services/text_bounds.h>
#include <tazel_logger/tazel_logger.h>

#include "l10n/app_localizations.h"
#include "settings/settings_context.h"

namespace meridale {

namespace {

// Call it only from within a catch block: std::current_exception() is null elsewhere, and the
// entry would lose its cause.
void logFailure(std::string_view message) {
  TazelLogger::error<OnboardingContext>(message, {.error = LogError::of(std::current_exception())});
}

}  // namespace

OnboardingContext* OnboardingContext::instance() {
  // QPointer turns null when the object is destroyed, so a later call builds a new context instead
  // of returning a dangling pointer. That new one starts without services and needs setServices
  // again.
  static QPointer<OnboardingContext> context;
  if (!context) context = new OnboardingContext();
  return context.data();
}

OnboardingContext::OnboardingContext(QObject* parent) : QObject(parent) {
  // The texts follow the language the settings hold.
  connect(SettingsContext::instance(), &SettingsContext::textsChanged, this,
          &OnboardingContext::reloadTexts);
  // The signal only tells of later changes, so the first fill has to be done here.
  reloadTexts();
}

void OnboardingContext::setServices(Services services) {
  services_ = std::move(services);
  // Emitted after the move, so that a listener asking hasServerConfigs() is already answered by
  // the new services.
  emit serverConfigsChanged();
}

std::shared_ptr<OnboardingStore> OnboardingContext::store() const {
  // Null both when no callable is set and when the callable itself has no store to give, so
  // callers test the result every time.
  return services_.store ? services_.store() : nullptr;
}

bool OnboardingContext::hasServerConfigs() const {
  return services_.hasServerConfigs && services_.hasServerConfigs();
}

const AppLocalizations& OnboardingContext::catalogue() const {
  // Fetched for each use rather than kept, so the texts come from the catalogue the settings hold
  // at that moment.
  return SettingsContext::instance()->catalogue();
}

void OnboardingContext::reloadTexts() {
  const AppLocalizations& t = catalogue();
  // This name is also put into the three system tray sentences at the end of the map, so they use
  // the same wording as the "onboardingTaskbarMode" entry.
  const QString mode = t.onboardingTaskbarMode();
  // The keys are a contract: the errorKey values returned by completeSignIn and saveSetup, such as
  // "onboardingTimezoneRequired", are looked up under the same names, so a key renamed here must
  // be renamed there too. "nameLimit" is the one number among the texts; it and "nameLimitReached"
  // both come from text_bounds::kName, so the limit and the message about it cannot disagree. The
  // map is replaced as a whole, which leaves no mix of two languages.
  texts_ = QVariantMap{
      {"servicesUiDismiss", t.servicesUiDismiss()},
      {"authAccountLinkedMessage", t.authAccountLinkedMessage()},
      {"authInitializeAppError", t.authInitializeAppError()},
      {"authInvalidAuthStateForVerification", t.authInvalidAuthStateForVerification()},
      {"authLinkAccountServerError", t.authLinkAccountServerError()},
      {"authPromotionalMediaConsent", t.authPromotionalMediaConsent()},
      {"authRegisterAccountError", t.authRegisterAccountError()},
      {"authSendVerificationEmailError", t.authSendVerificationEmailError()},
      {"authSignInSystemTitle", t.authSignInSystemTitle()},
      {"authVerifyAccountServerError", t.authVerifyAccountServerError()},
      {"onboardingWelcomeTo", t.onboardingWelcomeTo()},
      {"onboardingWelcomeLabel", t.onboardingWelcomeLabel()},
      {"onboardingWelcomeTagline", t.onboardingWelcomeTagline()},
      {"onboardingGetStarted", t.onboardingGetStarted()},
      {"onboardingAlreadyHaveAccount", t.onboardingAlreadyHaveAccount()},
      {"onboardingSignIn", t.onboardingSignIn()},
      {"onboardingAccountLinkedTitle", t.onboardingAccountLinkedTitle()},
      {"onboardingGoBackActionTitleCase", t.onboardingGoBackActionTitleCase()},
      {"onboardingNextAction", t.onboardingNextAction()},
      {"onboardingInternetNeeded", t.onboardingInternetNeeded()},
      {"onboardingInternetDescription", t.onboardingInternetDescription()},
      {"onboardingInternetConnecting", t.onboardingInternetConnecting()},
      {"onboardingTryAgain", t.onboardingTryAgain()},
      {"onboardingSetupTitle", t.onboardingSetupTitle()},
      {"onboardingNameOptional", t.onboardingNameOptional()},
      {"nameLimit", text_bounds::kName},
      {"nameLimitReached", t.commonTextLimitReached(QString::number(text_bounds::kName))},
      {"onboardingNameDescription", t.onboardingNameDescription()},
      {"onboardingLocationDescription", t.onboardingLocationDescription()},
      {"onboardingTimezoneRequired", t.onboardingTimezoneRequired()},
      {"onboardingSetupAccountError", t.onboardingSetupAccountError()},
      {"onboardingSetupGenericError", t.onboardingSetupGenericError()},
      {"onboardingSetupInitError", t.onboardingSetupInitError()},
      {"onboardingServerAccountError", t.onboardingServerAccountError()},
      {"onboardingAnonymousSignInError", t.onboardingAnonymousSignInError()},
      {"onboardingSessionInvalid", t.onboardingSessionInvalid()},
      {"onboardingSignInUnreachable", t.onboardingSignInUnreachable()},
      {"onboardingSignOut", t.onboardingSignOut()},
      {"onboardingVerifyEmailTitle", t.onboardingVerifyEmailTitle()},
      {"onboardingVerifyResendHint", t.onboardingVerifyResendHint()},
      {"onboardingVerifyAlmostThere", t.onboardingVerifyAlmostThere()},
      {"onboardingVerifyCompleted", t.onboardingVerifyCompleted()},
      {"onboardingResendEmail", t.onboardingResendEmail()},
      {"onboardingVerificationEmailSentNoAddress", t.onboardingVerificationEmailSentNoAddress()},
      {"onboardingEmailVerifiedTitle", t.onboardingEmailVerifiedTitle()},
      {"onboardingEmailVerifiedDescription", t.onboardingEmailVerifiedDescription()},
      {"onboardingQuickAccess", t.onboardingQuickAccess()},
      {"onboardingTaskbarMode", t.onboardingTaskbarMode()},
      {"onboardingMoveToTaskbar", t.onboardingMoveToTaskbar()},
      {"onboardingMoveBackTaskbar", t.onboardingMoveBackTaskbar()},
      {"onboardingSkipAction", t.onboardingSkipAction()},
      {"onboardingSystemTraySettings", t.onboardingSystemTraySettings()},
      {"onboardingSkipRegistrationTitle", t.onboardingSkipRegistrationTitle()},
      {"onboardingSkipRegistrationDescription", t.onboardingSkipRegistrationDescription()},
      {"onboardingSkipAnyway", t.onboardingSkipAnyway()},
      {"onboardingMigrateTitle", t.onboardingMigrateTitle()},
      {"onboardingMigrateDescription", t.onboardingMigrateDescription()},
      {"onboardingMigrateAction", t.onboardingMigrateAction()},
      {"commonGoBack", t.commonGoBack()},
      {"onboardingSystemTrayPrompt", t.onboardingSystemTrayPrompt(mode)},
      {"onboardingSystemTrayMoved", t.onboardingSystemTrayMoved(mode)},
      {"onboardingSystemTrayReturned", t.onboardingSystemTrayReturned(mode)},
  };
  // Comes after the assignment, since listeners read the map again as soon as they are told.
  emit textsChanged();
}

// Sentences with a value from the page cannot sit in the map. The result is a plain string in the
// current language, so a page that keeps it must ask again after textsChanged.
QString OnboardingContext::verifyEmailSent(const QString& email) const {
  return catalogue().onboardingVerifyEmailSent(email);
}

// The remaining time arrives as text, already formatted by the caller.
QString OnboardingContext::resendAvailableIn(const QString& remaining) const {
  return catalogue().onboardingResendAvailableIn(remaining);
}

void OnboardingContext::logScreenView(const QString& screenClass, const QString& screenName) {
  // store() is called inside the try as well, because the callable behind it may throw. With a
  // store that detaches its posting, as AppOnboardingStore does, only failures before the
  // hand-over end up in this catch.
  try {
    if (auto current = store()) {
      current->logScreenView(screenClass.toStdString(), screenName.toStdString());
    }
  } catch (...) {
    logFailure("The screen view was not posted.");
  }
}

void OnboardingContext::logEvent(const QString& name) {
  try {
    // Passes the name alone, so events that carry parameters have to go to the store directly.
    if (auto current = store()) current->logEvent(name.toStdString());
  } catch (...) {
    logFailure("A statistic was not posted.");
  }
}

}  // namespace meridale
