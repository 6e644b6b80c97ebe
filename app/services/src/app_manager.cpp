/*
 * Brings the store up in two steps: the state is filled from local storage first, then the server
 * start confirms the session, attaches the document listeners and, if asked, waits for the first
 * data. Three completers, for user, account and entities, tell waiters when that data has come or
 * failed. Cloud writes pass through a hold that closes while a session is being restored, opens
 * once it is confirmed and is dropped when the session ends. Coroutines that use the store after a
 * wait check a weak pointer first, since the store may be gone by then.
 */
#include "services/app_manager.h"

// The facade: construction, the start from the cache and the cloud, session restore, dispose and
// reads.

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include <box_store/box.h>
#include <state/action.h>
#include <tazel_storage/tazel_storage.h>

#include "app_manager_detail.h"
#include "services/detached_task.h"

namespace meridale {

using namespace app_manager_detail;

AppManager::AppManager(Dependencies dependencies) : deps_(std::move(dependencies)) {
  if (!deps_.timers) deps_.timers = TimerSource::qt();
  if (!deps_.deviceTimezone) deps_.deviceTimezone = DeviceTimezoneSource::system();
  // The deleter does nothing because the instance is static and the pointer must not own it.
  if (!deps_.demo)
    deps_.demo = std::shared_ptr<const DemoMode>(&DemoMode::instance(), [](auto*) {});
  // Every write of the store goes through the hold, so a session being restored sends none.
  writeHold_ = std::make_shared<cloud::WriteHold>(deps_.db);
  // From here on deps_.db is the hold itself, so code in this class that uses deps_.db goes
  // through it without knowing.
  deps_.db = writeHold_;
  zoneFollower_ = std::make_shared<DeviceZoneFollower>(state_, deps_.deviceTimezone, deps_.settings,
                                                       deps_.system);
}

AppManager::~AppManager() {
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

// Turns false as soon as a user entity is in the state, even if the session stays anonymous.
bool AppManager::isInterruptedOnboarding() const {
  return isAnonymous() && !state_.user.value().has_value();
}

TazelStorage& AppManager::storage() const {
  // Throws the storage's own error while it is not initialised.
  return deps_.storage ? *deps_.storage : TazelStorage::instance();
}

// The state's uid wins over the one of the auth service. While a session is being restored the
// service has no user, but the state still holds the cached uid, so edits keep their address and
// wait in the hold.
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
  // Stays true for the whole of doInit, and is reset both on a result and on an exception. If the
  // store is gone the flag is gone with it, hence the guard before each reset.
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

// Returns true once the store counts as initialized. The cache goes first, so there is data to
// show before the network answers.
QCoro::Task<bool> AppManager::doInit(bool forceAwaitServer) {
  // Made once and kept over repeated calls; dispose resets it, so the next start makes a new one.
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
  zoneFollower_->start();
  // True means that part of the cache could not be read. The start then has to wait for the
  // server's data, whatever the caller asked for.
  if (initFromCache()) forceAwaitServer = true;
  logDebug("Cache initialization completed",
           Json{{"forceAwaitServer", forceAwaitServer}, {"cacheOnly", false}}, "init");
  const std::weak_ptr<AppManager> guard = weak_from_this();
  auto serverStart = initFromServer(forceAwaitServer);
  const bool fromServer = co_await std::move(serverStart);
  if (guard.expired()) co_return false;
  // A failed server start ends here, except while a recovery sign-out is pending: then the store
  // is marked as initialized all the same.
  if (!fromServer && !state_.recoverySignOutPending.value()) co_return false;
  state_.initialized.set(true);
  logInfo("Initialization complete", std::nullopt, "init");
  co_return true;
}

// Returns whether a cached part failed to load, not whether something was found. An absent uid and
// a discarded foreign cache both give false.
bool AppManager::initFromCache() {
  const std::string method = "_initFromCache";
  logInfo("_initFromCache() started", std::nullopt, method);
  auto& storage = this->storage();
  // The holders are made before the uid is looked at, because later local writes need them even
  // when nothing is cached yet.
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
  // Without a saved session there is nothing to load, so the completers end without an error and
  // the store counts as initialized before the server is asked.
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
  // User, account and entities each have their own try, so one damaged item does not keep the
  // others from loading; failed gathers the result.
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
    // An empty container leaves the state unset, so that nothing cached does not look like a
    // loaded list with no entities.
    if (!entities.empty()) state_.unsortedEntities.set(SharedList<Entity>(std::move(entities)));
  } catch (const std::exception& e) {
    logError("Error loading entities from cache", LogError::of(e), StackTrace::current(),
             std::nullopt, method);
    failed = true;
  }
  logInfo("_initFromCache() completed (UID exists)", std::nullopt, method);
  return failed;
}

// Clears state, pending writes and local storage of the previous user. The saved uid is left
// alone; initFromServer and checkAccountExistence save the new one right after calling this.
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
  // A storage error is only logged: the state is already cleared, and the new session should still
  // start. The holders are null until initFromCache has made them.
  try {
    if (userHolder_) userHolder_->remove();
    if (accountHolder_) accountHolder_->remove();
    if (entitiesContainer_) entitiesContainer_->clear();
  } catch (const std::exception& e) {
    logError("Error clearing another user's cache", LogError::of(e), StackTrace::current(),
             std::nullopt, "_discardForeignCache");
  }
}

// Returns false only when the store is gone or one of the first loads ended in an error. Going on
// from the cache, with the session still to be restored, counts as a successful start and gives
// true.
QCoro::Task<bool> AppManager::initFromServer(bool forceAwaitServer) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "_initFromServer";
  logInfo("_initFromServer() started", Json{{"forceAwaitServer", forceAwaitServer}}, method);
  auto current = deps_.auth ? deps_.auth->currentUser() : std::nullopt;
  state_.uid.set(current ? std::optional<std::string>(current->uid) : std::nullopt);
  if (!current) {
    // A saved uid without a signed-in user is treated as a session that may still come back, not
    // as a sign-out.
    if (auto cached = getLastSavedUid()) {
      logWarning(
          "Firebase settled with no user but a cached session exists; entering session-restore "
          "reconciliation instead of signing out.",
          Json{{"cachedUid", *cached}}, method);
      // Puts back the uid that was set to none above, so effectiveUid still names the cached user.
      state_.uid.set(cached);
      state_.sessionRestorePending.set(true);
      beginSessionRestoreReconciliation();
    }
    // Reached both when signed out and when restoring. Waiters are let go without an error, since
    // no listener is going to complete these.
    completeAccount();
    completeUser();
    completeEntities();
    co_return true;
  }
  const std::string uid = current->uid;
  // Read before saveLastSavedUid overwrites it; afterwards the two uids would match and a foreign
  // cache would go unnoticed.
  const auto cachedUid = getLastSavedUid();
  if (cachedUid && *cachedUid != uid) discardForeignCache(cachedUid, uid);
  saveLastSavedUid(uid);

  // The old completers may already be completed, which would end the wait below at once. They are
  // replaced before the listeners attach, so the first data completes the new ones.
  if (forceAwaitServer) {
    logDebug("Recreating completers for forceAwaitServer", std::nullopt, method);
    renewCompleters();
  }
  logInfo("Waiting for user authentication", std::nullopt, method);
  {
    // Bounded: a session the service never confirms (revoked, unreachable) must not hold the
    // start with a blank window.
    Completer<bool> authenticated;
    // A signed-in user or the timer settles this wait, whichever comes first. An event without a
    // user is ignored and the wait goes on.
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
    // Handled like a start without a user: writes are held, the restore watch begins, and the
    // start itself succeeds with what the cache gave.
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
    // Runs detached so that the timer can end the wait first. The result has three forms: none
    // when time ran out, true when a load failed, false when all three arrived.
    detachTask(guard, "awaitAllCompleters",
               awaitAllCompleters(userCompleter_, accountCompleter_, entitiesCompleter_),
               std::function<void(bool)>([settled](bool failed) mutable {
                 settled.complete(std::optional<bool>(failed));
               }));
    const std::optional<bool> failed = co_await settled.future();
    if (guard.expired()) co_return false;
    limit->cancel();
    // Running out of time is not a failure, and the start continues. Only an error reported by one
    // of the loads makes it return false.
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

// Assigning a new completer does not wake whoever waits on the old one, so waiters that must not
// hang have to be completed first, as dispose does.
void AppManager::renewCompleters() {
  userCompleter_ = Completer<void>();
  accountCompleter_ = Completer<void>();
  entitiesCompleter_ = Completer<void>();
}

// Whether any of the three ended with an error; waits for all of them. The completers are taken
// by value, so one replaced meanwhile is still awaited to its end.
QCoro::Task<bool> AppManager::awaitAllCompleters(Completer<void> user, Completer<void> account,
                                                 Completer<void> entities) {
  // Waiting in sequence costs nothing, as all three must end anyway. An error is noted and the
  // remaining ones are still awaited.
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

// Watches for the service to bring the user back, for a limited time. May be called again, since
// the earlier subscription and timer are cancelled first and only one watch runs. It returns at
// once; the outcome arrives through the two callbacks.
void AppManager::beginSessionRestoreReconciliation() {
  // Without a confirmed sign-in a write would go out unauthenticated and be refused: writes wait
  // until the session is restored.
  writeHold_->hold();
  sessionRestoreSubscription_.cancel();
  // Both callbacks can fire after the store is gone, and a strong pointer would keep it alive, so
  // they hold a weak one.
  std::weak_ptr<AppManager> weak = weak_from_this();
  sessionRestoreSubscription_ =
      deps_.auth->authStateChanges([weak](const std::optional<SessionUser>& user) {
        if (!user) return;
        if (auto self = weak.lock()) {
          detachTask(weak, "recoverRestoredSession", self->recoverRestoredSession(*user));
        }
      });
  if (sessionRestoreTimer_) sessionRestoreTimer_->cancel();
  // When the window ends only the two flags change. The subscription stays active and the writes
  // stay held, so a user who appears later is still recovered.
  sessionRestoreTimer_ = deps_.timers->start(kSessionRestoreWindow, [weak] {
    auto self = weak.lock();
    // Nothing to report if the session came back in the meantime.
    if (!self || !self->state_.sessionRestorePending.value()) return;
    self->logWarning("Session restore window elapsed with no user; showing the sign-in notice.");
    ActionScope scope;
    self->state_.sessionRestorePending.set(false);
    self->state_.sessionRestoreFailed.set(true);
  });
}

QCoro::Task<void> AppManager::recoverRestoredSession(SessionUser user) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  // The first user event cancels the subscription, so a second one that was already under way
  // finds it inactive and does not start the server twice. The same check stops an event that
  // arrives after dispose.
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
    // No wait for first data is needed, because the cached data is already in the state. If the
    // session is still not confirmed in time, initFromServer begins a new restore watch.
    auto serverStart = initFromServer(false);
    const bool started = co_await std::move(serverStart);
    if (guard.expired()) co_return;
    // This runs as a detached task with no caller to answer to, so a failure is logged rather than
    // passed on.
    if (!started) logError("Server initialization failed after session restore.");
  } catch (const std::exception& e) {
    if (guard.expired()) co_return;
    logError("Server initialization failed after session restore.", LogError::of(e),
             StackTrace::current());
  }
}

// Clears the notice only. The restore watch is untouched, so a late sign-in can still resume the
// session.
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
  // The callback keeps its own pointer to system, so it does not need the store to exist when it
  // runs.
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
// Shared body of the three complete methods. A null error means success, and each completer is
// settled once until renewCompleters replaces it.
void completeOne(AppManager& store, Completer<void>& completer, Atom<bool>& syncing,
                 const char* kind, const char* capitalised, std::exception_ptr error,
                 const std::optional<std::string>& method) {
  const std::string name = std::string("complete") + capitalised + "() called";
  store.logDebug(name,
                 Json{{"method", orNull(method)},
                      {"exception", error ? Json(errorText(error)) : Json(nullptr)},
                      {"isCompleted", completer.isCompleted()}},
                 std::string("complete") + capitalised);
  // Cleared before the check below, so data arriving after the first load also ends its syncing
  // state.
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

// Ends the session but leaves the object usable for another init. Timers and subscriptions stop
// first, so no callback can write into the state while it is being cleared.
QCoro::Task<void> AppManager::dispose() {
  zoneFollower_->stop();
  if (sessionRestoreTimer_) sessionRestoreTimer_->cancel();
  sessionRestoreSubscription_.cancel();
  authWaitSubscription_.cancel();
  userSubscription_.cancel();
  accountSubscription_.cancel();
  metaSubscription_.cancel();
  entitiesSubscription_.cancel();
  // Disposed before the account is cleared; otherwise the reaction would report the same uid once
  // more, now without an email.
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
  // Comes after the errors above: waiters of the old completers have been released, and the next
  // start gets fresh ones.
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
  // Looks in the cheapest place first: the demo data, then the entities already loaded, then the
  // cloud. A document that does not exist ends in an exception, not in an empty entity.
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

// The uid is fixed at the call, so a change of user needs a new subscription. Without a uid the
// returned subscription is empty and onAccount is not called.
cloud::CloudSubscription AppManager::streamAccount(std::function<void(const Account&)> onAccount) {
  auto uid = effectiveUid();
  if (!uid) return cloud::CloudSubscription();
  // The callbacks capture the demo data and the handler but not the store, so they do not depend
  // on its lifetime. That is also why they log through TazelLogger directly.
  return deps_.db->listenDocument(
      kAccounts, *uid,
      [onAccount, demo = deps_.demo](const cloud::DocumentSnapshot& snapshot) {
        if (!snapshot.exists()) return;
        try {
          // Copied because the id is added to it: the document's own id is put over whatever the
          // data holds under that key.
          Json data = *snapshot.data;
          data["id"] = snapshot.id;
          // An account that cannot be parsed is logged and skipped, so one bad snapshot does not
          // break the stream. An exception thrown by onAccount is caught here as well.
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
  // A demo entity does not change, so it is delivered once and no listener is attached. Callers
  // must expect onEntity to run before this method returns.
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

}  // namespace meridale
