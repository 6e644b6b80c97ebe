/*
 * Connects the sign-in kit's text to the application's message catalogue. A base class answers
 * each label with a fixed English string, and a subclass overrides most of them with catalogue
 * messages. A small struct carries either kind of object through a pointer to the base, and the
 * delegate at the end is typed on that struct, so a localisation scope finds the labels by the
 * struct's type. The views then reach the right wording through virtual calls, without knowing
 * which class they hold.
 */
#pragma once

#include <memory>

#include <QString>

#include "l10n/app_localizations.h"
#include "l10n/localizations_delegate.h"

namespace meridale {

// The sign-in kit's labels with the kit's built-in English texts. The kit's views read every
// text they draw from the labels found in their localisation scope.
class SignInKitLabels {
 public:
  // Labels are passed on through pointers to this base, so the destructor is virtual and a
  // subclass that holds a catalogue is destroyed whole.
  virtual ~SignInKitLabels() = default;

  // Each label is virtual with a default body, not pure, so a subclass may replace as few as it
  // likes, and a label added here does not break the subclasses that exist. Renaming one does: the
  // override keyword below turns the mismatch into a compile error.
  virtual QString emailInputLabel() const { return QStringLiteral("Email"); }
  virtual QString passwordInputLabel() const { return QStringLiteral("Password"); }
  virtual QString confirmPasswordInputLabel() const { return QStringLiteral("Confirm Password"); }
  virtual QString emailRequiredError() const { return QStringLiteral("Email is required"); }
  virtual QString emailInvalidError() const { return QStringLiteral("Not a valid email"); }
  virtual QString passwordRequiredError() const { return QStringLiteral("Password is required"); }
  virtual QString confirmPasswordRequiredError() const {
    return QStringLiteral("Please confirm your password");
  }
  virtual QString passwordsMismatchError() const {
    return QStringLiteral("The passwords do not match");
  }
  virtual QString signInTitle() const { return QStringLiteral("Sign in"); }
  // The same English word as registerAction(), but a label of its own: the catalogue has one
  // message for the title and another for the action, so a language may word them differently.
  virtual QString registerTitle() const { return QStringLiteral("Register"); }
  virtual QString registerHint() const { return QStringLiteral("No account yet?"); }
  virtual QString registerAction() const { return QStringLiteral("Register"); }
  virtual QString signInHint() const { return QStringLiteral("Have an account?"); }
  virtual QString phoneSignInAction() const { return QStringLiteral("Sign in with phone"); }
  virtual QString forgotPasswordAction() const { return QStringLiteral("Forgot password?"); }
  virtual QString forgotPasswordTitle() const { return QStringLiteral("Forgot password"); }
  virtual QString forgotPasswordHint() const {
    return QStringLiteral("Enter your email to receive a password reset link");
  }
  virtual QString resetPasswordAction() const { return QStringLiteral("Reset password"); }
  virtual QString passwordResetEmailSent() const {
    return QStringLiteral("A password reset link has been sent to your email.");
  }
  virtual QString emailNotVerified() const { return QStringLiteral("Email not verified"); }
  virtual QString checkEmailHint() const {
    return QStringLiteral("Check your email for a verification link.");
  }
  virtual QString verificationEmailSent() const {
    return QStringLiteral("Verification email sent");
  }
  virtual QString resendVerificationEmailAction() const {
    return QStringLiteral("Send verification email again");
  }
  virtual QString waitingForEmailVerification() const {
    return QStringLiteral("Waiting for verification");
  }
  virtual QString verifyItsYouTitle() const { return QStringLiteral("Verify it's you"); }
  virtual QString smsAutoresolutionFailedError() const {
    return QStringLiteral("The SMS code could not be read automatically. Enter it manually.");
  }
  virtual QString unknownError() const { return QStringLiteral("Something went wrong"); }
  virtual QString unlinkProviderTitle() const { return QStringLiteral("Unlink sign-in method"); }
  virtual QString unlinkProviderMessage() const {
    return QStringLiteral("Unlink this sign-in method?");
  }
  virtual QString unlinkAction() const { return QStringLiteral("Unlink"); }
  virtual QString linkEmailAction() const { return QStringLiteral("Link"); }
  virtual QString deleteAccountAction() const { return QStringLiteral("Delete account"); }
  virtual QString cancelAction() const { return QStringLiteral("Cancel"); }
  virtual QString dismissAction() const { return QStringLiteral("Dismiss"); }
  virtual QString goBackAction() const { return QStringLiteral("Back"); }
  // Labels the application leaves to the kit.
  virtual QString phoneInputLabel() const { return QStringLiteral("Phone number"); }
  // This label and its two neighbours have no override in the catalogue-backed class below, so
  // they stay English whatever locale is loaded. Translating one takes both a catalogue message
  // and an override.
  virtual QString verifyCodeAction() const { return QStringLiteral("Verify"); }
  virtual QString signOutAction() const { return QStringLiteral("Sign out"); }
};

// The kit's localised resource: the labels its views read.
struct SignInKitLocalizations {
  // Shared and const, so several holders can read one object and none can change it for the
  // others. It points to the base type, so the built-in and the catalogue wording both fit. A
  // default-constructed struct holds null here.
  std::shared_ptr<const SignInKitLabels> labels;
};

// The kit's labels in the application's own wording, read from the catalogue on every ask.
class TazelFirebaseUILabels final : public SignInKitLabels {
 public:
  // Takes the catalogue by value and keeps a copy, so the labels do not depend on how long the
  // caller's object lives. The constructor is explicit so that a catalogue never turns into labels
  // unnoticed.
  explicit TazelFirebaseUILabels(AppLocalizations catalogue) : catalogue_(catalogue) {}

  // The mapping goes by meaning, not by name. Several labels borrow messages named for other areas
  // (common, onboarding, settings), so rewording such a message for its own area rewords the kit
  // as well.
  QString emailInputLabel() const override { return catalogue_.commonEmail(); }
  QString passwordInputLabel() const override { return catalogue_.authUiPasswordLabel(); }
  QString confirmPasswordInputLabel() const override {
    return catalogue_.authUiConfirmPasswordLabel();
  }
  QString emailRequiredError() const override { return catalogue_.authUiEmailRequiredError(); }
  QString emailInvalidError() const override { return catalogue_.authUiEmailInvalidError(); }
  QString passwordRequiredError() const override {
    return catalogue_.authUiPasswordRequiredError();
  }
  QString confirmPasswordRequiredError() const override {
    return catalogue_.authUiConfirmPasswordRequiredError();
  }
  QString passwordsMismatchError() const override {
    return catalogue_.authUiConfirmPasswordMismatchError();
  }
  QString signInTitle() const override { return catalogue_.authSignInSystemTitle(); }
  QString registerTitle() const override { return catalogue_.authUiRegisterTitle(); }
  QString registerHint() const override { return catalogue_.authUiRegisterHint(); }
  QString registerAction() const override { return catalogue_.authUiRegisterAction(); }
  QString signInHint() const override { return catalogue_.onboardingAlreadyHaveAccount(); }
  QString phoneSignInAction() const override { return catalogue_.authUiPhoneSignInAction(); }
  QString forgotPasswordAction() const override { return catalogue_.authUiForgotPasswordAction(); }
  QString forgotPasswordTitle() const override { return catalogue_.authUiForgotPasswordTitle(); }
  QString forgotPasswordHint() const override { return catalogue_.authUiForgotPasswordHint(); }
  QString resetPasswordAction() const override { return catalogue_.authUiResetPasswordAction(); }
  QString passwordResetEmailSent() const override {
    return catalogue_.authUiPasswordResetEmailSent();
  }
  QString emailNotVerified() const override { return catalogue_.authUiEmailNotVerified(); }
  QString checkEmailHint() const override { return catalogue_.authUiCheckEmailHint(); }
  QString verificationEmailSent() const override {
    return catalogue_.authUiVerificationEmailSent();
  }
  QString resendVerificationEmailAction() const override {
    return catalogue_.authUiResendVerificationEmailAction();
  }
  QString waitingForEmailVerification() const override {
    return catalogue_.authUiWaitingForEmailVerification();
  }
  QString verifyItsYouTitle() const override { return catalogue_.authUiVerifyItsYouTitle(); }
  QString smsAutoresolutionFailedError() const override {
    return catalogue_.authUiSmsAutoresolutionFailedError();
  }
  QString unknownError() const override { return catalogue_.authUiUnknownError(); }
  QString unlinkProviderTitle() const override { return catalogue_.authUiUnlinkProviderTitle(); }
  QString unlinkProviderMessage() const override {
    return catalogue_.authUiUnlinkProviderMessage();
  }
  QString unlinkAction() const override { return catalogue_.authUiUnlinkAction(); }
  // Borrows the onboarding flow's next-action message where the built-in text is "Link", so the
  // two wordings come from different ideas of the button. Check both uses before changing that
  // message.
  QString linkEmailAction() const override { return catalogue_.onboardingNextAction(); }
  // A message named as a settings title serves as the action's label here, so its translations
  // have to read well in both places.
  QString deleteAccountAction() const override { return catalogue_.settingsAccountDeleteTitle(); }
  QString cancelAction() const override { return catalogue_.commonCancel(); }
  QString dismissAction() const override { return catalogue_.commonDismiss(); }
  QString goBackAction() const override { return catalogue_.commonGoBack(); }

  // The reference points into this object and is valid only while the object lives. A caller that
  // needs the catalogue for longer should copy it.
  const AppLocalizations& catalogue() const { return catalogue_; }

 private:
  // No method here changes the catalogue, so one labels object serves one locale. Another locale
  // needs another object, which the delegate below supplies.
  AppLocalizations catalogue_;
};

// Loads the labels above for exactly the supported locales; any other locale leaves the kit
// with its own English labels.
class TazelFirebaseUILocalizationsDelegate final
    : public TypedLocalizationsDelegate<SignInKitLocalizations> {
 public:
  bool isSupported(const AppLocale& locale) const override;
  // Throws UnsupportedLocaleError for a language the catalogue does not have.
  std::shared_ptr<const SignInKitLocalizations> loadResource(
      const AppLocale& locale) const override;
  // The delegate has no fields, so a new instance would load the same labels as the old one. If it
  // ever gains a setting that alters the labels, this has to compare that setting with the old
  // delegate's.
  bool shouldReload(const LocalizationsDelegate&) const override { return false; }
};

}  // namespace meridale
