#include "services/app_manager.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include <box_store/box.h>
#include <state/action.h>
#include <tazel_storage/tazel_storage.h>

#include "services/demo_mode.h"
#include "services/detached_task.h"

namespace meridale {

namespace {

const char* const kEntities = "entities";
const char* const kAccounts = "accounts";
const char* const kLastUid = "last_uid";

std::string entityKey(const std::string& id) {
  return "entity:" + id;
}

std::string errorText(std::exception_ptr error) {
  return error ? LogError::of(error).message : std::string();
}

Json orNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

template <typename T>
std::string describe(const std::optional<T>& value) {
  if (!value) return "null";
  return value->toJson().dump();
}

std::string describe(const std::vector<Entity>& entities) {
  std::string out = "[";
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (i > 0) out += ", ";
    out += entities[i].toJson().dump();
  }
  return out + "]";
}

std::string boolText(bool value) {
  return value ? "true" : "false";
}

}  // namespace

AppManager::AppManager(Dependencies dependencies)
    : deps_(std::move(dependencies)), timezoneListener_([](const LocalTimezoneEvent&) {}) {
  if (!deps_.timers) deps_.timers = TimerSource::qt();
  if (!deps_.deviceTimezone) deps_.deviceTimezone = DeviceTimezoneSource::system();
  if (!deps_.demo)
    deps_.demo = std::shared_ptr<const DemoMode>(&DemoMode::instance(), [](auto*) {});
  // Every write of the store goes through the hold, so a session being restored sends none.
  writeHold_ = std::make_shared<cloud::WriteHold>(deps_.db);
  deps_.db = writeHold_;
  // The watcher is process-wide: dispose and the destructor detach this listener before the
  // store goes.
  timezoneListener_ = LocalTimezoneListener(
      [this](const LocalTimezoneEvent& event) { onSystemTimezoneChanged(event); });
}

AppManager::~AppManager() {
  detachTimezoneWatcher();
  if (tagSlotPruner_) tagSlotPruner_->cancel();
  // Wake whoever still waits for this start: they find the store gone and end.
  auto gone = std::make_exception_ptr(std::logic_error("The store was disposed."));
  userCompleter_.completeError(gone);
  accountCompleter_.completeError(gone);
  entitiesCompleter_.completeError(gone);
}

bool AppManager::isAnonymous() const {
  if (!deps_.auth) return false;
  auto current = deps_.auth->currentUser();
  return current && current->isAnonymous;
}

bool AppManager::isInterruptedOnboarding() const {
  return isAnonymous() && !state_.user.value().has_value();
}

TazelStorage& AppManager::storage() const {
  // Throws the storage's own error while it is not initialised.
  return deps_.storage ? *deps_.storage : TazelStorage::instance();
}

std::optional<std::string> AppManager::effectiveUid() const {
  if (auto uid = state_.uid.value()) return uid;
  if (deps_.auth) {
    if (auto current = deps_.auth->currentUser()) return current->uid;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- start

QCoro::Task<bool> AppManager::init(bool forceAwaitServer) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  logInfo("Initializing...", Json{{"forceAwaitServer", forceAwaitServer}, {"cacheOnly", false}},
          "init");
  initInProgress_ = true;
  try {
    auto starting = doInit(forceAwaitServer);
    const bool result = co_await std::move(starting);
    if (guard.expired()) co_return false;
    initInProgress_ = false;
    co_return result;
  } catch (...) {
    if (!guard.expired()) initInProgress_ = false;
    throw;
  }
}

QCoro::Task<bool> AppManager::doInit(bool forceAwaitServer) {
  if (!crashReportUserReaction_) {
    crashReportUserReaction_ = Reaction::make<std::optional<CrashReportUser>>(
        "_AppManager.crashReportUser",
        [this]() -> std::optional<CrashReportUser> {
          auto uid = state_.uid.value();
          if (!uid) return std::nullopt;
          auto account = state_.account.value();
          return CrashReportUser{*uid, account ? account->email() : std::nullopt};
        },
        [this](const std::optional<CrashReportUser>& user) {
          if (deps_.system) deps_.system->setCrashReportUser(user);
        });
  }
  initializeSystemTimezone();
  if (initFromCache()) forceAwaitServer = true;
  logDebug("Cache initialization completed",
           Json{{"forceAwaitServer", forceAwaitServer}, {"cacheOnly", false}}, "init");
  const std::weak_ptr<AppManager> guard = weak_from_this();
  auto serverStart = initFromServer(forceAwaitServer);
  const bool fromServer = co_await std::move(serverStart);
  if (guard.expired()) co_return false;
  if (!fromServer && !state_.recoverySignOutPending.value()) co_return false;
  state_.initialized.set(true);
  logInfo("Initialization complete", std::nullopt, "init");
  co_return true;
}

bool AppManager::initFromCache() {
  const std::string method = "_initFromCache";
  logInfo("_initFromCache() started", std::nullopt, method);
  auto& storage = this->storage();
  accountHolder_ = storage.jsonItemHolder<Account>(
      "account", [](const Json& json) { return Account::fromJson(json); },
      [](const Account& account) { return account.toJson(); });
  entitiesContainer_ = storage.jsonContainer<Entity>(
      "entities", [](JsonView json) { return Entity::fromJson(json); },
      [](const Entity& entity) { return entity.id(); },
      [](const Entity& entity) { return entity.toJson(); });
  userHolder_ = storage.jsonItemHolder<Entity>(
      "user", [](JsonView json) { return Entity::fromJson(json); },
      [](const Entity& entity) { return entity.toJson(); });

  const auto cachedUid = getLastSavedUid();
  state_.uid.set(cachedUid);
  logDebug("Retrieved UID from cache: " + cachedUid.value_or("null"), std::nullopt, method);
  if (!cachedUid) {
    logInfo("UID is null, completing all completers", std::nullopt, method);
    completeAccount(nullptr, method);
    completeUser(nullptr, method);
    completeEntities(nullptr, method);
    state_.initialized.set(true);
    logInfo("_initFromCache() completed (UID null)", std::nullopt, method);
    return false;
  }
  // The cache belongs to the user who wrote it: a session of someone else never sees it.
  if (deps_.auth) {
    if (auto current = deps_.auth->currentUser(); current && current->uid != *cachedUid) {
      discardForeignCache(cachedUid, current->uid);
      logInfo("_initFromCache() completed (UID exists)", std::nullopt, method);
      return false;
    }
  }

  bool failed = false;
  ActionScope scope;
  try {
    if (userHolder_->exists()) {
      if (auto user = userHolder_->get()) state_.user.set(fixUserForPhotoSource(*user));
    }
  } catch (const std::exception& e) {
    logError("Error loading user from cache", LogError::of(e), StackTrace::current(), std::nullopt,
             method);
    failed = true;
  }
  try {
    if (accountHolder_->exists()) {
      if (auto account = accountHolder_->get()) state_.account.set(*account);
    }
  } catch (const std::exception& e) {
    logError("Error loading account from cache", LogError::of(e), StackTrace::current(),
             std::nullopt, method);
    failed = true;
  }
  try {
    auto entities = entitiesContainer_->getValues();
    if (!entities.empty()) state_.unsortedEntities.set(SharedList<Entity>(std::move(entities)));
  } catch (const std::exception& e) {
    logError("Error loading entities from cache", LogError::of(e), StackTrace::current(),
             std::nullopt, method);
    failed = true;
  }
  logInfo("_initFromCache() completed (UID exists)", std::nullopt, method);
  return failed;
}

void AppManager::discardForeignCache(const std::optional<std::string>& cachedUid,
                                     const std::string& uid) {
  logWarning("Cached data belongs to another user; discarding it.",
             Json{{"cachedUid", orNull(cachedUid)}, {"uid", uid}}, "_discardForeignCache");
  {
    ActionScope scope;
    state_.user.set(std::nullopt);
    state_.account.set(std::nullopt);
    state_.unsortedEntities.set(std::nullopt);
  }
  // Writes of the other user still in flight must not restore their data over this session;
  // those still held never go out.
  ++epoch_;
  writeHold_->drop("The session of another user ended.");
  try {
    if (userHolder_) userHolder_->remove();
    if (accountHolder_) accountHolder_->remove();
    if (entitiesContainer_) entitiesContainer_->clear();
  } catch (const std::exception& e) {
    logError("Error clearing another user's cache", LogError::of(e), StackTrace::current(),
             std::nullopt, "_discardForeignCache");
  }
}

QCoro::Task<bool> AppManager::initFromServer(bool forceAwaitServer) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "_initFromServer";
  logInfo("_initFromServer() started", Json{{"forceAwaitServer", forceAwaitServer}}, method);
  auto current = deps_.auth ? deps_.auth->currentUser() : std::nullopt;
  state_.uid.set(current ? std::optional<std::string>(current->uid) : std::nullopt);
  if (!current) {
    if (auto cached = getLastSavedUid()) {
      logWarning(
          "Firebase settled with no user but a cached session exists; entering session-restore "
          "reconciliation instead of signing out.",
          Json{{"cachedUid", *cached}}, method);
      state_.uid.set(cached);
      state_.sessionRestorePending.set(true);
      beginSessionRestoreReconciliation();
    }
    completeAccount();
    completeUser();
    completeEntities();
    co_return true;
  }
  const std::string uid = current->uid;
  const auto cachedUid = getLastSavedUid();
  if (cachedUid && *cachedUid != uid) discardForeignCache(cachedUid, uid);
  saveLastSavedUid(uid);

  if (forceAwaitServer) {
    logDebug("Recreating completers for forceAwaitServer", std::nullopt, method);
    renewCompleters();
  }
  logInfo("Waiting for user authentication", std::nullopt, method);
  {
    // Bounded: a session the service never confirms (revoked, unreachable) must not hold the
    // start with a blank window.
    Completer<bool> authenticated;
    authWaitSubscription_ = deps_.auth->authStateChanges(
        [authenticated](const std::optional<SessionUser>& user) mutable {
          if (user) authenticated.complete(true);
        });
    auto limit = deps_.timers->start(kStartWaitLimit,
                                     [authenticated]() mutable { authenticated.complete(false); });
    const bool confirmed = co_await authenticated.future();
    if (guard.expired()) co_return false;
    limit->cancel();
    authWaitSubscription_.cancel();
    if (!confirmed) {
      logWarning("No authentication event within the start's time limit; going on from the cache.",
                 Json{{"uid", uid}}, method);
      state_.sessionRestorePending.set(true);
      beginSessionRestoreReconciliation();
      completeAccount();
      completeUser();
      completeEntities();
      co_return true;
    }
    logInfo("User authenticated", std::nullopt, method);
  }
  // The session is confirmed: what was written while it was being restored goes out now.
  if (writeHold_->isHolding()) {
    logInfo("Sending the writes held during session restore.",
            Json{{"count", writeHold_->heldCount()}}, method);
    writeHold_->release();
  }
  logInfo("About to listen to document changes", std::nullopt, method);
  listenToDocumentChanges(uid);
  logInfo("Listening to document changes completed", std::nullopt, method);

  if (forceAwaitServer) {
    logInfo("Waiting for user, account, and entities to be initialized", std::nullopt, method);
    // Bounded like the wait for the user: after the limit the start goes on from what the cache
    // holds, and the listeners keep filling in.
    Completer<std::optional<bool>> settled;  // whether any failed; none when out of time
    auto limit = deps_.timers->start(
        kStartWaitLimit, [settled]() mutable { settled.complete(std::optional<bool>()); });
    detachTask(guard, "awaitAllCompleters",
               awaitAllCompleters(userCompleter_, accountCompleter_, entitiesCompleter_),
               std::function<void(bool)>([settled](bool failed) mutable {
                 settled.complete(std::optional<bool>(failed));
               }));
    const std::optional<bool> failed = co_await settled.future();
    if (guard.expired()) co_return false;
    limit->cancel();
    if (!failed) {
      logWarning(
          "The first data did not arrive within the start's time limit; going on from the "
          "cache.",
          std::nullopt, method);
    } else if (*failed) {
      co_return false;
    } else {
      logInfo("User, account, and entities initialized", std::nullopt, method);
    }
  }
  logInfo("_initFromServer() completed", std::nullopt, method);
  auto registering = registerTriggers();
  co_await std::move(registering);
  co_return true;
}

void AppManager::renewCompleters() {
  userCompleter_ = Completer<void>();
  accountCompleter_ = Completer<void>();
  entitiesCompleter_ = Completer<void>();
}

// Whether any of the three ended with an error; waits for all of them. The completers are taken
// by value, so one replaced meanwhile is still awaited to its end.
QCoro::Task<bool> AppManager::awaitAllCompleters(Completer<void> user, Completer<void> account,
                                                 Completer<void> entities) {
  bool failed = false;
  try {
    co_await user.future();
  } catch (...) {
    failed = true;
  }
  try {
    co_await account.future();
  } catch (...) {
    failed = true;
  }
  try {
    co_await entities.future();
  } catch (...) {
    failed = true;
  }
  co_return failed;
}

void AppManager::beginSessionRestoreReconciliation() {
  // Without a confirmed sign-in a write would go out unauthenticated and be refused: writes wait
  // until the session is restored.
  writeHold_->hold();
  sessionRestoreSubscription_.cancel();
  std::weak_ptr<AppManager> weak = weak_from_this();
  sessionRestoreSubscription_ =
      deps_.auth->authStateChanges([weak](const std::optional<SessionUser>& user) {
        if (!user) return;
        if (auto self = weak.lock()) {
          detachTask(weak, "recoverRestoredSession", self->recoverRestoredSession(*user));
        }
      });
  if (sessionRestoreTimer_) sessionRestoreTimer_->cancel();
  sessionRestoreTimer_ = deps_.timers->start(kSessionRestoreWindow, [weak] {
    auto self = weak.lock();
    if (!self || !self->state_.sessionRestorePending.value()) return;
    self->logWarning("Session restore window elapsed with no user; showing the sign-in notice.");
    ActionScope scope;
    self->state_.sessionRestorePending.set(false);
    self->state_.sessionRestoreFailed.set(true);
  });
}

QCoro::Task<void> AppManager::recoverRestoredSession(SessionUser user) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  if (!sessionRestoreSubscription_.isActive()) co_return;
  sessionRestoreSubscription_.cancel();
  if (sessionRestoreTimer_) sessionRestoreTimer_->cancel();
  logInfo("Session restored; resuming server initialization.", Json{{"uid", user.uid}},
          "_recoverRestoredSession");
  {
    ActionScope scope;
    state_.sessionRestorePending.set(false);
    state_.sessionRestoreFailed.set(false);
  }
  try {
    auto serverStart = initFromServer(false);
    const bool started = co_await std::move(serverStart);
    if (guard.expired()) co_return;
    if (!started) logError("Server initialization failed after session restore.");
  } catch (const std::exception& e) {
    if (guard.expired()) co_return;
    logError("Server initialization failed after session restore.", LogError::of(e),
             StackTrace::current());
  }
}

void AppManager::dismissSessionRestoreNotice() {
  state_.sessionRestoreFailed.set(false);
}

QCoro::Task<void> AppManager::registerTriggers() {
  logInfo("Registering triggers", std::nullopt, "_registerTriggers");
  if (!deps_.system) co_return;
  auto system = deps_.system;
  std::vector<std::shared_ptr<EventTrigger>> triggers{
      std::make_shared<MinimumSlidersSlidTrigger>(system),
      std::make_shared<MinimumEventRecordedTrigger>(system, "event_entity_edited", 2, true),
      std::make_shared<MinimumEventRecordedTrigger>(system, "event_tags_filtered", 3, true)};
  system->triggerOnEvents(
      std::move(triggers), [system]() { return system->showInAppRatingDialog(); },
      "Rating Trigger");
}

std::optional<std::string> AppManager::getLastSavedUid() const {
  // An empty uid names no session.
  auto uid = storage().getString(kLastUid);
  if (uid && uid->empty()) return std::nullopt;
  return uid;
}

void AppManager::saveLastSavedUid(const std::string& uid) {
  storage().setString(kLastUid, uid);
}

namespace {
void completeOne(AppManager& store, Completer<void>& completer, Atom<bool>& syncing,
                 const char* kind, const char* capitalised, std::exception_ptr error,
                 const std::optional<std::string>& method) {
  const std::string name = std::string("complete") + capitalised + "() called";
  store.logDebug(name,
                 Json{{"method", orNull(method)},
                      {"exception", error ? Json(errorText(error)) : Json(nullptr)},
                      {"isCompleted", completer.isCompleted()}},
                 std::string("complete") + capitalised);
  syncing.set(false);
  if (completer.isCompleted()) {
    store.logDebug(std::string(capitalised) + " completer already completed, skipping",
                   std::nullopt, method);
  } else if (!error) {
    store.logDebug(std::string("Completing ") + kind + " completer successfully", std::nullopt,
                   method);
    completer.complete();
  } else {
    store.logError(std::string("Completing ") + kind + " completer with exception",
                   LogError::of(error), std::nullopt, std::nullopt, method);
    completer.completeError(error);
  }
}
}  // namespace

void AppManager::completeUser(std::exception_ptr error, std::optional<std::string> method) {
  completeOne(*this, userCompleter_, state_.syncingUser, "user", "User", error, method);
}
void AppManager::completeAccount(std::exception_ptr error, std::optional<std::string> method) {
  completeOne(*this, accountCompleter_, state_.syncingAccount, "account", "Account", error, method);
}
void AppManager::completeEntities(std::exception_ptr error, std::optional<std::string> method) {
  completeOne(*this, entitiesCompleter_, state_.syncingEntities, "entities", "Entities", error,
              method);
}

QCoro::Task<void> AppManager::dispose() {
  detachTimezoneWatcher();
  {
    ActionScope scope;
    state_.autoDetectedTimezone.set(nullptr);
    state_.autoDetectedTimezoneFailure.set(std::nullopt);
  }
  if (sessionRestoreTimer_) sessionRestoreTimer_->cancel();
  sessionRestoreSubscription_.cancel();
  authWaitSubscription_.cancel();
  userSubscription_.cancel();
  accountSubscription_.cancel();
  metaSubscription_.cancel();
  entitiesSubscription_.cancel();
  if (crashReportUserReaction_) {
    crashReportUserReaction_->dispose();
    crashReportUserReaction_.reset();
  }
  {
    ActionScope scope;
    state_.initialized.set(false);
    state_.account.set(std::nullopt);
    state_.user.set(std::nullopt);
  }
  // Work still running for this session writes nothing more, and waiters of its start end.
  if (tagSlotPruner_) tagSlotPruner_->cancel();
  tagSlotPruner_.reset();
  if (repairBackoffTimer_) repairBackoffTimer_->cancel();
  lastAccountSnapshot_.reset();
  auto disposed = std::make_exception_ptr(std::logic_error("The store was disposed."));
  userCompleter_.completeError(disposed);
  accountCompleter_.completeError(disposed);
  entitiesCompleter_.completeError(disposed);
  renewCompleters();
  // Writes still in flight belong to the session that ends here; held ones never go out.
  ++epoch_;
  writeHold_->drop("The store was disposed.");
  co_return;
}

std::string AppManager::toString() const {
  std::ostringstream out;
  out << "account: " << describe(account()) << ",\nuser: " << describe(user())
      << ",\nhasUser: " << boolText(hasUser()) << ",\nhasAccount: " << boolText(hasAccount())
      << ",\nnotOnboarded: " << boolText(notOnboarded())
      << ",\nonboarded: " << boolText(onboarded()) << ",\nsyncing: " << boolText(syncing())
      << ",\nisAuthenticated: " << boolText(isAuthenticated())
      << ",\nentities: " << describe(entities()) << "\n    ";
  return out.str();
}

// ---------------------------------------------------------------- reads

QCoro::Task<Entity> AppManager::getEntityById(std::string id) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  if (auto demo = deps_.demo->entityById(id)) co_return *demo;
  if (auto unsorted = state_.unsortedEntities.value()) {
    for (const auto& entity : *unsorted) {
      if (entity.id() == id) co_return entity;
    }
  }
  auto reading = deps_.db->get(kEntities, id, cloud::ReadSource::defaultSource);
  const cloud::DocumentSnapshot doc = co_await std::move(reading);
  if (!doc.exists()) throw std::runtime_error("Entity not found.");
  co_return Entity::fromJson(*doc.data);
}

cloud::CloudSubscription AppManager::streamAccount(std::function<void(const Account&)> onAccount) {
  auto uid = effectiveUid();
  if (!uid) return cloud::CloudSubscription();
  return deps_.db->listenDocument(
      kAccounts, *uid,
      [onAccount, demo = deps_.demo](const cloud::DocumentSnapshot& snapshot) {
        if (!snapshot.exists()) return;
        try {
          Json data = *snapshot.data;
          data["id"] = snapshot.id;
          onAccount(demo->decorateOrNull(Account::fromJson(data)));
        } catch (const std::exception& e) {
          TazelLogger::error<AppManager>("Error reading the account",
                                         {.error = LogError::of(e), .method = "streamAccount"});
        }
      },
      [](std::exception_ptr error) {
        TazelLogger::error<AppManager>("Error from account stream",
                                       {.error = LogError::of(error), .method = "streamAccount"});
      });
}

cloud::CloudSubscription AppManager::streamEntityById(const std::string& id,
                                                      std::function<void(const Entity&)> onEntity) {
  if (auto demo = deps_.demo->entityById(id)) {
    onEntity(*demo);
    return cloud::CloudSubscription();
  }
  return deps_.db->listenDocument(
      kEntities, id,
      [onEntity](const cloud::DocumentSnapshot& snapshot) {
        if (!snapshot.exists()) return;
        try {
          onEntity(Entity::fromJson(*snapshot.data));
        } catch (const std::exception& e) {
          TazelLogger::error<AppManager>("Error reading an entity",
                                         {.error = LogError::of(e), .method = "streamEntityById"});
        }
      },
      [](std::exception_ptr error) {
        TazelLogger::error<AppManager>("Error from entity stream", {.error = LogError::of(error),
                                                                    .method = "streamEntityById"});
      });
}

// ---------------------------------------------------------------- listeners

void AppManager::listenToDocumentChanges(const std::string& uid) {
  std::weak_ptr<AppManager> weak = weak_from_this();
  listeningUid_ = uid;
  userSubscription_ = deps_.db->listenDocument(
      kEntities, uid,
      [weak, uid](const cloud::DocumentSnapshot& snapshot) {
        if (auto self = weak.lock()) {
          detachTask(weak, "_userSubscriberListener", self->userSubscriberListener(snapshot, uid));
        }
      },
      [weak](std::exception_ptr error) {
        auto self = weak.lock();
        if (!self) return;
        self->logError("Error from user subscription", LogError::of(error), StackTrace::current());
        self->completeUser(error);
      });
  accountSubscription_ = deps_.db->listenDocument(
      kAccounts, uid,
      [weak, uid](const cloud::DocumentSnapshot& snapshot) {
        if (auto self = weak.lock()) {
          detachTask(weak, "_accountSubscriberListener",
                     self->accountSubscriberListener(snapshot, uid));
        }
      },
      [weak](std::exception_ptr error) {
        auto self = weak.lock();
        if (!self) return;
        self->logError("Error from account subscription.", LogError::of(error),
                       StackTrace::current());
        self->completeAccount(error);
      });
  cloud::CloudQuery query{kEntities,
                          {cloud::QueryFilter{"users", cloud::QueryFilter::Op::arrayContains, uid},
                           cloud::QueryFilter{"id", cloud::QueryFilter::Op::notEqual, uid}}};
  entitiesSubscription_ = deps_.db->listenQuery(
      query,
      [weak](const cloud::QuerySnapshot& snapshot) {
        if (auto self = weak.lock()) {
          detachTask(weak, "_entitiesSubscriberListener",
                     self->entitiesSubscriberListener(snapshot));
        }
      },
      [weak](std::exception_ptr error) {
        auto self = weak.lock();
        if (!self) return;
        self->logError("Error from entities subscription", LogError::of(error),
                       StackTrace::current());
        self->completeEntities(error);
      });
  metaSubscription_ = deps_.db->listenDocument(
      "meta", "meta",
      [weak](const cloud::DocumentSnapshot& snapshot) {
        if (auto self = weak.lock()) self->metaListener(snapshot);
      },
      [weak](std::exception_ptr error) {
        if (auto self = weak.lock()) {
          self->logError("Error from meta subscription", LogError::of(error),
                         StackTrace::current());
        }
      });
}

QCoro::Task<void> AppManager::userSubscriberListener(cloud::DocumentSnapshot snapshot,
                                                     std::string uid) {
  const std::string method = "_userSubscriberListener";
  try {
    std::optional<Entity> changed;
    {
      ActionScope scope;
      state_.syncingUser.set(true);
      if (!snapshot.exists()) {
        logWarning("User data from server is null. Relying on cached user if exists");
        completeUser(nullptr, method);
        co_return;
      }
      const Json& data = *snapshot.data;
      const auto id = data.find("id");
      if (id == data.end() || !id->is_string() || id->get<std::string>() != uid) {
        logWarning("User doc malformed (id missing or mismatched); keeping cached user.",
                   Json{{"docId", id == data.end() ? Json(nullptr) : *id}, {"uid", uid}});
        completeUser(nullptr, method);
        co_return;
      }
      Entity entity = Entity::fromJson(data);
      if (!snapshot.hasPendingWrites) localWriteLedger_.mark("user");
      const Entity shown = fixUserForPhotoSource(entity);
      if (state_.user.value() != shown) {
        state_.user.set(shown);
        changed = entity;
      }
    }
    // Completed once the action's writes are visible: its waiters read derived values.
    completeUser(nullptr, method);
    if (changed) userHolder_->set(*changed);
  } catch (const std::exception& e) {
    logError("Error in user subscriber listener", LogError::of(e), StackTrace::current(),
             snapshot.data ? *snapshot.data : Json(nullptr));
    completeUser(nullptr, method);
  }
}

QCoro::Task<void> AppManager::accountSubscriberListener(cloud::DocumentSnapshot snapshot,
                                                        std::string uid) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "_accountSubscriberListener";
  try {
    logDebug("Account data from server updated.");
    // Only an account of this user may repair this user's document.
    auto stored = state_.account.value();
    if (stored && !stored->id().empty() && stored->id() != uid) stored.reset();

    const bool missing = !snapshot.exists();
    bool malformed = false;
    Json docId = nullptr;
    if (!missing) {
      const auto id = snapshot.data->find("id");
      docId = id == snapshot.data->end() ? Json(nullptr) : *id;
      malformed = !docId.is_string() || docId.get<std::string>() != uid;
    }
    if (missing || malformed) {
      lastAccountSnapshot_ = snapshot;
      if (missing) {
        logWarning("Account data from server is null.");
      } else {
        logWarning("Account doc malformed (id missing or mismatched). Recovering.",
                   Json{{"docId", docId}, {"uid", uid}});
      }
      if (!stored && isInterruptedOnboarding()) {
        logWarning(missing ? "No account doc yet for an anonymous pre-setup session; leaving it "
                             "to /setup."
                           : "Malformed account doc for an anonymous pre-setup session; leaving "
                             "it to /setup.");
        completeAccount(nullptr, method);
        co_return;
      }
      if (!stored) {
        logWarning(missing ? "Since account data from server is null & local account is null, "
                             "forcefully signing out."
                           : "Account malformed and no local cache; signing out.");
        completeAccount(std::make_exception_ptr(std::logic_error(
                            missing ? "Account absent and no cached account."
                                    : "Account doc malformed and no cached account.")),
                        method);
        auto signingOut = runOrDeferRecoverySignOut();
        co_await std::move(signingOut);
        co_return;
      }
      auto repairing = repairAccount(*stored, uid, missing);
      co_await std::move(repairing);
      if (guard.expired()) co_return;
      completeAccount(nullptr, method);
      co_return;
    }

    Json data = *snapshot.data;
    data["id"] = snapshot.id;
    const Account account = Account::fromJson(data);
    bool changed = false;
    lastAccountSnapshot_.reset();
    if (!snapshot.hasPendingWrites) {
      // The server has the document: the repair is done and its back-off ends. A pending copy
      // (the repair's own write) proves nothing yet.
      repairBackoff_ = std::chrono::milliseconds(0);
      repairBackingOff_ = false;
      if (repairBackoffTimer_) repairBackoffTimer_->cancel();
    }
    {
      ActionScope scope;
      if (!snapshot.hasPendingWrites) localWriteLedger_.mark("account");
      if (!account.orphanedTagSlots().empty()) {
        auto& pruner = tagSlotPruner();
        detachTask(std::weak_ptr<TagSlotPruner>(tagSlotPruner_), "TagSlotPruner.prune",
                   pruner.prune(account, uid));
      }
      if (state_.account.value() != account) {
        state_.account.set(account);
        changed = true;
      }
    }
    completeAccount(nullptr, method);
    if (changed) accountHolder_->set(account);
  } catch (const std::exception& e) {
    if (guard.expired()) co_return;
    logError("Error from account subscription", LogError::of(e), StackTrace::current());
    completeAccount(std::current_exception(), method);
  }
}

QCoro::Task<void> AppManager::repairAccount(Account stored, std::string uid, bool missing) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "_accountSubscriberListener";
  // Each refusal restores the view, which brings a new snapshot of the missing document: without
  // these two rules the repair would retry without end.
  if (repairRunning_) {
    logDebug("An account repair is already running; this snapshot starts none.", std::nullopt,
             method);
    co_return;
  }
  if (repairBackingOff_) {
    logWarning("Backing off after a refused account repair; this snapshot starts none.",
               Json{{"retryInMs", repairBackoff_.count()}}, method);
    co_return;
  }
  if (missing) logWarning("Recovering missing server account doc from local cache.");
  repairRunning_ = true;
  Account::Changes changes;
  changes.id = uid;
  auto repairing = updateAccount(stored.copyWith(changes), true, kRecoveryTimeout);
  const bool repaired = co_await std::move(repairing);
  if (guard.expired()) co_return;
  repairRunning_ = false;
  if (repaired) co_return;
  logWarning(missing ? "Failed to recover missing account doc; will retry on next snapshot."
                     : "Failed to recover malformed account doc; will retry on next snapshot.");
  repairBackoff_ = repairBackoff_.count() == 0 ? kRepairBackoff
                                               : std::min(repairBackoff_ * 2, kRepairBackoffLimit);
  repairBackingOff_ = true;
  if (repairBackoffTimer_) repairBackoffTimer_->cancel();
  repairBackoffTimer_ = deps_.timers->start(repairBackoff_, [guard] {
    if (auto self = guard.lock()) self->retryAccountRepair();
  });
}

void AppManager::retryAccountRepair() {
  repairBackingOff_ = false;
  // Only a document still missing or malformed is handled again.
  if (!lastAccountSnapshot_ || !accountSubscription_.isActive()) return;
  detachTask(weak_from_this(), "_accountSubscriberListener",
             accountSubscriberListener(*lastAccountSnapshot_, listeningUid_));
}

QCoro::Task<void> AppManager::entitiesSubscriberListener(cloud::QuerySnapshot snapshot) {
  const std::string method = "_entitiesSubscriberListener";
  try {
    logDebug("[streamEntities] updating entities...");
    std::vector<Entity> list;
    list.reserve(snapshot.docs.size());
    for (const auto& doc : snapshot.docs) {
      // Anyone who lists this user can share a document: one that cannot be read is skipped,
      // never the whole list.
      try {
        list.push_back(Entity::fromJson(doc.data ? *doc.data : Json(nullptr)));
      } catch (const std::exception& e) {
        logError("[streamEntities] Skipping a shared entity that cannot be read", LogError::of(e),
                 std::nullopt, Json{{"entityId", doc.id}}, method);
      }
    }
    bool same = false;
    std::optional<SharedList<Entity>> previous;
    SharedList<Entity> received(std::move(list));
    {
      ActionScope scope;
      previous = state_.unsortedEntities.value();
      same = previous && previous->items() == received.items();
      if (!same) state_.unsortedEntities.set(received);
    }
    // Completed once the action's writes are visible: its waiters read derived values.
    completeEntities(nullptr, method);
    if (same) {
      logDebug("[streamEntities] entities are the same. Skipping update.");
      co_return;
    }
    // The cache mirrors the list. Cache writes are synchronous, so two deliveries never
    // interleave: each brings the container in step in one stretch. With the previous list
    // known (it mirrors the container) only what changed is written.
    if (!previous) {
      entitiesContainer_->clear();
      entitiesContainer_->addAll(received.items());
    } else {
      std::unordered_map<std::string_view, const Entity*> before;
      before.reserve(previous->size());
      for (const auto& entity : *previous) before.emplace(entity.id(), &entity);
      std::vector<Entity> changed;
      for (const auto& entity : received) {
        auto found = before.find(entity.id());
        if (found == before.end() || !(*found->second == entity)) changed.push_back(entity);
        if (found != before.end()) before.erase(found);
      }
      for (const auto& [id, entity] : before) entitiesContainer_->remove(std::string(id));
      if (!changed.empty()) entitiesContainer_->addAll(changed);
    }
    logDebug("[streamEntities] entities updated.");
  } catch (const std::exception& e) {
    logError("[streamEntities] Error updating entities", LogError::of(e), StackTrace::current());
    completeEntities(std::current_exception(), method);
  }
}

void AppManager::metaListener(const cloud::DocumentSnapshot& snapshot) {
  if (!snapshot.exists()) return;
  const Json& data = *snapshot.data;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto found = data.find(key);
    if (found == data.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  ActionScope scope;
  state_.minAppVersion.set(text("min_version"));
  state_.latestAppVersion.set(text("latest_version"));
}

QCoro::Task<void> AppManager::runOrDeferRecoverySignOut() {
  if (initInProgress_) {
    logWarning("Deferring forced signOut until init() returns.");
    state_.recoverySignOutPending.set(true);
    co_return;
  }
  if (deps_.signOut) {
    auto signingOut = deps_.signOut();
    co_await std::move(signingOut);
  }
}

// ---------------------------------------------------------------- device time zone

void AppManager::initializeSystemTimezone() {
  const bool follow = deps_.settings && deps_.settings->getBool("use_system_timezone", false);
  state_.useSystemTimezone.set(follow);
  if (follow) {
    resolveAndApplySystemTimezone();
    attachTimezoneWatcher();
  }
}

void AppManager::resolveAndApplySystemTimezone(std::optional<NamedLocalTimezone> zone) {
  auto source = deps_.deviceTimezone;
  const auto resolution = resolveDeviceTimezoneWithDiagnostics([&]() -> NamedLocalTimezone {
    if (zone) return *zone;
    return source->getTimeZone();
  });
  ActionScope scope;
  if (!resolution.failure) {
    const auto current = state_.autoDetectedTimezone.value();
    if (!current || !(*current == *resolution.model))
      state_.autoDetectedTimezone.set(resolution.model);
    state_.autoDetectedTimezoneFailure.set(std::nullopt);
    return;
  }
  state_.autoDetectedTimezoneFailure.set(resolution.failure);
  logWarning("The device timezone is unavailable or unsupported.",
             Json{{"systemValue", orNull(resolution.failure->systemValue)},
                  {"error", resolution.failure->errorDescription()},
                  {"stackTrace", orNull(resolution.failure->stackTrace)}});
}

void AppManager::attachTimezoneWatcher() {
  if (timezoneWatcherAttached_) return;
  try {
    deps_.deviceTimezone->addListener(timezoneListener_);
    timezoneWatcherAttached_ = true;
  } catch (const std::exception& e) {
    logError("Could not watch the device timezone", LogError::of(e), StackTrace::current());
  }
}

void AppManager::detachTimezoneWatcher() {
  if (!timezoneWatcherAttached_) return;
  deps_.deviceTimezone->removeListener(timezoneListener_);
  timezoneWatcherAttached_ = false;
}

void AppManager::onSystemTimezoneChanged(const LocalTimezoneEvent& event) {
  if (const auto* changed = std::get_if<LocalTimezoneChanged>(&event)) {
    resolveAndApplySystemTimezone(changed->zone());
    detachTask(weak_from_this(), "_refreshHomeWidgetsForTimezone", refreshHomeWidgetsForTimezone());
    return;
  }
  const auto& unavailable = std::get<LocalTimezoneUnavailable>(event);
  state_.autoDetectedTimezoneFailure.set(
      DeviceTimezoneFailure{std::nullopt, std::make_exception_ptr(unavailable.exception()),
                            StackTrace::current().toString()});
  logWarning("The device timezone became unavailable.",
             Json{{"exception", unavailable.exception().toString()}});
}

QCoro::Task<void> AppManager::refreshHomeWidgetsForTimezone() {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  try {
    if (deps_.system) {
      auto refreshing = deps_.system->updateHomeWidget("System timezone changed");
      co_await std::move(refreshing);
    }
  } catch (const std::exception& e) {
    if (guard.expired()) co_return;
    logError("Failed to refresh home widgets after a timezone change.", LogError::of(e),
             StackTrace::current());
  }
}

// ---------------------------------------------------------------- tracked writes

QCoro::Task<ServerWriteOutcome> AppManager::syncLocalWrite(
    std::string label, RevertAction revert, int ticket, cloud::CloudWritePtr write,
    bool waitForServer, std::string ledgerKey, std::chrono::milliseconds serverTimeout) {
  std::weak_ptr<AppManager> weak = weak_from_this();
  const int epoch = epoch_;
  auto onRefusal = [weak, label, ledgerKey, revert, ticket, epoch](std::exception_ptr error) {
    auto store = weak.lock();
    if (!store) return;
    store->logError("Server refused a write; reverting the local copy.", LogError::of(error),
                    StackTrace::current(), Json{{"write", label}});
    if (store->epoch_ != epoch) {
      // A refusal after sign-out must not touch what the next session keeps.
      store->logWarning("Not reverting a refused write; its session has ended.",
                        Json{{"write", label}}, "revertRefusedWrite");
      return;
    }
    revertRefusedWrite(label, ledgerKey, store->localWriteLedger_, revert, ticket);
  };
  if (!waitForServer) {
    trackServerWrite(write, onRefusal);
    co_return ServerWriteOutcome::pending;
  }
  auto waiting = awaitServerWrite(write, label, onRefusal, *deps_.timers, serverTimeout);
  co_return co_await std::move(waiting);
}

void AppManager::storeAccount(const Account& account) {
  state_.account.set(account);
  accountHolder_->set(account);
}

void AppManager::restoreAccount(const std::optional<Account>& previous) {
  state_.account.set(previous);
  if (previous) {
    accountHolder_->set(*previous);
  } else {
    accountHolder_->remove();
  }
}

QCoro::Task<bool> AppManager::boundedAccountFieldWrite(std::string label,
                                                       std::optional<Account> previousAccount,
                                                       int ticket, cloud::CloudWritePtr write) {
  std::weak_ptr<AppManager> weak = weak_from_this();
  auto syncing = syncLocalWrite(
      label,
      [weak, previousAccount] {
        if (auto store = weak.lock()) store->restoreAccount(previousAccount);
      },
      ticket, write, true, "account");
  const auto outcome = co_await std::move(syncing);
  co_return outcome != ServerWriteOutcome::rejected;
}

AccountWriter& AppManager::accountWriter() {
  if (!accountWriter_) accountWriter_ = std::make_shared<AccountWriter>(deps_.db);
  return *accountWriter_;
}

TagSlotPruner& AppManager::tagSlotPruner() {
  if (!tagSlotPruner_) {
    accountWriter();
    tagSlotPruner_ = std::make_shared<TagSlotPruner>(deps_.db, accountWriter_);
  }
  return *tagSlotPruner_;
}

// ---------------------------------------------------------------- actions

QCoro::Task<bool> AppManager::updateAccount(Account account, bool waitForServer,
                                            std::chrono::milliseconds serverTimeout) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const auto uid = effectiveUid();
  if (!uid) co_return false;
  try {
    logDebug("[updateAccount] updating account...", std::nullopt, "updateAccount");
    state_.syncingAccount.set(true);
    const auto previous = state_.account.value();
    const int ticket = localWriteLedger_.mark("account");
    storeAccount(account);
    auto write = deps_.db->set(kAccounts, *uid, account.toJson(), true);
    std::weak_ptr<AppManager> weak = guard;
    write->onSettled([weak](std::exception_ptr) {
      if (auto store = weak.lock()) {
        store->logDebug("[updateAccount] server updated.", std::nullopt, "updateAccount");
      }
    });
    auto syncing = syncLocalWrite(
        "accounts/" + *uid,
        [weak, previous] {
          if (auto store = weak.lock()) store->restoreAccount(previous);
        },
        ticket, write, waitForServer, "account", serverTimeout);
    const auto outcome = co_await std::move(syncing);
    if (guard.expired()) co_return outcome != ServerWriteOutcome::rejected;
    state_.syncingAccount.set(false);
    if (outcome == ServerWriteOutcome::rejected) co_return false;
    logDebug("[updateAccount] account updated.", std::nullopt, "updateAccount");
    co_return true;
  } catch (const std::exception& e) {
    if (guard.expired()) co_return false;
    state_.syncingAccount.set(false);
    logError("[updateAccount] Error updating account", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<bool> AppManager::updateEntity(Entity entity, bool waitForServer) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "updateEntity";
  try {
    logDebug("[updateEntity] updating entity...", std::nullopt, method);
    state_.syncingEntities.set(true);
    const std::string id = entity.id();
    std::optional<Entity> previous;
    try {
      previous = entitiesContainer_->get(id);
    } catch (const std::exception& e) {
      // An unreadable cached copy must not block the save: the server's copy (as the listener
      // brought it) or, without one, the given entity is what a refusal puts back.
      logWarning("[updateEntity] The cached copy cannot be read; reverting to the server's copy.",
                 Json{{"entityId", id}, {"error", e.what()}}, method);
      previous = entity;
      if (const auto unsorted = state_.unsortedEntities.value()) {
        for (const auto& known : *unsorted) {
          if (known.id() == id) previous = known;
        }
      }
    }
    const std::string key = entityKey(id);
    const int ticket = localWriteLedger_.mark(key);
    entitiesContainer_->add(entity);
    auto write = deps_.db->set(kEntities, id, entity.toJson(), true);
    std::weak_ptr<AppManager> weak = guard;
    write->onSettled([weak](std::exception_ptr) {
      if (auto store = weak.lock()) {
        store->logDebug("[updateEntity] server updated.", std::nullopt, "updateEntity");
      }
    });
    std::optional<QCoro::Task<bool>> link;
    const auto account = state_.account.value();
    if (!account || std::find(account->entityIds().begin(), account->entityIds().end(), id) ==
                        account->entityIds().end()) {
      link = addEntityIdToAccount(id);
    }
    auto syncing = syncLocalWrite(
        "entities/" + id,
        [weak, id, previous] {
          auto store = weak.lock();
          if (!store) return;
          if (previous) {
            store->entitiesContainer_->add(*previous);
          } else {
            store->entitiesContainer_->remove(id);
          }
        },
        ticket, write, waitForServer, key);
    if (link && !waitForServer) {
      detachTask(guard, "addEntityIdToAccount", std::move(*link));
      link.reset();
    }
    const auto outcome = co_await std::move(syncing);
    if (guard.expired()) co_return false;
    if (outcome == ServerWriteOutcome::rejected) {
      if (link) detachTask(guard, "addEntityIdToAccount", std::move(*link));
      state_.syncingEntities.set(false);
      co_return false;
    }
    bool result = true;
    if (link) {
      result = co_await std::move(*link);
      if (guard.expired()) co_return false;
    }
    state_.syncingEntities.set(false);
    logDebug("[updateEntity] entity updated.", std::nullopt, method);
    co_return result;
  } catch (const std::exception& e) {
    if (guard.expired()) co_return false;
    state_.syncingEntities.set(false);
    logError("[updateEntity] Error updating entity", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<EntitySaveResult> AppManager::saveEntityThenTags(
    Entity entity, std::optional<std::vector<std::string>> tags) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string id = entity.id();
  auto saving = updateEntity(std::move(entity), true);
  if (!co_await std::move(saving)) co_return EntitySaveResult::entityFailed;
  if (guard.expired()) co_return EntitySaveResult::tagsFailed;
  if (tags) {
    auto tagging = setTagsForEntity(id, withoutDuplicates(*tags));
    if (!co_await std::move(tagging)) {
      co_return EntitySaveResult::tagsFailed;
    }
  }
  co_return EntitySaveResult::saved;
}

QCoro::Task<bool> AppManager::addEntityIdToAccount(std::string entityId) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  try {
    const auto uid = effectiveUid();
    const auto account = state_.account.value();
    if (!uid || !account) co_return false;
    const auto& ids = account->entityIds();
    if (std::find(ids.begin(), ids.end(), entityId) != ids.end()) co_return true;
    const int ticket = localWriteLedger_.mark("account");
    std::vector<std::string> newIds = withoutDuplicates(ids);
    newIds.push_back(entityId);
    Account::Changes changes;
    changes.entityIds = std::move(newIds);
    storeAccount(account->copyWith(changes));
    auto write = accountWriter().addEntityId(entityId, *uid);
    auto writing = boundedAccountFieldWrite("accounts/" + *uid + " entityIds+=" + entityId, account,
                                            ticket, write);
    co_return co_await std::move(writing);
  } catch (const std::exception& e) {
    logError("Error in addEntityIdToAccount", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<bool> AppManager::removeEntityIdFromAccount(std::string entityId) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  try {
    const auto uid = effectiveUid();
    const auto account = state_.account.value();
    if (!uid || !account) co_return false;
    const int ticket = localWriteLedger_.mark("account");
    EntityTags tags = account->tags();
    tags.erase(entityId);
    std::vector<std::string> ids;
    for (const auto& id : withoutDuplicates(account->entityIds())) {
      if (id != entityId) ids.push_back(id);
    }
    Account::Changes changes;
    changes.entityIds = std::move(ids);
    changes.tags = std::move(tags);
    storeAccount(account->copyWith(changes));
    auto write = accountWriter().removeEntityId(entityId, *uid);
    auto writing = boundedAccountFieldWrite("accounts/" + *uid + " entityIds-=" + entityId, account,
                                            ticket, write);
    co_return co_await std::move(writing);
  } catch (const std::exception& e) {
    logError("Error in removeEntityIdFromAccount", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<bool> AppManager::setEntityIdsOrder(std::vector<std::string> order) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  try {
    const auto uid = effectiveUid();
    const auto account = state_.account.value();
    if (!uid || !account) co_return false;
    Account::Changes changes;
    changes.entityIds = AccountWriter::mergeEntityIdsOrder(account->entityIds(), order);
    const int ticket = localWriteLedger_.mark("account");
    storeAccount(account->copyWith(changes));
    auto write = accountWriter().writeEntityIdsOrder(*changes.entityIds, *uid);
    auto writing =
        boundedAccountFieldWrite("accounts/" + *uid + " entityIds order", account, ticket, write);
    co_return co_await std::move(writing);
  } catch (const std::exception& e) {
    logError("Error in setEntityIdsOrder", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<bool> AppManager::setTagsForEntity(std::string entityId,
                                               std::vector<std::string> tags) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  try {
    const auto uid = effectiveUid();
    const auto account = state_.account.value();
    if (!uid || !account) co_return false;
    EntityTags newTags = account->tags();
    if (!tags.empty()) {
      newTags.set(entityId, withoutDuplicates(tags));
    } else {
      newTags.erase(entityId);
    }
    const int ticket = localWriteLedger_.mark("account");
    Account::Changes changes;
    changes.tags = std::move(newTags);
    storeAccount(account->copyWith(changes));
    auto write = accountWriter().setTagsForEntity(entityId, tags, *uid);
    auto writing =
        boundedAccountFieldWrite("accounts/" + *uid + " tags." + entityId, account, ticket, write);
    co_return co_await std::move(writing);
  } catch (const std::exception& e) {
    logError("Error in setTagsForEntity", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<bool> AppManager::deleteEntity(Entity entity, bool waitForServer) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "deleteEntity";
  try {
    logDebug("[deleteEntity] deleting entity...", std::nullopt, method);
    state_.syncingEntities.set(true);
    const std::string id = entity.id();
    std::optional<Entity> previous;
    try {
      previous = entitiesContainer_->get(id);
    } catch (const std::exception&) {
      // An unreadable cached copy is not worth restoring.
    }
    // What the unlink takes away, so that a refused delete puts the link back with the entity.
    const auto account = state_.account.value();
    const bool wasLinked =
        account && std::find(account->entityIds().begin(), account->entityIds().end(), id) !=
                       account->entityIds().end();
    std::vector<std::string> tags;
    if (account) {
      if (const auto* found = account->tags().find(id)) tags = *found;
    }
    // The delete supersedes every earlier write of the entity: their refusals restore nothing.
    const std::string key = entityKey(id);
    const int ticket = localWriteLedger_.mark(key);
    if (auto unsorted = state_.unsortedEntities.value()) {
      std::vector<Entity> kept = unsorted->items();
      std::erase_if(kept, [&](const Entity& e) { return e.id() == id; });
      state_.unsortedEntities.set(SharedList<Entity>(std::move(kept)));
    }
    entitiesContainer_->remove(id);
    auto unlink = removeEntityIdFromAccount(id);
    auto write = deps_.db->remove(kEntities, id);
    std::weak_ptr<AppManager> weak = guard;
    write->onSettled([weak](std::exception_ptr) {
      if (auto store = weak.lock()) {
        store->logDebug("[deleteEntity] server updated.", std::nullopt, "deleteEntity");
      }
    });
    auto syncing = syncLocalWrite(
        "entities/" + id + " (delete)",
        [weak, previous, wasLinked, tags] {
          auto store = weak.lock();
          if (!store || !previous) return;
          store->entitiesContainer_->add(*previous);
          std::vector<Entity> unsorted =
              store->state_.unsortedEntities.value().value_or(SharedList<Entity>()).items();
          if (std::none_of(unsorted.begin(), unsorted.end(),
                           [&](const Entity& e) { return e.id() == previous->id(); })) {
            unsorted.push_back(*previous);
            store->state_.unsortedEntities.set(SharedList<Entity>(std::move(unsorted)));
          }
          // The entity is back only when the account lists it again: the unlink may have been
          // accepted.
          if (wasLinked) {
            detachTask(weak, "relinkEntity", store->relinkEntity(previous->id(), tags));
          }
        },
        ticket, write, waitForServer, key);
    if (!waitForServer) detachTask(guard, "removeEntityIdFromAccount", std::move(unlink));
    const auto outcome = co_await std::move(syncing);
    if (guard.expired()) co_return false;
    bool result = outcome != ServerWriteOutcome::rejected;
    if (waitForServer) {
      result = (co_await std::move(unlink)) && result;
      if (guard.expired()) co_return false;
    }
    state_.syncingEntities.set(false);
    if (result) {
      logDebug("[deleteEntity] entity deleted.", std::nullopt, method);
    } else {
      logError("[deleteEntity] The server refused deleting the entity");
    }
    co_return result;
  } catch (const std::exception& e) {
    if (guard.expired()) co_return false;
    state_.syncingEntities.set(false);
    logError("[deleteEntity] Error deleting entity", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<void> AppManager::relinkEntity(std::string id, std::vector<std::string> tags) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  auto linking = addEntityIdToAccount(id);
  const bool linked = co_await std::move(linking);
  if (guard.expired() || !linked || tags.empty()) co_return;
  auto tagging = setTagsForEntity(id, std::move(tags));
  co_await std::move(tagging);
}

QCoro::Task<bool> AppManager::updateUser(Entity user, bool waitForServer) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "updateUser";
  const auto uid = effectiveUid();
  if (!uid) co_return false;
  try {
    logDebug("[updateUser] updating user...", std::nullopt, method);
    state_.syncingUser.set(true);
    const auto previous = state_.user.value();
    const int ticket = localWriteLedger_.mark("user");
    const Entity stored =
        persistableUserWithManualTimezone(user, state_.useSystemTimezone.value(), previous);
    state_.user.set(fixUserForPhotoSource(stored));
    userHolder_->set(stored);
    auto write = deps_.db->set(kEntities, *uid, stored.toJson(), true);
    std::weak_ptr<AppManager> weak = guard;
    write->onSettled([weak](std::exception_ptr) {
      if (auto store = weak.lock()) {
        store->logDebug("[updateUser] server updated.", std::nullopt, "updateUser");
      }
    });
    auto syncing = syncLocalWrite(
        "entities/" + *uid + " (user)",
        [weak, previous] {
          auto store = weak.lock();
          if (!store) return;
          store->state_.user.set(previous);
          if (previous) {
            store->userHolder_->set(*previous);
          } else {
            store->userHolder_->remove();
          }
        },
        ticket, write, waitForServer, "user");
    const auto outcome = co_await std::move(syncing);
    state_.syncingUser.set(false);
    if (outcome == ServerWriteOutcome::rejected) co_return false;
    logDebug("[updateUser] user updated.", std::nullopt, method);
    co_return true;
  } catch (const std::exception& e) {
    state_.syncingUser.set(false);
    logError("[updateUser] Error updating user", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<bool> AppManager::updateManualUserLocation(LocationModelPtr location) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const auto current = user();
  if (state_.useSystemTimezone.value() || !current) co_return false;
  Entity::Changes changes;
  changes.userLocation = std::move(location);
  auto saving = updateUser(current->copyWith(changes));
  co_return co_await std::move(saving);
}

QCoro::Task<void> AppManager::setUseSystemTimezone(bool value) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  if (deps_.settings) deps_.settings->put("use_system_timezone", value);
  state_.useSystemTimezone.set(value);
  if (value) {
    resolveAndApplySystemTimezone();
    attachTimezoneWatcher();
  } else {
    detachTimezoneWatcher();
    ActionScope scope;
    state_.autoDetectedTimezone.set(nullptr);
    state_.autoDetectedTimezoneFailure.set(std::nullopt);
  }
  try {
    if (deps_.system) {
      auto refreshing = deps_.system->updateHomeWidget("System timezone changed");
      co_await std::move(refreshing);
    }
  } catch (const std::exception& e) {
    logError("Failed to refresh home widgets after changing Auto Detect.", LogError::of(e),
             StackTrace::current());
  }
}

QCoro::Task<AccountExistence> AppManager::checkAccountExistence() {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  logDebug("Checking if account exists...");
  const auto current = deps_.auth ? deps_.auth->currentUser() : std::nullopt;
  if (!current) {
    logWarning("No current user found. Cannot check if account exists.");
    co_return AccountExistence{AccountNotFound{}};
  }
  logDebug("Current user UID: " + current->uid);
  auto reading = fetchAccountExistence(*deps_.db, current->uid);
  AccountExistence result = co_await std::move(reading);
  if (const auto* failure = std::get_if<AccountReadError>(&result)) {
    logError("Error checking if account exists", LogError::of(failure->error));
    co_return result;
  }
  const auto cachedUid = getLastSavedUid();
  if (cachedUid && *cachedUid != current->uid) discardForeignCache(cachedUid, current->uid);
  state_.uid.set(current->uid);
  saveLastSavedUid(current->uid);
  logDebug(std::string("Account exists: ") +
           boolText(std::holds_alternative<AccountExists>(result)));
  co_return result;
}

QCoro::Task<SetupSessionResult> AppManager::resolveSetupSession() {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  auto auth = deps_.auth;
  auto resolving = meridale::resolveSetupSession(
      auth->currentUser(), [auth] { return auth->signInAnonymously(); }, *deps_.timers);
  co_return co_await std::move(resolving);
}

}  // namespace meridale
