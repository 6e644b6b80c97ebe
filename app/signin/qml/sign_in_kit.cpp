/*
 * Gives the sign-in views one shared object that turns the current catalogue, the form checks and
 * the provider list into values QML can read. Fixed labels are cached in texts_ and rebuilt when
 * the catalogue's texts change; headings, error messages and consent runs are built when asked
 * for. The clients are not kept here but looked up in the scope of the view that asks. A throw
 * while choosing a submit label or a logo is logged and becomes an empty string.
 */
#include "sign_in_kit.h"

#include <QDesktopServices>
#include <QUrl>

#include <firebase/auth_exception.h>
#include <frame/frame_context.h>
#include <l10n/sign_in_kit_labels.h>
#include <services/detached_task.h>
#include <services_system/stat_service.h>
#include <state/view_scope.h>
#include <tazel_logger/tazel_logger.h>

#include "signin/email_flow.h"
#include "signin/sign_in_form.h"
#include "signin/sign_in_services.h"
#include "signin_build_settings.h"

namespace meridale {
namespace {

// The providers the start-up configures, in order.
const std::vector<QString> kConfiguredProviders{"password", "google.com", "apple.com"};

// Built anew for each caller, so the first call after a language change already speaks the new
// language.
TazelFirebaseUILabels labels() {
  return TazelFirebaseUILabels(FrameContext::instance()->catalogue());
}

// Nothing is inserted between the site's URL and the path, so callers pass the path with its
// leading slash.
void openSitePage(const char* path) {
  QDesktopServices::openUrl(QUrl(QString::fromUtf8(build_settings::kWebsiteUrl) + path));
}

}  // namespace

SignInKit::SignInKit() {
  // Filled before connecting, so texts_ is complete once instance() returns; the signal sent
  // during this first fill has no receiver yet.
  reloadTexts();
  connect(FrameContext::instance(), &FrameContext::textsChanged, this, &SignInKit::reloadTexts);
}

SignInKit* SignInKit::instance() {
  // Made on the first call and never deleted, so pointers to it hold until the process ends.
  static SignInKit* kit = new SignInKit();
  return kit;
}

SignInKit* SignInKit::create(QQmlEngine*, QJSEngine*) {
  // Without this the engine could delete the object as its own while C++ code still uses the same
  // instance.
  QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
  return instance();
}

// Asks the scope's function again on each call, so a client made after the view is still found.
// The result may be null, which callers have to check.
FirebaseAuth* SignInKit::auth(const QObject* view) {
  return viewServices<SignInViewServices>(view).auth();
}
TazelGoogleProvider* SignInKit::googleProvider(const QObject* view) {
  return viewServices<SignInViewServices>(view).googleProvider();
}

void SignInKit::reloadTexts() {
  const TazelFirebaseUILabels l = labels();
  const AppLocalizations& t = l.catalogue();
  QVariantMap texts{
      {"emailInputLabel", l.emailInputLabel()},
      {"passwordInputLabel", l.passwordInputLabel()},
      {"confirmPasswordInputLabel", l.confirmPasswordInputLabel()},
      {"forgotPasswordButtonLabel", l.forgotPasswordAction()},
      {"forgotPasswordViewTitle", l.forgotPasswordTitle()},
      {"forgotPasswordHintText", l.forgotPasswordHint()},
      {"passwordResetEmailSentText", l.passwordResetEmailSent()},
      {"resetPasswordButtonLabel", l.resetPasswordAction()},
      {"goBackButtonLabel", l.goBackAction()},
      {"forgotPasswordSystemTitle", t.forgotPasswordSystemTitle()},
      {"signInSystemTitle", t.authSignInSystemTitle()},
      {"showPassword", t.authShowPassword()},
      {"hidePassword", t.authHidePassword()},
      {"or", t.authOr()},
      {"errorDetails", t.authErrorDetails()},
      {"dismiss", t.commonDismiss()},
      {"unknownError", l.unknownError()},
      {"googleSignInCancelled", t.authGoogleSignInCancelled()},
  };
  // The maps compare by key and value, so a reload that yields the same texts wakes no bindings.
  if (texts == texts_) return;
  texts_ = std::move(texts);
  emit textsChanged();
}

QStringList SignInKit::oauthProviders() const {
  QStringList shown;
  for (const QString& id : shownOAuthProviders(kConfiguredProviders, currentSignInPlatform()))
    shown << id;
  return shown;
}

QString SignInKit::emailError(const QString& value) const {
  const TazelFirebaseUILabels l = labels();
  // Emptiness is tested first, so a blank field is asked for an address instead of being told that
  // its address is malformed.
  if (value.isEmpty()) return l.emailRequiredError();
  if (!isValidEmail(value)) return l.emailInvalidError();
  return {};
}

QString SignInKit::passwordError(const QString& value) const {
  return NotEmpty(labels().passwordRequiredError()).validate(value).value_or(QString());
}

QString SignInKit::confirmPasswordError(const QString& value, const QString& password) const {
  const TazelFirebaseUILabels l = labels();
  // The order decides the message: with password "abc", an empty confirmation is reported as
  // missing, not as a mismatch, while "abd" passes NotEmpty and fails the comparison.
  const Validator::Validate check =
      Validator::validateAll({std::make_shared<NotEmpty>(l.confirmPasswordRequiredError()),
                              std::make_shared<ConfirmPasswordValidator>(
                                  [password] { return password; }, l.passwordsMismatchError())});
  return check(value).value_or(QString());
}

QString SignInKit::withoutBlanks(const QString& text) const {
  // The qualifier is needed: the bare name would find this member and recurse without end.
  return meridale::withoutBlanks(text);
}

// Linking outranks the action, so a linking screen shows the registration title even when the
// action is SignIn.
QVariantMap SignInKit::heading(int action, bool linking) const {
  const TazelFirebaseUILabels l = labels();
  const AppLocalizations& t = l.catalogue();
  if (linking) {
    return {{"outline", t.authLinkYourAccountOutline()},
            {"title", l.registerTitle()},
            {"switchHint", l.registerHint()},
            {"switchAction", l.registerTitle()}};
  }
  if (action == SignIn || action == Reauthenticate) {
    return {{"outline", t.authWelcomeBackOutline()},
            {"title", l.signInTitle()},
            {"switchHint", l.registerHint()},
            {"switchAction", l.registerTitle()}};
  }
  // SignUp lands here, as do Link without the linking flag and any number outside Action. The
  // switch pair then points back to signing in.
  return {{"outline", t.authHelloThereOutline()},
          {"title", l.registerTitle()},
          {"switchHint", l.signInHint()},
          {"switchAction", l.signInTitle()}};
}

QString SignInKit::submitLabel(int action, const QString& given) const {
  try {
    // An empty string from QML means that no label was given, so it becomes nullopt rather than an
    // empty caption. The cast does not check the number's range.
    return chooseButtonLabel(static_cast<AuthAction>(action),
                             given.isEmpty() ? std::nullopt : std::optional<QString>(given),
                             labels());
  } catch (const std::exception& error) {
    TazelLogger::error<SignInKit>("No submit label", {.error = LogError::of(error)});
    return {};
  }
}

QVariantList SignInKit::consentSpans() const {
  const AppLocalizations& t = FrameContext::instance()->catalogue();
  QVariantList runs;
  for (const ConsentSpan& span : meridale::consentSpans(
           t.authEmailFormConsent(), t.settingsAboutTermsAction(), t.paymentsPrivacyPolicy())) {
    // These strings are the values QML tells the runs apart by; a kind other than terms or privacy
    // falls through to "plain".
    const char* kind = span.kind == ConsentSpan::Kind::terms     ? "terms"
                       : span.kind == ConsentSpan::Kind::privacy ? "privacy"
                                                                 : "plain";
    runs.append(QVariantMap{{"kind", QString::fromLatin1(kind)}, {"text", span.text}});
  }
  return runs;
}

QString SignInKit::providerAsset(const QString& providerId) const {
  try {
    // The resolver's name is relative to this resource folder. Its exception for an unknown
    // provider ends in the handler below, so it does not reach QML.
    return QStringLiteral("qrc:/signin/") + resolveProviderButtonAsset(providerId);
  } catch (const std::exception& error) {
    TazelLogger::error<SignInKit>("No provider logo", {.error = LogError::of(error)});
    return {};
  }
}

QString SignInKit::providerName(const QString& providerId) const {
  static const std::pair<const char*, const char*> kNames[] = {{"google.com", "Google"},
                                                               {"apple.com", "Apple"},
                                                               {"twitter.com", "X/Twitter"},
                                                               {"facebook.com", "Facebook"}};
  for (const auto& [id, name] : kNames)
    if (providerId == QLatin1String(id)) return QString::fromLatin1(name);
  // An id outside the table is its own name: "google.com" gives "Google", but "password" comes
  // back as "password".
  return providerId;
}

void SignInKit::openTerms() const {
  openSitePage("/terms-and-conditions");
}
void SignInKit::openPrivacy() const {
  openSitePage("/privacy-policy");
}

void SignInKit::logScreenView(const QString& screenClass, const QString& screenName) const {
  detachTask(std::weak_ptr<void>(), "logScreenView",
             StatService::logScreenView(screenClass.toStdString(), screenName.toStdString()));
}

QVariantMap SignInKit::errorLine(const std::exception_ptr& error) {
  const ErrorLine line = errorLineFor(error, labels());
  QString details;
  // Rethrowing is how the type behind the pointer is found. Handlers are tried in order, so a
  // service error is matched first and keeps its code: code "c" with message "m" gives "c: m". A
  // null pointer throws nothing and leaves the details empty.
  try {
    if (error) std::rethrow_exception(error);
  } catch (const AuthException& auth) {
    details = QString::fromStdString(auth.code() + ": " + auth.message());
  } catch (const std::exception& other) {
    details = QString::fromUtf8(other.what());
  } catch (...) {
    details = QStringLiteral("unknown error");
  }
  return {{"text", line.text}, {"offersDetails", line.offersDetails}, {"details", details}};
}

}  // namespace meridale
