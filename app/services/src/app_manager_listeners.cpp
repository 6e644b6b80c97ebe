/*
 * Brings cloud snapshots of the user, the account, the shared entities and the app versions into
 * the observable state, and mirrors the first three into the local cache. State changes are
 * grouped in an ActionScope; the matching complete call then releases whoever waits for the first
 * data, and the cache is written last. An account document that is missing or malformed is rebuilt
 * from the cached account, with growing pauses between refused attempts. Without a cached account
 * the session is signed out, unless onboarding was interrupted.
 */
#include "services/app_manager.h"

// The cloud listeners, the account repair with its back-off and the tag-slot pruner.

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

// ---------------------------------------------------------------- listeners

void AppManager::listenToDocumentChanges(const std::string& uid) {
  // The callbacks hold the manager weakly, so a subscription does not keep it alive and a late
  // delivery does nothing.
  std::weak_ptr<AppManager> weak = weak_from_this();
  // Remembered for retryAccountRepair, which handles the last snapshot again outside any callback
  // and needs the same uid.
  listeningUid_ = uid;
  userSubscription_ = deps_.db->listenDocument(
      kEntities, uid,
      [weak, uid](const cloud::DocumentSnapshot& snapshot) {
        if (auto self = weak.lock()) {
          // The handler takes the snapshot and uid by value, as it runs as a coroutine and must
          // not depend on the callback's reference.
          detachTask(weak, "_userSubscriberListener", self->userSubscriberListener(snapshot, uid));
        }
      },
      [weak](std::exception_ptr error) {
        auto self = weak.lock();
        if (!self) return;
        self->logError("Error from user subscription", LogError::of(error), StackTrace::current());
        // Waiters get the error instead of waiting for a first snapshot that may not come.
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
  // Matches the entities whose "users" array contains this uid, except the user's own document,
  // which the first subscription already delivers.
  cloud::CloudQuery query{kEntities,
                          {cloud::QueryFilter{"users", cloud::QueryFilter::Op::arrayContains, uid},
                           cloud::QueryFilter{"id", cloud::QueryFilter::Op::notEqual, uid}}};
  entitiesSubscription_ = deps_.db->listenQuery(
      query,
      [weak](const cloud::QuerySnapshot& snapshot) {
        if (auto self = weak.lock()) {
          self->entitiesSubscriberListener(snapshot);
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

// Takes over the user document if its id matches the uid. A missing or mismatched document leaves
// the cached user in place and still completes the wait without an error, so startup can go on
// with the cache. Nothing in here suspends, so no weak guard is needed.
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
      // The type is tested before the value is read, because get<std::string>() throws on a JSON
      // value that is not a string.
      if (id == data.end() || !id->is_string() || id->get<std::string>() != uid) {
        logWarning("User doc malformed (id missing or mismatched); keeping cached user.",
                   Json{{"docId", id == data.end() ? Json(nullptr) : *id}, {"uid", uid}});
        completeUser(nullptr, method);
        co_return;
      }
      Entity entity = Entity::fromJson(data);
      // Only a snapshot without pending writes is the server's word. Marking it makes earlier
      // local tickets for the user out of date, so a late refusal does not overwrite this newer
      // data.
      if (!snapshot.hasPendingWrites) localWriteLedger_.mark("user");
      const Entity shown = fixUserForPhotoSource(entity);
      if (state_.user.value() != shown) {
        state_.user.set(shown);
        // The state shows the user as adjusted for the photo source, while the cache receives the
        // entity as the server sent it.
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

// Sorts a snapshot into usable, missing or malformed. For the last two there are three ways on: an
// interrupted onboarding is left alone, no usable cached account means sign-out, and otherwise the
// cached account is written back.
QCoro::Task<void> AppManager::accountSubscriberListener(cloud::DocumentSnapshot snapshot,
                                                        std::string uid) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "_accountSubscriberListener";
  try {
    logDebug("Account data from server updated.");
    // Only an account of this user may repair this user's document.
    auto stored = state_.account.value();
    // An account with another user's id is treated as no cached account. One with an empty id is
    // kept, and the repair gives it the uid.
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
      // Kept so that the back-off timer can run this handler again without a new delivery from the
      // server.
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
        // Waiters are released with the error before the sign-out starts, so they do not hang if
        // the sign-out is deferred or slow.
        completeAccount(std::make_exception_ptr(std::logic_error(
                            missing ? "Account absent and no cached account."
                                    : "Account doc malformed and no cached account.")),
                        method);
        auto signingOut = runOrDeferRecoverySignOut();
        co_await std::move(signingOut);
        co_return;
      }
      // The wait is completed after the attempt, whether or not it succeeded; the cached account
      // is still there to work with.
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
    // A readable document leaves nothing to repair, so a timer that still fires finds no snapshot
    // and returns.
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
      // Pruning runs detached, so showing the new account does not wait for it.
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
    // The cache is written only for a real change; a repeated snapshot costs no write.
    if (changed) accountHolder_->set(account);
  } catch (const std::exception& e) {
    if (guard.expired()) co_return;
    logError("Error from account subscription", LogError::of(e), StackTrace::current());
    completeAccount(std::current_exception(), method);
  }
}

// Writes the cached account back under this uid, one attempt at a time. A success leaves the
// back-off to be reset by the confirmed snapshot; a refusal lengthens the pause and starts a timer
// that ends in retryAccountRepair.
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
  // Set before the await, because the write itself can bring new snapshots to the listener while
  // this coroutine is suspended.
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
  // The pause doubles with each refusal in a row. If kRepairBackoff is b, the waits are b, 2b, 4b
  // and so on, cut off at kRepairBackoffLimit. A count of zero means no refusal since the last
  // confirmed snapshot.
  repairBackoff_ = repairBackoff_.count() == 0 ? kRepairBackoff
                                               : std::min(repairBackoff_ * 2, kRepairBackoffLimit);
  repairBackingOff_ = true;
  // A timer from an earlier refusal is stopped first, so that at most one retry is scheduled.
  if (repairBackoffTimer_) repairBackoffTimer_->cancel();
  repairBackoffTimer_ = deps_.timers->start(repairBackoff_, [guard] {
    if (auto self = guard.lock()) self->retryAccountRepair();
  });
}

void AppManager::retryAccountRepair() {
  // Cleared before the handler runs again, or repairAccount would turn this very retry away as
  // still backing off.
  repairBackingOff_ = false;
  // Only a document still missing or malformed is handled again.
  if (!lastAccountSnapshot_ || !accountSubscription_.isActive()) return;
  // Goes through the whole handler rather than straight to the repair, so the cached account and
  // the onboarding check are read afresh.
  detachTask(weak_from_this(), "_accountSubscriberListener",
             accountSubscriberListener(*lastAccountSnapshot_, listeningUid_));
}

// Runs to its end in one go (it waits for nothing), so the snapshot is read where it lies.
void AppManager::entitiesSubscriberListener(const cloud::QuerySnapshot& snapshot) {
  // Replaces the shared list in the state, then brings the container in step with it. An identical
  // list still completes the waiters but writes nothing.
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
      // The comparison includes the order. If [a, b] arrives as [b, a], the state gets the new
      // list, yet the steps below find no entity to write or remove.
      same = previous && previous->items() == received.items();
      if (!same) state_.unsortedEntities.set(received);
    }
    // Completed once the action's writes are visible: its waiters read derived values.
    completeEntities(nullptr, method);
    if (same) {
      logDebug("[streamEntities] entities are the same. Skipping update.");
      return;
    }
    // The cache mirrors the list. Cache writes are synchronous, so two deliveries never
    // interleave: each brings the container in step in one stretch. With the previous list
    // known (it mirrors the container) only what changed is written.
    if (!previous) {
      // On the first delivery it is unknown how the container differs from the list, so it is
      // emptied and filled anew.
      entitiesContainer_->clear();
      entitiesContainer_->addAll(received.items());
    } else {
      // Keys and pointers refer into the previous list, which must stay alive and unchanged while
      // this map is in use.
      std::unordered_map<std::string_view, const Entity*> before;
      before.reserve(previous->size());
      for (const auto& entity : *previous) before.emplace(entity.id(), &entity);
      std::vector<Entity> changed;
      for (const auto& entity : received) {
        auto found = before.find(entity.id());
        // With a, b, c before and a, an edited b and d received, b and d are collected as changed.
        // Matched ids leave the map, so only c remains and is removed from the container.
        if (found == before.end() || !(*found->second == entity)) changed.push_back(entity);
        if (found != before.end()) before.erase(found);
      }
      for (const auto& [id, entity] : before) entitiesContainer_->remove(std::string(id));
      if (!changed.empty()) entitiesContainer_->addAll(changed);
    }
    logDebug("[streamEntities] entities updated.");
  } catch (const std::exception& e) {
    logError("[streamEntities] Error updating entities", LogError::of(e), StackTrace::current());
    // An error outside the reading of a single document reaches the waiters, so they do not stay
    // blocked.
    completeEntities(std::current_exception(), method);
  }
}

// Publishes the minimum and latest app version together in one action. A missing document keeps
// the values already known, whereas a field that is absent or not a string clears its value.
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

// Signs out at once, or only records the wish while init() is running, so that init() is not
// signed out from under its own steps. Nothing is used after the await, so the manager may be gone
// by then.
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

}  // namespace meridale
