#pragma once

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/location/timezone_model.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <state/atom.h>
#include <state/computed.h>
#include <state/reaction.h>
#include <tazel_logger/tazel_logger_mixin.h>
#include <tazel_storage/item_holder.h>
#include <tazel_storage/json_storage_container.h>

#include "services/account_results.h"
#include "services/account_writer.h"
#include "services/app_manager_state.h"
#include "services/auth_session.h"
#include "services/cloud_documents.h"
#include "services/completer.h"
#include "services/demo_mode.h"
#include "services/device_timezone.h"
#include "services/device_zone_follower.h"
#include "services/system_services.h"
#include "services/timer_source.h"
#include "services/write_hold.h"
#include "services/write_ledger.h"

namespace meridale {

class Box;
class TazelStorage;

// The central store of the signed-in user's data: account, own entity, shared entities and the
// session's uid. It starts from the local cache, follows the user's cloud documents, writes every
// change locally first and then to the cloud, and tracks each cloud write until the server
// acknowledges or refuses it. UI thread only; made with std::make_shared.
class AppManager : public TazelLoggerMixin<AppManager>,
                   public std::enable_shared_from_this<AppManager> {
 public:
  struct Dependencies {
    std::shared_ptr<cloud::CloudDocuments> db;
    std::shared_ptr<AuthSession> auth;
    std::shared_ptr<SystemServices> system;
    std::shared_ptr<DeviceTimezoneSource> deviceTimezone;
    std::shared_ptr<TimerSource> timers;
    Box* settings = nullptr;  // the box "settings"
    // The local cache; none: the process's storage, once it is initialised.
    std::shared_ptr<TazelStorage> storage;
    // Consulted before the store's own data; none: the process's hook.
    std::shared_ptr<const DemoMode> demo;
    // The full sign-out of the application; run by a recovery sign-out.
    std::function<QCoro::Task<void>()> signOut;
  };

  explicit AppManager(Dependencies dependencies);
  ~AppManager();
  AppManager(const AppManager&) = delete;
  AppManager& operator=(const AppManager&) = delete;

  // The observable state, for the views' surface (AppManagerObject).
  AppManagerState& state() { return state_; }

  // ---- start ----
  QCoro::Task<bool> init(bool forceAwaitServer = false);
  QCoro::Task<void> dispose();
  std::string toString() const;

  // ---- observable state ----
  std::optional<std::string> uid() const { return state_.uid.value(); }
  std::optional<Account> account() const { return state_.account.value(); }
  bool initialized() const { return state_.initialized.value(); }
  bool syncingUser() const { return state_.syncingUser.value(); }
  bool syncingAccount() const { return state_.syncingAccount.value(); }
  bool syncingEntities() const { return state_.syncingEntities.value(); }
  bool sessionRestorePending() const { return state_.sessionRestorePending.value(); }
  bool sessionRestoreFailed() const { return state_.sessionRestoreFailed.value(); }
  bool useSystemTimezone() const { return state_.useSystemTimezone.value(); }
  std::shared_ptr<const TimezoneModel> autoDetectedTimezone() const {
    return state_.autoDetectedTimezone.value();
  }
  std::optional<DeviceTimezoneFailure> autoDetectedTimezoneFailure() const {
    return state_.autoDetectedTimezoneFailure.value();
  }
  std::optional<std::string> minAppVersion() const { return state_.minAppVersion.value(); }
  std::optional<std::string> latestAppVersion() const { return state_.latestAppVersion.value(); }
  bool recoverySignOutPending() const { return state_.recoverySignOutPending.value(); }

  // ---- derived values ----
  std::optional<Entity> user() const { return state_.userView.value(); }
  bool hasUser() const { return state_.hasUser.value(); }
  bool hasAccount() const { return state_.hasAccount.value(); }
  bool notOnboarded() const { return state_.notOnboarded.value(); }
  bool onboarded() const { return state_.onboarded.value(); }
  bool syncing() const { return state_.syncing.value(); }
  bool isAuthenticated() const { return state_.isAuthenticated.value(); }
  // Shared, not copied: the list the views read.
  SharedList<Entity> entities() const { return state_.entities.value(); }
  // Not observable: whether the signed-in user is anonymous.
  bool isAnonymous() const;

  bool wasOnboardedAtLaunch = false;

  // ---- reads ----
  // Throws std::runtime_error("Entity not found.") when the entity exists nowhere.
  QCoro::Task<Entity> getEntityById(std::string id);
  cloud::CloudSubscription streamAccount(std::function<void(const Account&)> onAccount);
  cloud::CloudSubscription streamEntityById(const std::string& id,
                                            std::function<void(const Entity&)> onEntity);
  void dismissSessionRestoreNotice();

  std::optional<std::string> getLastSavedUid() const;
  void saveLastSavedUid(const std::string& uid);

  void completeUser(std::exception_ptr error = nullptr,
                    std::optional<std::string> method = std::nullopt);
  void completeAccount(std::exception_ptr error = nullptr,
                       std::optional<std::string> method = std::nullopt);
  void completeEntities(std::exception_ptr error = nullptr,
                        std::optional<std::string> method = std::nullopt);

  // ---- actions ----
  QCoro::Task<bool> updateAccount(Account account, bool waitForServer = false,
                                  std::chrono::milliseconds serverTimeout = kServerTimeout);
  QCoro::Task<bool> updateEntity(Entity entity, bool waitForServer = false);
  QCoro::Task<EntitySaveResult> saveEntityThenTags(
      Entity entity, std::optional<std::vector<std::string>> tags = std::nullopt);
  QCoro::Task<bool> setTagsForEntity(std::string entityId, std::vector<std::string> tags);
  QCoro::Task<bool> addEntityIdToAccount(std::string entityId);
  QCoro::Task<bool> removeEntityIdFromAccount(std::string entityId);
  QCoro::Task<bool> setEntityIdsOrder(std::vector<std::string> order);
  // False when the local removal failed or, with waitForServer, the server refused the delete
  // or the unlink.
  QCoro::Task<bool> deleteEntity(Entity entity, bool waitForServer = false);
  QCoro::Task<bool> updateUser(Entity user, bool waitForServer = false);
  QCoro::Task<bool> updateManualUserLocation(LocationModelPtr location);
  QCoro::Task<void> setUseSystemTimezone(bool value);
  QCoro::Task<AccountExistence> checkAccountExistence();
  QCoro::Task<SetupSessionResult> resolveSetupSession();

  const LocalWriteLedger& localWriteLedger() const { return localWriteLedger_; }

  static constexpr std::chrono::milliseconds kServerTimeout{10000};
  static constexpr std::chrono::milliseconds kRecoveryTimeout{4000};
  static constexpr std::chrono::milliseconds kSessionRestoreWindow{15000};
  // How long a start waits for the first authentication event and, when forced, for the first
  // data of the listeners, before it goes on from the cache or the signed-out state.
  static constexpr std::chrono::milliseconds kStartWaitLimit = kSessionRestoreWindow;
  // The pause after a refused account repair; it doubles with each refusal in a row.
  static constexpr std::chrono::milliseconds kRepairBackoff{30000};
  static constexpr std::chrono::milliseconds kRepairBackoffLimit{600000};

 private:
  QCoro::Task<bool> doInit(bool forceAwaitServer);
  bool initFromCache();
  QCoro::Task<bool> initFromServer(bool forceAwaitServer);
  void renewCompleters();
  static QCoro::Task<bool> awaitAllCompleters(Completer<void> user, Completer<void> account,
                                              Completer<void> entities);
  void beginSessionRestoreReconciliation();
  QCoro::Task<void> recoverRestoredSession(SessionUser user);
  // Drops cached data of another user, in memory and in the local cache.
  void discardForeignCache(const std::optional<std::string>& cachedUid, const std::string& uid);
  QCoro::Task<void> registerTriggers();

  void listenToDocumentChanges(const std::string& uid);
  QCoro::Task<void> userSubscriberListener(cloud::DocumentSnapshot snapshot, std::string uid);
  QCoro::Task<void> accountSubscriberListener(cloud::DocumentSnapshot snapshot, std::string uid);
  void entitiesSubscriberListener(const cloud::QuerySnapshot& snapshot);
  void metaListener(const cloud::DocumentSnapshot& snapshot);
  QCoro::Task<void> runOrDeferRecoverySignOut();
  // Re-creates a missing or malformed account document from the store's account: one repair at
  // a time, and none while backing off after a refusal.
  QCoro::Task<void> repairAccount(Account stored, std::string uid, bool missing);
  void retryAccountRepair();
  // Links the id into the account again, with its tags: a refused delete brings both back.
  // Links the entity again with its tags, back at its place in `order` (the user's order
  // before it was unlinked).
  QCoro::Task<void> relinkEntity(std::string id, std::vector<std::string> tags,
                                 std::vector<std::string> order);
  bool isInterruptedOnboarding() const;

  QCoro::Task<ServerWriteOutcome> syncLocalWrite(
      std::string label, RevertAction revert, int ticket, cloud::CloudWritePtr write,
      bool waitForServer, std::string ledgerKey,
      std::chrono::milliseconds serverTimeout = kServerTimeout);
  QCoro::Task<bool> boundedAccountFieldWrite(std::string label,
                                             std::optional<Account> previousAccount, int ticket,
                                             cloud::CloudWritePtr write);
  // Puts the account back locally: observable and cache item.
  void restoreAccount(const std::optional<Account>& previous);
  void storeAccount(const Account& account);
  std::optional<std::string> effectiveUid() const;
  TazelStorage& storage() const;
  AccountWriter& accountWriter();
  TagSlotPruner& tagSlotPruner();

  Dependencies deps_;
  AppManagerState state_;
  std::shared_ptr<cloud::WriteHold> writeHold_;
  std::shared_ptr<DeviceZoneFollower> zoneFollower_;

  bool initInProgress_ = false;
  cloud::CloudSubscription authWaitSubscription_;
  cloud::CloudSubscription userSubscription_;
  cloud::CloudSubscription accountSubscription_;
  cloud::CloudSubscription metaSubscription_;
  cloud::CloudSubscription entitiesSubscription_;
  std::unique_ptr<Reaction> crashReportUserReaction_;
  Completer<void> userCompleter_;
  Completer<void> accountCompleter_;
  Completer<void> entitiesCompleter_;
  cloud::CloudSubscription sessionRestoreSubscription_;
  std::shared_ptr<TimerHandle> sessionRestoreTimer_;
  std::shared_ptr<JsonItemHolder<Account>> accountHolder_;
  std::shared_ptr<JsonStorageContainer<Entity>> entitiesContainer_;
  std::shared_ptr<JsonItemHolder<Entity>> userHolder_;
  std::shared_ptr<AccountWriter> accountWriter_;
  std::shared_ptr<TagSlotPruner> tagSlotPruner_;
  bool repairRunning_ = false;
  bool repairBackingOff_ = false;
  std::chrono::milliseconds repairBackoff_{0};
  std::shared_ptr<TimerHandle> repairBackoffTimer_;
  // The account listener's last snapshot, handled again when a back-off ends.
  std::optional<cloud::DocumentSnapshot> lastAccountSnapshot_;
  std::string listeningUid_;
  LocalWriteLedger localWriteLedger_;
  // Bumped by dispose: refusals of writes made before it revert nothing.
  int epoch_ = 0;
};

}  // namespace meridale
