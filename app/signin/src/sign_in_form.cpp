/*
 * Supplies the logic behind the sign-in form: field validation, error texts, the button label and
 * the split of the consent sentence. Validators return a message on failure and nothing on
 * success, so several can be chained and the first message wins. errorLineFor() turns an exception
 * into one line for the user and asks localizedErrorText() only after the two address codes.
 */
#include "signin/sign_in_form.h"

#include <firebase/auth_exception.h>
#include <l10n/sign_in_kit_labels.h>

namespace meridale {

std::optional<QString> Validator::validateChildren(const std::optional<QString>& value) const {
  for (const auto& child : children_) {
    if (auto message = child->validate(value)) return message;
  }
  return std::nullopt;
}

// The returned function shares ownership of the composite, so copies of it stay usable after this
// call.
Validator::Validate Validator::validateAll(
    std::vector<std::shared_ptr<const Validator>> validators) {
  auto composite = std::make_shared<const CompositeValidator>(std::move(validators));
  return [composite](const std::optional<QString>& value) { return composite->validate(value); };
}

std::optional<QString> NotEmpty::validate(const std::optional<QString>& value) const {
  if (value && !value->isEmpty()) return std::nullopt;
  return message();
}

// password_ is called at each check, so a password edited later is compared as it is then. Two
// empty fields match; a missing value never does.
std::optional<QString> ConfirmPasswordValidator::validate(
    const std::optional<QString>& value) const {
  if (value && *value == password_()) return std::nullopt;
  return message();
}

// An unknown code gives nothing, which lets the caller fall back to the service's message.
std::optional<QString> localizedErrorText(const std::string& code) {
  // The kit's own English texts, in every locale.
  if (code == "user-not-found") return QStringLiteral("Account doesn't exist");
  if (code == "email-already-in-use") {
    return QStringLiteral("An account with this email already exists");
  }
  if (code == "too-many-requests") {
    return QStringLiteral("Access to this account has been temporarily disabled");
  }
  if (code == "wrong-password" || code == "INVALID_LOGIN_CREDENTIALS") {
    return QStringLiteral("The password is invalid or the user does not have a password");
  }
  if (code == "credential-already-in-use") {
    return QStringLiteral("This provider is associated with a different user account.");
  }
  if (code == "invalid-verification-code") {
    return QStringLiteral("The code you entered is invalid. Please try again.");
  }
  if (code == "weak-password") return QStringLiteral("Password should be at least 6 characters");
  if (code == "user-mismatch") {
    return QStringLiteral(
        "This is another account. Sign in with the account you are signed in "
        "with now.");
  }
  return std::nullopt;
}

// A null error, or one that is not an AuthException, keeps the unknown-error text. An
// AuthException with no known code shows its own message, or that same text when the message is
// empty.
ErrorLine errorLineFor(const std::exception_ptr& error, const SignInKitLabels& labels) {
  QString text = labels.unknownError();
  try {
    if (error) std::rethrow_exception(error);
  } catch (const AuthException& auth) {
    // The service names a missing or malformed address by its bare code; the form's own field
    // texts say the same in the user's language.
    if (auth.code() == "missing-email") {
      text = labels.emailRequiredError();
    } else if (auth.code() == "invalid-email") {
      text = labels.emailInvalidError();
    } else if (auto known = localizedErrorText(auth.code())) {
      text = *known;
    } else if (!auth.message().empty()) {
      text = QString::fromStdString(auth.message());
    }
  } catch (...) {
  }
  // The second value is true exactly when the unknown-error text is shown.
  return {text, text == labels.unknownError()};
}

QString chooseButtonLabel(AuthAction action, const std::optional<QString>& submitLabel,
                          const SignInKitLabels& labels) {
  switch (action) {
    case AuthAction::signIn:
    case AuthAction::reauthenticate:
      // An empty label that was passed in is still used; the title replaces only a missing one.
      return submitLabel.value_or(labels.signInTitle());
    case AuthAction::signUp:
      return labels.registerAction();
    case AuthAction::link:
      return labels.linkEmailAction();
  }
  throw std::invalid_argument("Invalid auth action: " + std::to_string(static_cast<int>(action)));
}

// U+0001 stands for the terms label and U+0002 for the privacy label. "Accept", U+0001, "and",
// U+0002 gives plain, terms, plain, privacy; the empty rest after the last mark adds no span.
std::vector<ConsentSpan> consentSpans(const QString& consent, const QString& termsLabel,
                                      const QString& privacyLabel) {
  std::vector<ConsentSpan> spans;
  QString plain;
  auto flush = [&] {
    if (!plain.isEmpty()) spans.push_back({ConsentSpan::Kind::plain, plain});
    plain.clear();
  };
  for (const QChar c : consent) {
    if (c == QChar(0x1)) {
      flush();
      spans.push_back({ConsentSpan::Kind::terms, termsLabel});
    } else if (c == QChar(0x2)) {
      flush();
      spans.push_back({ConsentSpan::Kind::privacy, privacyLabel});
    } else {
      plain += c;
    }
  }
  flush();
  return spans;
}

}  // namespace meridale
