/*
 * Applies edits to the account and the user entity locally first, then sends them to the cloud and
 * reports how the write ended. The account field setters share one path: read the uid and the
 * account, mark the change in the ledger, store the changed copy, build a narrow write through the
 * account writer and await it with a time bound. updateAccount and updateUser write the whole
 * document instead and pass along a callback that puts the previous value back. The session checks
 * at the end decide which uid the store works with and how a setup session is obtained.
 */
#include "services/app_manager.h"

// Account and user actions: the account document and its fields, the user entity, the session
// checks.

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

// Returns false without a uid, on a rejected write and on an exception. Every other outcome gives
// true, so true does not prove that the server has confirmed the change.
QCoro::Task<bool> AppManager::updateAccount(Account account, bool waitForServer,
                                            std::chrono::milliseconds serverTimeout) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const auto uid = effectiveUid();
  if (!uid) co_return false;
  try {
    logDebug("[updateAccount] updating account...", std::nullopt, "updateAccount");
    state_.syncingAccount.set(true);
    // Must be read before storeAccount replaces the value, since the undo callback below needs the
    // old one. It may be empty, if no account was loaded.
    const auto previous = state_.account.value();
    const int ticket = localWriteLedger_.mark("account");
    storeAccount(account);
    auto write = deps_.db->set(kAccounts, *uid, account.toJson(), true);
    std::weak_ptr<AppManager> weak = guard;
    // The write can settle long after this call, even after the store is gone, so the callback
    // holds a weak pointer.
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
    // With the store gone no member may be touched, but the outcome is a local value and can still
    // answer the caller.
    if (guard.expired()) co_return outcome != ServerWriteOutcome::rejected;
    state_.syncingAccount.set(false);
    if (outcome == ServerWriteOutcome::rejected) co_return false;
    logDebug("[updateAccount] account updated.", std::nullopt, "updateAccount");
    co_return true;
  } catch (const std::exception& e) {
    if (guard.expired()) co_return false;
    // The flag was set before the failure; left as it is, the account would seem to be syncing
    // forever.
    state_.syncingAccount.set(false);
    logError("[updateAccount] Error updating account", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

QCoro::Task<bool> AppManager::addEntityIdToAccount(std::string entityId) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  try {
    const auto uid = effectiveUid();
    const auto account = state_.account.value();
    if (!uid || !account) co_return false;
    const auto& ids = account->entityIds();
    // An id already in the list is a success without a ledger mark or a write. With {a, b}, adding
    // b returns true at once, while adding c stores {a, b, c}.
    if (std::find(ids.begin(), ids.end(), entityId) != ids.end()) co_return true;
    const int ticket = localWriteLedger_.mark("account");
    std::vector<std::string> newIds = withoutDuplicates(ids);
    newIds.push_back(entityId);
    Account::Changes changes;
    changes.entityIds = std::move(newIds);
    storeAccount(account->copyWith(changes));
    // The local copy holds the full new list, while the cloud is sent just the new id.
    auto write = accountWriter().addEntityId(entityId, *uid);
    // account is still the copy from before the change, because storeAccount was given a new one.
    auto writing = boundedAccountFieldWrite("accounts/" + *uid + " entityIds+=" + entityId, account,
                                            ticket, write);
    // Awaited inside the try, so an exception raised during the wait is logged here and becomes
    // false instead of reaching the caller.
    co_return co_await std::move(writing);
  } catch (const std::exception& e) {
    logError("Error in addEntityIdToAccount", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

// Takes the id and its tags out together, just as the cloud update does. There is no check that
// the id is listed, so calling this for an unlisted id still sends the update and can clear
// leftover tags.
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
    // The order may be partial or out of date. With {a, b, c} stored, the order {c} gives {c, a,
    // b}, and ids the account does not have are ignored.
    changes.entityIds = AccountWriter::mergeEntityIdsOrder(account->entityIds(), order);
    const int ticket = localWriteLedger_.mark("account");
    storeAccount(account->copyWith(changes));
    // The cloud gets the very list that was stored locally. changes is still needed here, so it
    // must not be moved into copyWith above.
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
    // An empty list erases the entry instead of keeping an empty one, in line with what the
    // account writer does in the cloud.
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

// The user is itself an entity, stored in the entities collection under the uid. As with
// updateAccount, only a rejected write, a missing uid or an exception gives false.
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
    // Needs the previous user as well as the new one, so it runs before the state is replaced.
    const Entity stored =
        persistableUserWithManualTimezone(user, state_.useSystemTimezone.value(), previous);
    // The state gets the result of fixUserForPhotoSource, while the local holder and the cloud
    // write take stored as it is.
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
            // State and holder are put back together, or the next start would load the refused
            // user from the cache. If there was no user before, the holder is emptied.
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
  // A manual location is refused while the system timezone is being followed, and also when there
  // is no user to change.
  if (state_.useSystemTimezone.value() || !current) co_return false;
  Entity::Changes changes;
  changes.userLocation = std::move(location);
  auto saving = updateUser(current->copyWith(changes));
  co_return co_await std::move(saving);
}

QCoro::Task<void> AppManager::setUseSystemTimezone(bool value) {
  // Not a coroutine itself; the follower's task is handed straight to the caller.
  return zoneFollower_->setFollowing(value);
}

// Asks the cloud whether the signed-in user has an account, and on a definite answer makes that
// user the store's current one. Both found and not found count as definite.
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
  // Returns before the uid, the cache or the saved uid is touched, so a failed read cannot throw
  // away local data.
  if (const auto* failure = std::get_if<AccountReadError>(&result)) {
    logError("Error checking if account exists", LogError::of(failure->error));
    co_return result;
  }
  const auto cachedUid = getLastSavedUid();
  // Compared and discarded before the new uid is saved, because the saved uid is what tells whose
  // cache this is.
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
  // The qualified name selects the free function; the bare name would find this method. The
  // callback keeps its own pointer to auth, so an anonymous sign-in can still be made after the
  // store is gone.
  auto resolving = meridale::resolveSetupSession(
      auth->currentUser(), [auth] { return auth->signInAnonymously(); }, *deps_.timers);
  co_return co_await std::move(resolving);
}

}  // namespace meridale
