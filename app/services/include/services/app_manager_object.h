#pragma once

#include <qcoro/qcoroqmltask.h>
#include <QObject>
#include <QPropertyNotifier>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <state/shared_list.h>

#include "services/app_manager_state.h"

namespace meridale {

class AppManager;

using AccountPtr = std::shared_ptr<const Account>;
using EntityPtr = std::shared_ptr<const Entity>;
using EntityList = SharedList<Entity>;

// The store as the views see it: every state field and derived value of AppManager as a
// property whose signal fires only when the value changes, and the store's actions. Records and
// lists are handed out as shared immutable values, so a binding that reads them copies nothing.
// It follows whichever store the program sets (a sign-out replaces the store); without one it
// shows a store's initial values and every action answers false. UI thread only.
class AppManagerObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString uid READ uid NOTIFY uidChanged)
  Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)
  Q_PROPERTY(bool syncingUser READ syncingUser NOTIFY syncingUserChanged)
  Q_PROPERTY(bool syncingAccount READ syncingAccount NOTIFY syncingAccountChanged)
  Q_PROPERTY(bool syncingEntities READ syncingEntities NOTIFY syncingEntitiesChanged)
  Q_PROPERTY(
      bool sessionRestorePending READ sessionRestorePending NOTIFY sessionRestorePendingChanged)
  Q_PROPERTY(bool sessionRestoreFailed READ sessionRestoreFailed NOTIFY sessionRestoreFailedChanged)
  Q_PROPERTY(bool useSystemTimezone READ useSystemTimezone NOTIFY useSystemTimezoneChanged)
  Q_PROPERTY(
      QString autoDetectedTimezone READ autoDetectedTimezone NOTIFY autoDetectedTimezoneChanged)
  Q_PROPERTY(QString autoDetectedTimezoneFailure READ autoDetectedTimezoneFailure NOTIFY
                 autoDetectedTimezoneFailureChanged)
  Q_PROPERTY(QString minAppVersion READ minAppVersion NOTIFY minAppVersionChanged)
  Q_PROPERTY(QString latestAppVersion READ latestAppVersion NOTIFY latestAppVersionChanged)
  Q_PROPERTY(
      bool recoverySignOutPending READ recoverySignOutPending NOTIFY recoverySignOutPendingChanged)
  Q_PROPERTY(bool hasUser READ hasUser NOTIFY hasUserChanged)
  Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY hasAccountChanged)
  Q_PROPERTY(bool notOnboarded READ notOnboarded NOTIFY notOnboardedChanged)
  Q_PROPERTY(bool onboarded READ onboarded NOTIFY onboardedChanged)
  Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
  Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
  Q_PROPERTY(bool isAnonymous READ isAnonymous NOTIFY uidChanged)
  Q_PROPERTY(meridale::AccountPtr account READ account NOTIFY accountChanged)
  Q_PROPERTY(meridale::EntityPtr user READ user NOTIFY userChanged)
  Q_PROPERTY(meridale::EntityList entities READ entities NOTIFY entitiesChanged)
  Q_PROPERTY(int entityCount READ entityCount NOTIFY entitiesChanged)
  Q_PROPERTY(QStringList entityIds READ entityIds NOTIFY entitiesChanged)

 public:
  // The outcome of saveEntityThenTags.
  enum class SaveResult { Saved, EntityFailed, TagsFailed };
  Q_ENUM(SaveResult)

  explicit AppManagerObject(std::shared_ptr<AppManager> store = nullptr, QObject* parent = nullptr);
  ~AppManagerObject() override;

  // The one the views' `AppManager` singleton shows; the program sets its store.
  static AppManagerObject* instance();

  // Follows `store` from now on (none: the initial values); signals what differs.
  void setStore(std::shared_ptr<AppManager> store);
  const std::shared_ptr<AppManager>& store() const { return store_; }

  QString uid() const;
  bool initialized() const { return state().initialized.value(); }
  bool syncingUser() const { return state().syncingUser.value(); }
  bool syncingAccount() const { return state().syncingAccount.value(); }
  bool syncingEntities() const { return state().syncingEntities.value(); }
  bool sessionRestorePending() const { return state().sessionRestorePending.value(); }
  bool sessionRestoreFailed() const { return state().sessionRestoreFailed.value(); }
  bool useSystemTimezone() const { return state().useSystemTimezone.value(); }
  QString autoDetectedTimezone() const;
  QString autoDetectedTimezoneFailure() const;
  QString minAppVersion() const;
  QString latestAppVersion() const;
  bool recoverySignOutPending() const { return state().recoverySignOutPending.value(); }
  bool hasUser() const { return state().hasUser.value(); }
  bool hasAccount() const { return state().hasAccount.value(); }
  bool notOnboarded() const { return state().notOnboarded.value(); }
  bool onboarded() const { return state().onboarded.value(); }
  bool syncing() const { return state().syncing.value(); }
  bool isAuthenticated() const { return state().isAuthenticated.value(); }
  bool isAnonymous() const;
  AccountPtr account() const { return account_; }
  EntityPtr user() const { return user_; }
  EntityList entities() const { return state().entities.value(); }
  int entityCount() const { return static_cast<int>(entities().size()); }
  QStringList entityIds() const;

  // ---- reading records in views ----
  // The entity at `index` of `entities` (null outside the list).
  Q_INVOKABLE QVariant entityAt(int index) const;
  // A record (entity or account, shared or as stored JSON) as its JSON map; empty for others.
  Q_INVOKABLE QVariantMap toMap(const QVariant& record) const;

  // ---- actions: tasks whose `then` gets the result ----
  // Success as a boolean, like the store's own actions. An entity or account is what the
  // properties hand out, or its JSON map; one that cannot be read answers false.
  Q_INVOKABLE QCoro::QmlTask updateAccount(const QVariant& account, bool waitForServer = false);
  Q_INVOKABLE QCoro::QmlTask updateEntity(const QVariant& entity, bool waitForServer = false);
  // Answers a SaveResult; `tags` undefined leaves the tags as they are.
  Q_INVOKABLE QCoro::QmlTask saveEntityThenTags(const QVariant& entity,
                                                const QVariant& tags = QVariant());
  Q_INVOKABLE QCoro::QmlTask setTagsForEntity(const QString& entityId, const QStringList& tags);
  Q_INVOKABLE QCoro::QmlTask addEntityIdToAccount(const QString& entityId);
  Q_INVOKABLE QCoro::QmlTask removeEntityIdFromAccount(const QString& entityId);
  Q_INVOKABLE QCoro::QmlTask setEntityIdsOrder(const QStringList& order);
  // `entity` may also be an id of `entities`.
  Q_INVOKABLE QCoro::QmlTask deleteEntity(const QVariant& entity, bool waitForServer = false);
  Q_INVOKABLE QCoro::QmlTask updateUser(const QVariant& user, bool waitForServer = false);
  // `location` is a location's JSON map.
  Q_INVOKABLE QCoro::QmlTask updateManualUserLocation(const QVariant& location);
  Q_INVOKABLE QCoro::QmlTask setUseSystemTimezone(bool value);
  // The entity (shared), or null when it exists nowhere or cannot be read.
  Q_INVOKABLE QCoro::QmlTask getEntityById(const QString& id);
  Q_INVOKABLE void dismissSessionRestoreNotice();

 signals:
  void uidChanged();
  void initializedChanged();
  void syncingUserChanged();
  void syncingAccountChanged();
  void syncingEntitiesChanged();
  void sessionRestorePendingChanged();
  void sessionRestoreFailedChanged();
  void useSystemTimezoneChanged();
  void autoDetectedTimezoneChanged();
  void autoDetectedTimezoneFailureChanged();
  void minAppVersionChanged();
  void latestAppVersionChanged();
  void recoverySignOutPendingChanged();
  void hasUserChanged();
  void hasAccountChanged();
  void notOnboardedChanged();
  void onboardedChanged();
  void syncingChanged();
  void isAuthenticatedChanged();
  void accountChanged();
  void userChanged();
  void entitiesChanged();

 private:
  const AppManagerState& state() const;
  void attach();
  void keepRecords();
  template <typename T>
  void follow(QBindable<T> bindable, void (AppManagerObject::*signal)());

  std::shared_ptr<AppManager> store_;
  // What the views see while there is no store.
  std::unique_ptr<AppManagerState> initial_;
  AccountPtr account_;
  EntityPtr user_;
  std::vector<QPropertyNotifier> notifiers_;
};

}  // namespace meridale

Q_DECLARE_METATYPE(meridale::AccountPtr)
Q_DECLARE_METATYPE(meridale::EntityPtr)
Q_DECLARE_METATYPE(meridale::EntityList)
