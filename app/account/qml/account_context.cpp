/*
 * Gives the QML account pages one shared object that mirrors the signed-in user and runs the
 * account's actions as coroutines. AccountServices hands the client to setAuth, whose subscription
 * leads to refreshUser, which rebuilds the user map and signals when it differs from the last one.
 * Provider labels in that map are looked up in the text map, so a reload of the texts rebuilds the
 * user as well. Deletion can pause on a promise that a view resolves through
 * answerReauthentication, and a Google link reports back through a listener to linkEnded. The
 * object is held through a QPointer across suspensions, since it can be gone when a coroutine
 * resumes.
 */
#include "account_context.h"

#include <services/text_bounds.h>

#include <QClipboard>
#include <QCoroFuture>
#include <QFuture>
#include <QGuiApplication>
#include <QPointer>
#include <QPromise>

#include <firebase/auth_exception.h>
#include <firebase/firebase_auth.h>
#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>
#include <services/app_manager.h>
#include <services/app_manager_object.h>
#include <services/detached_task.h>
#include <services_system/stat_service.h>
#include <settings/app_settings.h>
#include <settings/settings_context.h>
#include <signin/sign_in_form.h>
#include <signin/sign_in_services.h>
#include <signin/tazel_google_provider.h>
#include <state/view_scope.h>
#include <tazel_logger/tazel_logger.h>

#include "account/account_services.h"
#include "account/account_views.h"

namespace meridale {

namespace {

// A key that is not in the map gives an empty string, so a mistyped key shows as a blank label and
// not as an error.
QString textOf(const QVariantMap& texts, const std::string& key) {
  return texts.value(QString::fromStdString(key)).toString();
}

// The result is either a qrc address or a bare icon name, and both travel in the same "icon"
// field, so the view has to tell them apart. An id not listed here, such as "twitter.com", gets
// "key".
QString linkedIcon(const std::string& id) {
  // The brands' own logos: the icon font has no glyphs for them.
  if (id == "google.com") return QStringLiteral("qrc:/signin/assets/google_logo.svg");
  if (id == "apple.com") return QStringLiteral("qrc:/signin/assets/apple_logo.svg");
  if (id == "phone") return QStringLiteral("phone");
  if (id == "password") return QStringLiteral("mail_outline");
  return QStringLiteral("key");
}

// The error line for a refusal of the service.
QString errorText(const std::exception_ptr& error) {
  // An exception_ptr can be examined only by rethrowing it. It must not be null, as rethrowing a
  // null one is undefined; unlink returns before it gets here when nothing failed.
  try {
    std::rethrow_exception(error);
  } catch (const AuthException& auth) {
    // The localized text for the code wins, then the service's own message, and the bare code is
    // used only when that message is empty.
    if (auto known = localizedErrorText(auth.code())) return *known;
    return QString::fromStdString(auth.message().empty() ? auth.code() : auth.message());
  } catch (const std::exception& other) {
    return QString::fromUtf8(other.what());
  } catch (...) {
  }
  // Reached when the thrown object matched neither typed handler.
  return QStringLiteral("Unknown error");
}

}  // namespace

AccountContext* AccountContext::instance() {
  static AccountContext* context = [] {
    auto* made = new AccountContext();
    // Without this the QML engine could take ownership and garbage-collect an object that C++
    // still reaches through instance().
    QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
    return made;
  }();
  return context;
}

// The QML engine calls this for the singleton; returning the same object as instance() makes QML
// and C++ share one state.
AccountContext* AccountContext::create(QQmlEngine*, QJSEngine*) {
  return instance();
}

AccountContext::AccountContext() {
  // The texts come first because refreshUser looks up provider labels in them. At this point auth_
  // is still null, so the user map starts out as signed out.
  reloadTexts();
  // A language chosen while the page is open shows at once.
  connect(SettingsContext::instance(), &SettingsContext::textsChanged, this,
          &AccountContext::reloadTexts);
  AccountServices::onChanged(
      [this] { setAuth(AccountServices::auth(), AccountServices::configuredProviders()); });
  // The callback above serves later changes; this call takes over the client that is configured
  // already.
  setAuth(AccountServices::auth(), AccountServices::configuredProviders());
  // Coming back to the window re-reads the user, so a verification done in the mail client shows.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive && auth_ && auth_->currentUser()) reloadUser();
  });
}

void AccountContext::setAuth(FirebaseAuth* auth, std::vector<std::string> configuredProviders) {
  // The old subscription is let go before the client is replaced, so that the object follows one
  // client at a time.
  userSubscription_ = Subscription();
  auth_ = auth;
  configured_ = std::move(configuredProviders);
  if (auth_) {
    QPointer<AccountContext> self(this);
    // The delivered user is ignored: refreshUser reads currentUser itself, which leaves a single
    // way to build the map.
    userSubscription_ = auth_->userChanges([self](const std::optional<AuthUser>&) {
      if (self) self->refreshUser();
    });
  }
  // The conditional yields a temporary optional, and binding it to the reference keeps it alive to
  // the end of the function.
  const auto& current = auth_ ? auth_->currentUser() : std::optional<AuthUser>();
  // A new client starts the banner afresh, even from Dismissed. Without a user or an e-mail
  // address there is nothing to verify, hence Unknown.
  setVerification(!current || !current->email ? Unknown
                  : current->emailVerified    ? Verified
                                              : NotVerified);
  refreshUser();
}

void AccountContext::reloadTexts() {
  // Without a settings box there is no stored locale, and the empty optional leaves the choice to
  // the lookup.
  Box* box = AppSettings::instance()->box();
  const AppLocalizations t =
      lookupAppLocalizationsFor(box ? LocaleController::persistedLocale(*box) : std::nullopt);
  // These keys are the contract with the views and with textOf, so renaming one means renaming its
  // users. "nameLimit" holds a number, unlike the texts around it.
  texts_ = QVariantMap{
      {"settingsAccountTitle", t.settingsAccountTitle()},
      {"settingsAboutEmailAction", t.settingsAboutEmailAction()},
      {"homeSortName", t.homeSortName()},
      {"authNameHint", t.authNameHint()},
      {"nameLimit", text_bounds::kName},
      {"nameLimitReached", t.commonTextLimitReached(QString::number(text_bounds::kName))},
      {"homeCancelAction", t.homeCancelAction()},
      {"settingsAccountDeleteTitle", t.settingsAccountDeleteTitle()},
      {"settingsAccountDeleteDescription", t.settingsAccountDeleteDescription()},
      {"settingsAccountCopyUserIdAction", t.settingsAccountCopyUserIdAction()},
      {"settingsAccountUserIdCopied", t.settingsAccountUserIdCopied()},
      {"settingsAccountWhyRegisterTitle", t.settingsAccountWhyRegisterTitle()},
      {"settingsAccountWhyRegisterDescription", t.settingsAccountWhyRegisterDescription()},
      {"settingsAccountRegisterTitle", t.settingsAccountRegisterTitle()},
      {"settingsAccountAddSignInMethodTitle", t.settingsAccountAddSignInMethodTitle()},
      {"settingsAccountAddSignInMethodDescription", t.settingsAccountAddSignInMethodDescription()},
      {"settingsAccountLinkedMethodsTitle", t.settingsAccountLinkedMethodsTitle()},
      {"settingsAccountLinkedMethodsDescription", t.settingsAccountLinkedMethodsDescription()},
      {"settingsAccountProviderPhone", t.settingsAccountProviderPhone()},
      {"settingsAccountVerifyEmailMessage", t.settingsAccountVerifyEmailMessage()},
      {"settingsAccountSignUpWithGoogle", t.settingsAccountSignUpWithGoogle()},
      {"settingsAccountSignUpWithApple", t.settingsAccountSignUpWithApple()},
      {"settingsAccountSignUpWithTwitter", t.settingsAccountSignUpWithTwitter()},
      {"settingsAccountSignUpWithFacebook", t.settingsAccountSignUpWithFacebook()},
      {"settingsAccountSignUpWithPhone", t.settingsAccountSignUpWithPhone()},
      {"settingsAccountSignUpWithEmail", t.settingsAccountSignUpWithEmail()},
      {"settingsAccountLinkWithGoogle", t.settingsAccountLinkWithGoogle()},
      {"settingsAccountLinkWithApple", t.settingsAccountLinkWithApple()},
      {"settingsAccountLinkWithTwitter", t.settingsAccountLinkWithTwitter()},
      {"settingsAccountLinkWithFacebook", t.settingsAccountLinkWithFacebook()},
      {"settingsAccountLinkWithPhone", t.settingsAccountLinkWithPhone()},
      {"settingsAccountLinkWithEmail", t.settingsAccountLinkWithEmail()},
      {"authUiUnlinkProviderTitle", t.authUiUnlinkProviderTitle()},
      {"authUiUnlinkProviderMessage", t.authUiUnlinkProviderMessage()},
      {"authUiUnlinkAction", t.authUiUnlinkAction()},
      {"authUiVerificationEmailSent", t.authUiVerificationEmailSent()},
      {"authUiEmailNotVerified", t.authUiEmailNotVerified()},
      {"authUiCheckEmailHint", t.authUiCheckEmailHint()},
      {"authUiWaitingForEmailVerification", t.authUiWaitingForEmailVerification()},
      {"authUiResendVerificationEmailAction", t.authUiResendVerificationEmailAction()},
      {"authUiVerifyItsYouTitle", t.authUiVerifyItsYouTitle()},
      {"servicesUiDismiss", t.servicesUiDismiss()},
      {"servicesUiError", t.servicesUiError()},
      {"entityPasteAction", t.entityPasteAction()},
      {"entityUploadAction", t.entityUploadAction()},
      {"authChangePhotoAction", t.authChangePhotoAction()},
      {"authRemovePhotoAction", t.authRemovePhotoAction()},
      {"authChangeProfilePictureTitle", t.authChangeProfilePictureTitle()},
      {"authUploadFromDevice", t.authUploadFromDevice()},
      {"authRemoveCurrentPhoto", t.authRemoveCurrentPhoto()},
      {"authClipboardImageMissing", t.authClipboardImageMissing()},
      {"authRemoveImageError", t.authRemoveImageError()},
      {"entityUiUploadImageError", t.entityUiUploadImageError()},
      {"authDeleteAccountTitle", t.authDeleteAccountTitle()},
      {"authDeleteAccountQuestion", t.authDeleteAccountQuestion()},
      {"authDeleteAccountWarning", t.authDeleteAccountWarning()},
      {"authDeleteAccountConfirm", t.authDeleteAccountConfirm()},
      {"authDeleteAccountNotDeleted", t.authDeleteAccountNotDeleted()},
      {"authDeleteAccountUnfinished", t.authDeleteAccountUnfinished()},
  };
  emit textsChanged();
  // The user map holds labels already translated, so it must be rebuilt after texts_ is replaced,
  // or the methods would stay in the old language.
  refreshUser();
}

void AccountContext::refreshUser() {
  QVariantMap next;
  const std::optional<AuthUser> current = auth_ ? auth_->currentUser() : std::nullopt;
  // Signed out, this is the map's only entry; readers must test it before they use the others.
  next["signedIn"] = current.has_value();
  if (current) {
    next["uid"] = QString::fromStdString(current->uid);
    next["email"] = QString::fromStdString(current->email.value_or(""));
    next["anonymous"] = current->isAnonymous;
    next["verified"] = current->emailVerified;
    QVariantList linked;
    for (const auto& id : linkedSignInMethodIds(*current)) {
      std::string label = linkedProviderLabel(id);
      // A label with a leading '@' is a text key: "@settingsAccountProviderPhone" loses its first
      // character and is looked up as "settingsAccountProviderPhone". Other labels are shown as
      // they are.
      linked.append(QVariantMap{{"id", QString::fromStdString(id)},
                                {"label", label.starts_with('@') ? textOf(texts_, label.substr(1))
                                                                 : QString::fromStdString(label)},
                                {"icon", linkedIcon(id)}});
    }
    next["linked"] = linked;
    QVariantList available;
    for (const auto& id : availableProviders(configured_, *current, currentProviderPlatform())) {
      // The try sits inside the loop so that one id without a label is logged and skipped while
      // the remaining providers are still offered.
      try {
        available.append(
            QVariantMap{{"id", QString::fromStdString(id)},
                        {"label", textOf(texts_, providerLabelKey(id, current->isAnonymous))},
                        {"icon", linkedIcon(id)}});
      } catch (const std::exception& error) {
        TazelLogger::error("Unknown provider", {.error = LogError::of(error)});
      }
    }
    next["available"] = available;
    // This only ever raises the state to Verified, and a banner the user dismissed stays
    // dismissed.
    if (current->emailVerified && verification_ != Dismissed) setVerification(Verified);
  }
  // An event that changes nothing visible ends here, so bindings are not evaluated again for it.
  if (next == user_) return;
  user_ = std::move(next);
  emit userChanged();
}

void AccountContext::setPreviewUser(QVariantMap user, int verification) {
  // The sample lasts until the next refreshUser, which overwrites it with what the client reports.
  user_ = std::move(user);
  emit userChanged();
  setVerification(verification);
}

void AccountContext::setVerification(int state) {
  if (verification_ == state) return;
  verification_ = state;
  emit verificationChanged();
}

QCoro::QmlTask AccountContext::deleteAccount() {
  // The pointer is passed as a parameter, not captured: parameters are copied into the coroutine's
  // frame, while captures would die with the temporary lambda at the first suspension. The other
  // actions here do the same.
  return [](QPointer<AccountContext> self) -> QCoro::Task<int> {
    // A second call during a run must stop here, because it would replace deletion_ and destroy
    // the deletion still in progress.
    if (!self || !AccountServices::deletionSteps() || self->deleting()) co_return DeletionFailed;
    AccountDeletion::Steps steps = AccountServices::deletionSteps()();
    // This step is replaced so that the question goes to the views; if the context is gone, the
    // answer is no.
    steps.reauthenticate = [self]() -> QCoro::Task<bool> {
      if (!self) co_return false;
      auto asking = self->askForReauthentication();
      co_return co_await std::move(asking);
    };
    // The deletion ends on the welcome page.
    steps.viewMounted = [self] { return !self.isNull(); };
    self->deletion_ = std::make_unique<AccountDeletion>(std::move(steps));
    // QCoro tasks start eagerly, so the run has begun before the signal, and views that re-read
    // `deleting` see the current state.
    auto run = self->deletion_->run();
    emit self->deletingChanged();
    const AccountDeletion::Outcome outcome = co_await std::move(run);
    if (self) emit self->deletingChanged();
    switch (outcome) {
      case AccountDeletion::Outcome::deleted:
        co_return Deleted;
      case AccountDeletion::Outcome::declined:
        co_return Declined;
      case AccountDeletion::Outcome::unfinished:
      // needsSignIn is reported to the views as unfinished, while failed leaves the switch and
      // becomes DeletionFailed.
      case AccountDeletion::Outcome::needsSignIn:
        co_return DeletionUnfinished;
      case AccountDeletion::Outcome::failed:
        break;
    }
    co_return DeletionFailed;
  }(this);
}

QCoro::Task<bool> AccountContext::askForReauthentication() {
  // One question at a time; an earlier one unanswered counts as declined.
  if (pendingAnswer_) (*pendingAnswer_)(false);
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> answered = promise->future();
  // The first answer wins: once the future is finished, a later call does nothing.
  auto answer = std::make_shared<std::function<void(bool)>>([promise](bool value) {
    if (promise->future().isFinished()) return;
    promise->addResult(value);
    promise->finish();
  });
  // Stored before the signal, so a view that answers from within its handler finds it. The future
  // keeps such an early result until the wait below.
  pendingAnswer_ = answer;
  emit reauthenticationRequested();
  const bool signedIn = co_await answered;
  // Clears only its own question. If B was asked while A waited, A resumes with false, sees that
  // the pending answer is B's and leaves it in place.
  if (pendingAnswer_ == answer) pendingAnswer_.reset();
  co_return signedIn;
}

void AccountContext::answerReauthentication(bool signedIn) {
  // Moving the pointer out empties the member before the call, so a repeated answer finds nothing
  // to run.
  if (auto pending = std::move(pendingAnswer_)) (*pending)(signedIn);
}

QCoro::QmlTask AccountContext::unlink(const QString& providerId) {
  return [](QPointer<AccountContext> self, std::string id) -> QCoro::Task<QString> {
    // With nobody signed in the result is empty, which the views read as no error to show.
    if (!self || !self->auth_ || !self->auth_->currentUser()) co_return QStringLiteral("");
    std::exception_ptr failure;
    try {
      auto unlinking = self->auth_->unlink(id);
      co_await std::move(unlinking);
      if (self && self->auth_) {
        // Asks for a fresh ID token, since the one held was issued before the provider was
        // removed.
        auto token = self->auth_->getIdToken(true);
        co_await std::move(token);
      }
    } catch (...) {
      // Kept instead of handled here, so that the check of `self` and the refresh below run for
      // both outcomes.
      failure = std::current_exception();
    }
    if (!self) co_return QString();
    // Also needed after a failure: the unlink may have gone through before the token request
    // failed.
    self->refreshUser();
    if (!failure) co_return QString();
    TazelLogger::error("Failed to unlink provider", {.error = LogError::of(failure)});
    // Shown under the methods: a refusal used to leave the user guessing.
    co_return errorText(failure);
  }(this, providerId.toStdString());
}

namespace {

// Follows one link through the Google provider.
class LinkListener final : public AuthProviderListener {
 public:
  explicit LinkListener(QPointer<AccountContext> context) : context_(std::move(context)) {}
  void onCredentialLinked(const AuthCredential&) override { end({}); }
  void onSignedIn(const UserCredential&) override { end({}); }
  // A canceled link ends with an empty error, just like a completed one, so the page shows no
  // complaint.
  void onCanceled() override { end({}); }
  void onError(const std::exception_ptr& error) override { end(errorText(error)); }

 private:
  void end(const QString& error) {
    if (context_) context_->linkEnded(error);
  }
  QPointer<AccountContext> context_;
};

}  // namespace

void AccountContext::linkGoogle() {
  TazelGoogleProvider* provider = viewServices<SignInViewServices>(this).googleProvider();
  // A second press while a link runs is ignored.
  if (!provider || linking_) return;
  linkError_.clear();
  linking_ = true;
  emit linkChanged();
  auto listener = std::make_shared<LinkListener>(QPointer<AccountContext>(this));
  // Keeps the listener alive until the next link replaces it. The member is a shared_ptr<void>
  // because the listener's type is local to this source.
  linkListener_ = listener;
  // Set before signIn, so that an outcome reported during that call is not lost.
  provider->setListener(listener);
  provider->signIn(AuthAction::link);
}

void AccountContext::linkEnded(const QString& error) {
  linking_ = false;
  linkError_ = error;
  emit linkChanged();
  // Fetches the user again so that a newly linked method shows up. The returned task is dropped,
  // but it has already started and runs on by itself.
  reloadUser();
}

bool AccountContext::copyUserId() {
  auto* store = AppManagerObject::instance();
  // This is the id of the stored account, not the uid from the authentication service that the
  // user map carries.
  const auto account = store ? store->account() : nullptr;
  if (!account || account->id().empty()) return false;
  QGuiApplication::clipboard()->setText(QString::fromStdString(account->id()));
  return true;
}

void AccountContext::resendVerification() {
  // Only Sending blocks a new request; after Sent or Failed the user may ask again.
  if (!auth_ || !auth_->currentUser() || verification_ == Sending) return;
  setVerification(Sending);
  detachTask(std::weak_ptr<int>(), "resend verification",
             [](QPointer<AccountContext> self, FirebaseAuth* auth) -> QCoro::Task<void> {
               bool sent = false;
               try {
                 auto sending = auth->sendEmailVerification();
                 co_await std::move(sending);
                 sent = true;
               } catch (const std::exception& error) {
                 TazelLogger::error("Failed to send the verification e-mail",
                                    {.error = LogError::of(error)});
               }
               if (self) self->setVerification(sent ? Sent : Failed);
             }(this, auth_));
}

void AccountContext::dismissVerification() {
  // refreshUser respects this state, but setAuth, a new send or a reload that finds the address
  // verified replaces it.
  setVerification(Dismissed);
}

QCoro::QmlTask AccountContext::reloadUser() {
  return [](QPointer<AccountContext> self) -> QCoro::Task<bool> {
    if (!self || !self->auth_ || !self->auth_->currentUser()) co_return false;
    try {
      auto reloading = self->auth_->reload();
      co_await std::move(reloading);
    } catch (const std::exception& error) {
      TazelLogger::error("Failed to reload the user", {.error = LogError::of(error)});
      co_return false;
    }
    if (!self) co_return false;
    // Read again after the wait, because the client or its user may have changed meanwhile.
    const auto& current = self->auth_ ? self->auth_->currentUser() : std::nullopt;
    if (current && !current->email) self->setVerification(Unknown);
    // An address still unverified leaves the banner as it is: after Sent, coming back to the
    // window without having followed the mail keeps Sent, and a later reload turns it into
    // Verified.
    if (current && current->emailVerified) self->setVerification(Verified);
    self->refreshUser();
    co_return true;
  }(this);
}

void AccountContext::logScreenView() const {
  detachTask(std::weak_ptr<int>(), "screen view", []() -> QCoro::Task<void> {
    co_await StatService::logScreenView("AccountPage", "Account");
  }());
}

}  // namespace meridale
