/*
 * Calls the logic behind the sign-in form directly, without a view or a service. Validators, error
 * lines, button labels, consent spans, address checks and provider lists each get plain values,
 * and their results are compared with tables or literals. Texts are checked in English, through
 * one shared set of labels or a lookup for the same locale.
 */
#include <gtest/gtest.h>

#include <firebase/auth_exception.h>
#include <l10n/locale_lookup.h>
#include <l10n/sign_in_kit_labels.h>

#include "signin/email_flow.h"
#include "signin/sign_in_form.h"

namespace meridale {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for each test.
const TazelFirebaseUILabels& english() {
  static const TazelFirebaseUILabels labels(lookupAppLocalizationsFor(AppLocale("en")));
  return labels;
}

TEST(SignInFormTest, ValidatorsRunInOrderAndBlanksCountAsAValue) {
  QString password = "secret";
  // The first validator to object gives the message: an empty value also differs from "secret",
  // yet it gets the NotEmpty text. The lambda captures password by reference and reads it at each
  // check, so the change further down takes effect without building the validators again.
  const Validator::Validate confirm =
      Validator::validateAll({std::make_shared<NotEmpty>("Confirm your password"),
                              std::make_shared<ConfirmPasswordValidator>(
                                  [&] { return password; }, "Passwords do not match")});
  // The comparison is exact: another case or a trailing blank is a mismatch. No value at all and
  // an empty one are treated alike.
  const struct {
    std::optional<QString> value;
    std::optional<QString> message;
  } cases[] = {
      {std::nullopt, "Confirm your password"},
      {QString(), "Confirm your password"},
      {"secreT", "Passwords do not match"},
      {"secret ", "Passwords do not match"},
      {"secret", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(confirm(c.value), c.message) << c.value.value_or("none").toStdString();
  password = "   ";
  EXPECT_EQ(confirm(QString("   ")), std::nullopt);  // blanks pass; the service judges them
  EXPECT_EQ(NotEmpty("Password is required").validate(QString(" ")), std::nullopt);
}

TEST(SignInFormTest, ErrorCodesShowTheKitsTextsOrTheServicesMessage) {
  // The message "x" shows that a known code picks its text without looking at the message. A code
  // without a text of its own, such as network-request-failed, shows the message; if that is empty
  // too, the unknown-error text appears, and only then are details offered.
  const struct {
    const char* code;
    const char* message;
    const char* shown;
    bool details;
  } cases[] = {
      {"wrong-password", "x", "The password is invalid or the user does not have a password",
       false},
      {"INVALID_LOGIN_CREDENTIALS", "x",
       "The password is invalid or the user does not have a password", false},
      {"user-not-found", "x", "Account doesn't exist", false},
      {"email-already-in-use", "x", "An account with this email already exists", false},
      {"too-many-requests", "x", "Access to this account has been temporarily disabled", false},
      {"credential-already-in-use", "x",
       "This provider is associated with a different user account.", false},
      {"invalid-verification-code", "x", "The code you entered is invalid. Please try again.",
       false},
      {"weak-password", "x", "Password should be at least 6 characters", false},
      {"missing-email", "MISSING_EMAIL", "Email is required", false},
      {"invalid-email", "INVALID_EMAIL", "Provide a valid email", false},
      {"network-request-failed", "A network error has occurred.", "A network error has occurred.",
       false},
      {"internal-error", "", "An unknown error occurred", true},
  };
  for (const auto& c : cases) {
    const ErrorLine line =
        errorLineFor(std::make_exception_ptr(AuthException(c.code, c.message)), english());
    EXPECT_EQ(line.text, c.shown) << c.code;
    EXPECT_EQ(line.offersDetails, c.details) << c.code;
  }
  // An exception of another type does not show its own text: "socket" gives way to the general
  // line, with the details on offer.
  const ErrorLine other =
      errorLineFor(std::make_exception_ptr(std::runtime_error("socket")), english());
  EXPECT_EQ(other.text, "An unknown error occurred");
  EXPECT_TRUE(other.offersDetails);
}

TEST(SignInFormTest, SubmitLabelFollowsTheAction) {
  // A label of the caller's own counts for signIn; signUp ignores "Continue" and keeps "Register".
  EXPECT_EQ(chooseButtonLabel(AuthAction::signIn, std::nullopt, english()), "Sign in");
  EXPECT_EQ(chooseButtonLabel(AuthAction::signIn, QString("Continue"), english()), "Continue");
  EXPECT_EQ(chooseButtonLabel(AuthAction::signUp, QString("Continue"), english()), "Register");
  EXPECT_EQ(chooseButtonLabel(AuthAction::link, std::nullopt, english()), "Next");
  // A value outside the enumeration throws instead of falling back to some label.
  EXPECT_THROW(chooseButtonLabel(static_cast<AuthAction>(7), std::nullopt, english()),
               std::invalid_argument);
}

TEST(SignInFormTest, ConsentLineSplitsAtItsMarkers) {
  const AppLocalizations texts = lookupAppLocalizationsFor(AppLocale("en"));
  using Kind = ConsentSpan::Kind;
  // The two link texts are passed apart from the sentence and take the places of its markers, so a
  // translation can move them.
  EXPECT_EQ(consentSpans(texts.authEmailFormConsent(), texts.settingsAboutTermsAction(),
                         texts.paymentsPrivacyPolicy()),
            (std::vector<ConsentSpan>{{Kind::plain, "By continuing, you agree to our "},
                                      {Kind::terms, "Terms & Conditions"},
                                      {Kind::plain, " and "},
                                      {Kind::privacy, "Privacy Policy"},
                                      {Kind::plain, "."}}));
  // Character 2 stands for the privacy link and character 1 for the terms, so the spans follow the
  // order in the text and not that of the arguments. No empty plain spans appear around or between
  // the markers.
  EXPECT_EQ(consentSpans(QString(QChar(0x2)) + QChar(0x1), "T", "P"),
            (std::vector<ConsentSpan>{{Kind::privacy, "P"}, {Kind::terms, "T"}}));
}

TEST(SignInFormTest, EmailFieldTakesAddressesAndDropsBlanks) {
  // The domain needs a dot with something on both sides of it: example and example..com both fail.
  // Dots and a plus sign before the @ are accepted.
  const struct {
    const char* value;
    bool valid;
  } cases[] = {
      {"ada@example.com", true},
      {"a.b+c@mail.example.co", true},
      {"ada@example", false},
      {"ada@", false},
      {"@example.com", false},
      {"ada@@example.com", false},
      {"ada example@x.com", false},
      {"ada@example..com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidEmail(c.value), c.valid) << c.value;
  // Blanks go from the middle as well as the ends, tabs and line breaks included, so this does
  // more than trimming.
  EXPECT_EQ(withoutBlanks(" ada @exa\tmple.com\n"), "ada@example.com");
}

TEST(SignInFormTest, ProvidersShownByPlatformAndTheirLogos) {
  // "password" is configured but not shown on any platform, as it is no OAuth provider. Apple's
  // entry drops out on Windows and Linux, and the order of the rest is kept.
  const std::vector<QString> configured{"password", "google.com", "apple.com"};
  using P = SignInPlatform;
  EXPECT_EQ(shownOAuthProviders(configured, P::windows), std::vector<QString>{"google.com"});
  EXPECT_EQ(shownOAuthProviders(configured, P::linux), std::vector<QString>{"google.com"});
  for (const P platform : {P::macos, P::android, P::ios}) {
    EXPECT_EQ(shownOAuthProviders(configured, platform),
              (std::vector<QString>{"google.com", "apple.com"}));
  }
  EXPECT_EQ(resolveProviderButtonAsset("google.com"), "assets/google_logo.svg");
  EXPECT_EQ(resolveProviderButtonAsset("apple.com"), "assets/apple_logo.svg");
  // Caught by hand because the message is checked as well as the type; ADD_FAILURE is reached only
  // if nothing was thrown.
  try {
    resolveProviderButtonAsset("github.com");
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Unknown providerId github.com");
  }
}

}  // namespace
}  // namespace meridale
