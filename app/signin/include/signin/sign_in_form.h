#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "signin/tazel_google_provider.h"

namespace meridale {

class SignInKitLabels;

// A check of one form field: its message when the value fails, none when it passes. A field
// with no value yet is given none.
class Validator {
 public:
  using Validate = std::function<std::optional<QString>(const std::optional<QString>& value)>;

  explicit Validator(QString message, std::vector<std::shared_ptr<const Validator>> children = {})
      : message_(std::move(message)), children_(std::move(children)) {}
  virtual ~Validator() = default;

  const QString& message() const { return message_; }
  virtual std::optional<QString> validate(const std::optional<QString>& value) const = 0;
  // The first message of the children, in order; none when every child passes.
  std::optional<QString> validateChildren(const std::optional<QString>& value) const;

  // One check of all the validators, in order.
  static Validate validateAll(std::vector<std::shared_ptr<const Validator>> validators);

 private:
  QString message_;
  std::vector<std::shared_ptr<const Validator>> children_;
};

class CompositeValidator final : public Validator {
 public:
  explicit CompositeValidator(std::vector<std::shared_ptr<const Validator>> children)
      : Validator(QString(), std::move(children)) {}
  std::optional<QString> validate(const std::optional<QString>& value) const override {
    return validateChildren(value);
  }
};

// Passes any value of at least one character (blanks count).
class NotEmpty final : public Validator {
 public:
  using Validator::Validator;
  std::optional<QString> validate(const std::optional<QString>& value) const override;
};

// Passes a value equal to the password field's current text.
class ConfirmPasswordValidator final : public Validator {
 public:
  ConfirmPasswordValidator(std::function<QString()> password, QString message)
      : Validator(std::move(message)), password_(std::move(password)) {}
  std::optional<QString> validate(const std::optional<QString>& value) const override;

 private:
  std::function<QString()> password_;
};

// The kit's text for an error code of the authentication service; none for codes it has none
// for.
std::optional<QString> localizedErrorText(const std::string& code);

// What the form's error line shows for a reported error, and whether a tap opens its details
// (only when nothing better than the unknown-error text could be said).
struct ErrorLine {
  QString text;
  bool offersDetails = false;
};
ErrorLine errorLineFor(const std::exception_ptr& error, const SignInKitLabels& labels);

// The submit button's label for the form's action.
QString chooseButtonLabel(AuthAction action, const std::optional<QString>& submitLabel,
                          const SignInKitLabels& labels);

// The consent line split at its markers: U+0001 is the terms link, U+0002 the privacy link.
struct ConsentSpan {
  enum class Kind { plain, terms, privacy };
  Kind kind = Kind::plain;
  QString text;
  friend bool operator==(const ConsentSpan&, const ConsentSpan&) = default;
};
std::vector<ConsentSpan> consentSpans(const QString& consent, const QString& termsLabel,
                                      const QString& privacyLabel);

}  // namespace meridale
