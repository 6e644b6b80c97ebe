#include "services/app_manager_object.h"

#include "services/app_manager.h"

namespace meridale {

namespace {

QString text(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

}  // namespace

template <typename T>
void AppManagerObject::follow(QBindable<T> bindable, void (AppManagerObject::*signal)()) {
  // Atoms notify only when their value differs, derived values only when their result does.
  notifiers_.push_back(bindable.addNotifier([this, signal] { (this->*signal)(); }));
}

AppManagerObject::AppManagerObject(std::shared_ptr<AppManager> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
  auto& state = store_->state();
  const auto keepAccount = [this] {
    const auto account = store_->account();
    account_ = account ? std::make_shared<const Account>(*account) : nullptr;
  };
  const auto keepUser = [this] {
    const auto user = store_->user();
    user_ = user ? std::make_shared<const Entity>(*user) : nullptr;
  };
  keepAccount();
  keepUser();
  follow(state.uid.bindable(), &AppManagerObject::uidChanged);
  follow(state.initialized.bindable(), &AppManagerObject::initializedChanged);
  follow(state.syncingUser.bindable(), &AppManagerObject::syncingUserChanged);
  follow(state.syncingAccount.bindable(), &AppManagerObject::syncingAccountChanged);
  follow(state.syncingEntities.bindable(), &AppManagerObject::syncingEntitiesChanged);
  follow(state.sessionRestorePending.bindable(), &AppManagerObject::sessionRestorePendingChanged);
  follow(state.sessionRestoreFailed.bindable(), &AppManagerObject::sessionRestoreFailedChanged);
  follow(state.useSystemTimezone.bindable(), &AppManagerObject::useSystemTimezoneChanged);
  follow(state.autoDetectedTimezone.bindable(), &AppManagerObject::autoDetectedTimezoneChanged);
  follow(state.autoDetectedTimezoneFailure.bindable(),
         &AppManagerObject::autoDetectedTimezoneFailureChanged);
  follow(state.minAppVersion.bindable(), &AppManagerObject::minAppVersionChanged);
  follow(state.latestAppVersion.bindable(), &AppManagerObject::latestAppVersionChanged);
  follow(state.recoverySignOutPending.bindable(), &AppManagerObject::recoverySignOutPendingChanged);
  follow(state.hasUser.bindable(), &AppManagerObject::hasUserChanged);
  follow(state.hasAccount.bindable(), &AppManagerObject::hasAccountChanged);
  follow(state.notOnboarded.bindable(), &AppManagerObject::notOnboardedChanged);
  follow(state.onboarded.bindable(), &AppManagerObject::onboardedChanged);
  follow(state.syncing.bindable(), &AppManagerObject::syncingChanged);
  follow(state.isAuthenticated.bindable(), &AppManagerObject::isAuthenticatedChanged);
  follow(state.entities.bindable(), &AppManagerObject::entitiesChanged);
  // The records are copied once per change into shared values, then handed out as they are.
  notifiers_.push_back(state.account.bindable().addNotifier([this, keepAccount] {
    keepAccount();
    emit accountChanged();
  }));
  notifiers_.push_back(state.userView.bindable().addNotifier([this, keepUser] {
    keepUser();
    emit userChanged();
  }));
}

AppManagerObject::~AppManagerObject() = default;

QString AppManagerObject::uid() const {
  return text(store_->uid());
}
bool AppManagerObject::initialized() const {
  return store_->initialized();
}
bool AppManagerObject::syncingUser() const {
  return store_->syncingUser();
}
bool AppManagerObject::syncingAccount() const {
  return store_->syncingAccount();
}
bool AppManagerObject::syncingEntities() const {
  return store_->syncingEntities();
}
bool AppManagerObject::sessionRestorePending() const {
  return store_->sessionRestorePending();
}
bool AppManagerObject::sessionRestoreFailed() const {
  return store_->sessionRestoreFailed();
}
bool AppManagerObject::useSystemTimezone() const {
  return store_->useSystemTimezone();
}
QString AppManagerObject::autoDetectedTimezone() const {
  const auto zone = store_->autoDetectedTimezone();
  return zone ? QString::fromStdString(zone->timezone()) : QString();
}
QString AppManagerObject::autoDetectedTimezoneFailure() const {
  const auto failure = store_->autoDetectedTimezoneFailure();
  return failure ? QString::fromStdString(failure->errorDescription()) : QString();
}
QString AppManagerObject::minAppVersion() const {
  return text(store_->minAppVersion());
}
QString AppManagerObject::latestAppVersion() const {
  return text(store_->latestAppVersion());
}
bool AppManagerObject::recoverySignOutPending() const {
  return store_->recoverySignOutPending();
}
bool AppManagerObject::hasUser() const {
  return store_->hasUser();
}
bool AppManagerObject::hasAccount() const {
  return store_->hasAccount();
}
bool AppManagerObject::notOnboarded() const {
  return store_->notOnboarded();
}
bool AppManagerObject::onboarded() const {
  return store_->onboarded();
}
bool AppManagerObject::syncing() const {
  return store_->syncing();
}
bool AppManagerObject::isAuthenticated() const {
  return store_->isAuthenticated();
}
EntityList AppManagerObject::entities() const {
  return store_->entities();
}

}  // namespace meridale
