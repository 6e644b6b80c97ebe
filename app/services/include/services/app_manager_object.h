#pragma once

#include <QObject>
#include <QPropertyNotifier>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <state/shared_list.h>

namespace meridale {

class AppManager;

using AccountPtr = std::shared_ptr<const Account>;
using EntityPtr = std::shared_ptr<const Entity>;
using EntityList = SharedList<Entity>;

// The store as the views see it: every state field and derived value of AppManager as a
// property whose signal fires only when the value changes. Records and lists are handed out as
// shared immutable values, so a binding that reads them copies nothing. The actions stay on
// AppManager. UI thread only; it must not outlive the store.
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
  Q_PROPERTY(meridale::AccountPtr account READ account NOTIFY accountChanged)
  Q_PROPERTY(meridale::EntityPtr user READ user NOTIFY userChanged)
  Q_PROPERTY(meridale::EntityList entities READ entities NOTIFY entitiesChanged)
  Q_PROPERTY(int entityCount READ entityCount NOTIFY entitiesChanged)

 public:
  explicit AppManagerObject(std::shared_ptr<AppManager> store, QObject* parent = nullptr);
  ~AppManagerObject() override;

  QString uid() const;
  bool initialized() const;
  bool syncingUser() const;
  bool syncingAccount() const;
  bool syncingEntities() const;
  bool sessionRestorePending() const;
  bool sessionRestoreFailed() const;
  bool useSystemTimezone() const;
  QString autoDetectedTimezone() const;
  QString autoDetectedTimezoneFailure() const;
  QString minAppVersion() const;
  QString latestAppVersion() const;
  bool recoverySignOutPending() const;
  bool hasUser() const;
  bool hasAccount() const;
  bool notOnboarded() const;
  bool onboarded() const;
  bool syncing() const;
  bool isAuthenticated() const;
  AccountPtr account() const { return account_; }
  EntityPtr user() const { return user_; }
  EntityList entities() const;
  int entityCount() const { return static_cast<int>(entities().size()); }

  AppManager& store() const { return *store_; }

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
  template <typename T>
  void follow(QBindable<T> bindable, void (AppManagerObject::*signal)());

  std::shared_ptr<AppManager> store_;
  AccountPtr account_;
  EntityPtr user_;
  std::vector<QPropertyNotifier> notifiers_;
};

}  // namespace meridale

Q_DECLARE_METATYPE(meridale::AccountPtr)
Q_DECLARE_METATYPE(meridale::EntityPtr)
Q_DECLARE_METATYPE(meridale::EntityList)
