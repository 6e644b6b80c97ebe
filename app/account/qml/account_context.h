#pragma once

#include <qcoro/qcoroqmltask.h>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <account/account_deletion.h>
#include <operations/stream.h>

namespace meridale {

class FirebaseAuth;

// What the account views share: the signed-in user as the authentication service reports it,
// the texts, and the account's actions (unlink, copy the id, verification mail, deletion).
class AccountContext : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
  // {signedIn, uid, email, anonymous, verified, linked: [{id, label, icon}],
  //  available: [{id, label}]}
  Q_PROPERTY(QVariantMap user READ user NOTIFY userChanged)
  Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
  // The verification banner: VerificationState.
  Q_PROPERTY(int verification READ verification NOTIFY verificationChanged)
  // The error line of the last failed link ("" when none), and whether a link runs.
  Q_PROPERTY(QString linkError READ linkError NOTIFY linkChanged)
  Q_PROPERTY(bool linking READ linking NOTIFY linkChanged)

 public:
  enum VerificationState { Unknown, NotVerified, Dismissed, Sending, Sent, Verified, Failed };
  Q_ENUM(VerificationState)
  // DeletionFailed: nothing changed. DeletionUnfinished: the data is erased, the account is
  // deleted at the next start.
  enum DeletionOutcome { Deleted, Declined, DeletionFailed, DeletionUnfinished };
  Q_ENUM(DeletionOutcome)

  static AccountContext* instance();
  static AccountContext* create(QQmlEngine*, QJSEngine*);

  // Follows AccountServices: the client (none: signed-out views) and the configured providers.
  void setAuth(FirebaseAuth* auth, std::vector<std::string> configuredProviders);

  // Shows `user` (the form of the `user` property) without a client: the gallery's and the view
  // tests' sample.
  Q_INVOKABLE void setPreviewUser(QVariantMap user, int verification);

  QVariantMap texts() const { return texts_; }
  QVariantMap user() const { return user_; }
  bool deleting() const { return deletion_ && deletion_->running(); }
  int verification() const { return verification_; }
  QString linkError() const { return linkError_; }
  bool linking() const { return linking_; }

  // Deletes the account (DeletionOutcome); asks the views for a new sign-in through
  // reauthenticationRequested when needed.
  Q_INVOKABLE QCoro::QmlTask deleteAccount();
  // The views' answer to reauthenticationRequested: true when the user signed in again.
  Q_INVOKABLE void answerReauthentication(bool signedIn);
  // "" when unlinked, else the error line to show.
  Q_INVOKABLE QCoro::QmlTask unlink(const QString& providerId);
  // Puts the account's id on the clipboard; false when there is no account to copy from.
  Q_INVOKABLE bool copyUserId();
  // Links Google through the browser sign-in; e-mail and phone are linked on their own pages.
  Q_INVOKABLE void linkGoogle();
  // For the link flows' listener.
  void linkEnded(const QString& error);
  Q_INVOKABLE void resendVerification();
  Q_INVOKABLE void dismissVerification();
  // Reads the user again (the application came back to the foreground, a link ended).
  Q_INVOKABLE QCoro::QmlTask reloadUser();
  Q_INVOKABLE void reloadTexts();
  Q_INVOKABLE void logScreenView() const;

 signals:
  void textsChanged();
  void userChanged();
  void deletingChanged();
  void verificationChanged();
  void reauthenticationRequested();
  void linkChanged();

 private:
  AccountContext();
  void refreshUser();
  void setVerification(int state);
  QCoro::Task<bool> askForReauthentication();

  FirebaseAuth* auth_ = nullptr;
  std::vector<std::string> configured_;
  Subscription userSubscription_;
  std::unique_ptr<AccountDeletion> deletion_;
  std::shared_ptr<std::function<void(bool)>> pendingAnswer_;
  QVariantMap texts_;
  QVariantMap user_;
  int verification_ = Unknown;
  QString linkError_;
  bool linking_ = false;
  std::shared_ptr<void> linkListener_;
};

}  // namespace meridale
