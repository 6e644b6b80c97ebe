#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <exception>

namespace meridale {

class FirebaseAuth;
class TazelGoogleProvider;

// What the sign-in views share: the authentication client and Google provider the start-up
// made, the labels in the user's language, the field checks and the provider list.
class SignInKit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
  // The OAuth providers shown on this platform, in order ("google.com", ...).
  Q_PROPERTY(QStringList oauthProviders READ oauthProviders CONSTANT)

 public:
  // The views' actions, as AuthAction.
  enum Action { SignIn = 0, SignUp = 1, Link = 2, Reauthenticate = 3 };
  Q_ENUM(Action)
  // The flow states, as AuthFlowState.
  enum FlowState { Idle, SigningIn, SigningUp, SignedIn, UserCreated, CredentialLinked, Failed };
  Q_ENUM(FlowState)

  static SignInKit* instance();
  static SignInKit* create(QQmlEngine*, QJSEngine*);

  // The start-up's, from the view scope's SignInViewServices, for `view`.
  static FirebaseAuth* auth(const QObject* view);
  static TazelGoogleProvider* googleProvider(const QObject* view);

  QVariantMap texts() const { return texts_; }
  QStringList oauthProviders() const;

  // The field checks: the message, or "" when the value passes.
  Q_INVOKABLE QString emailError(const QString& value) const;
  Q_INVOKABLE QString passwordError(const QString& value) const;
  Q_INVOKABLE QString confirmPasswordError(const QString& value, const QString& password) const;
  Q_INVOKABLE QString withoutBlanks(const QString& text) const;

  // Heading and switch texts for the mode: outline, title, switchHint, switchAction.
  Q_INVOKABLE QVariantMap heading(int action, bool linking) const;
  Q_INVOKABLE QString submitLabel(int action, const QString& given) const;
  // The consent line as runs: {kind: "plain" | "terms" | "privacy", text}.
  Q_INVOKABLE QVariantList consentSpans() const;
  // The logo of a provider's button ("" and an error logged for an unknown one).
  Q_INVOKABLE QString providerAsset(const QString& providerId) const;
  // A provider's own name, the same in every language: what a screen reader calls its button.
  Q_INVOKABLE QString providerName(const QString& providerId) const;
  Q_INVOKABLE void openTerms() const;
  Q_INVOKABLE void openPrivacy() const;
  Q_INVOKABLE void logScreenView(const QString& screenClass, const QString& screenName) const;

  // The error line's text for an error (the unknown-error text when nothing better is known),
  // whether a tap shows its details, and the details.
  static QVariantMap errorLine(const std::exception_ptr& error);

 signals:
  void textsChanged();

 private:
  SignInKit();
  void reloadTexts();
  QVariantMap texts_;
};

}  // namespace meridale
