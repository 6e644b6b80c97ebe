/*
 * Saves and deletes entities by changing the local container first and sending the cloud write
 * afterwards, so the change shows at once. Each such write takes a ticket from the ledger and
 * hands syncLocalWrite a callback that puts the earlier state back. The account's list of entity
 * ids is changed alongside, as a separate task that is either awaited or detached. The methods are
 * coroutines that can outlive the manager, so they test a weak pointer before using members again
 * after a suspension.
 */
#include "services/app_manager.h"

// Entity actions: save, save with tags, delete with its unlink.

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

// Gives true once the write was not rejected and, when waitForServer is set, the account link has
// succeeded too. Without waitForServer the link's result is not part of the answer. A rejection,
// an exception or a manager destroyed meanwhile gives false.
QCoro::Task<bool> AppManager::updateEntity(Entity entity, bool waitForServer) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  const std::string method = "updateEntity";
  try {
    logDebug("[updateEntity] updating entity...", std::nullopt, method);
    state_.syncingEntities.set(true);
    const std::string id = entity.id();
    std::optional<Entity> previous;
    try {
      // Stays empty for an entity the container does not have yet, which tells the undo below to
      // remove it rather than restore it.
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
    // The ticket is taken before the container and the server are touched, so a later mark of the
    // same key can be told apart from this write.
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
    // A new entity, or one the account does not list, is linked as well. The task starts running
    // at this call, before the write's outcome is known.
    if (!account || std::find(account->entityIds().begin(), account->entityIds().end(), id) ==
                        account->entityIds().end()) {
      link = addEntityIdToAccount(id);
    }
    // The callback owns copies of the id and the previous entity and holds the manager weakly, so
    // it stays usable after this coroutine's frame is gone.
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
      // A moved-from optional still counts as filled. Without the reset, the checks below would
      // detach or await a task that has already been given away.
      link.reset();
    }
    const auto outcome = co_await std::move(syncing);
    if (guard.expired()) co_return false;
    if (outcome == ServerWriteOutcome::rejected) {
      // Only a waiting call still holds the link here. It is handed over to finish by itself,
      // because the save ends now without its result.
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
    // The exception may arrive after a suspension, when the manager is already gone and neither
    // the state nor the logger can be used.
    if (guard.expired()) co_return false;
    state_.syncingEntities.set(false);
    logError("[updateEntity] Error updating entity", LogError::of(e), StackTrace::current());
    co_return false;
  }
}

// Saves the entity and waits for the server before it sends the tags, so a failed save never leads
// to a tag write. entityFailed means the tags were not tried; tagsFailed means the entity step had
// already succeeded.
QCoro::Task<EntitySaveResult> AppManager::saveEntityThenTags(
    Entity entity, std::optional<std::vector<std::string>> tags) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  // Copied first, because the entity is moved into the save on the next line.
  const std::string id = entity.id();
  auto saving = updateEntity(std::move(entity), true);
  if (!co_await std::move(saving)) co_return EntitySaveResult::entityFailed;
  if (guard.expired()) co_return EntitySaveResult::tagsFailed;
  // No value leaves the tags as they are, while an empty list is still passed on and so differs
  // from none.
  if (tags) {
    auto tagging = setTagsForEntity(id, withoutDuplicates(*tags));
    if (!co_await std::move(tagging)) {
      co_return EntitySaveResult::tagsFailed;
    }
  }
  co_return EntitySaveResult::saved;
}

// Removes the entity from the unsorted list and the container, unlinks it from the account and
// deletes it on the server. Tags and order are copied before the unlink starts, since afterwards
// the account no longer has them to restore.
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
    std::vector<std::string> order;
    if (account) {
      if (const auto* found = account->tags().find(id)) tags = *found;
      order = account->entityIds();
    }
    // The delete supersedes every earlier write of the entity: their refusals restore nothing.
    const std::string key = entityKey(id);
    const int ticket = localWriteLedger_.mark(key);
    // The shared list is replaced by a filtered copy, not edited in place. A list that has not
    // been received yet stays unset.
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
        [weak, previous, wasLinked, tags, order] {
          auto store = weak.lock();
          // With no readable earlier copy there is nothing to put back, and the relink is left out
          // too.
          if (!store || !previous) return;
          store->entitiesContainer_->add(*previous);
          std::vector<Entity> unsorted =
              store->state_.unsortedEntities.value().value_or(SharedList<Entity>()).items();
          // The listener may have brought the entity back already; adding it again would list it
          // twice.
          if (std::none_of(unsorted.begin(), unsorted.end(),
                           [&](const Entity& e) { return e.id() == previous->id(); })) {
            unsorted.push_back(*previous);
            store->state_.unsortedEntities.set(SharedList<Entity>(std::move(unsorted)));
          }
          // The entity is back only when the account lists it again: the unlink may have been
          // accepted.
          if (wasLinked) {
            detachTask(weak, "relinkEntity", store->relinkEntity(previous->id(), tags, order));
          }
        },
        ticket, write, waitForServer, key);
    if (!waitForServer) detachTask(guard, "removeEntityIdFromAccount", std::move(unlink));
    const auto outcome = co_await std::move(syncing);
    if (guard.expired()) co_return false;
    bool result = outcome != ServerWriteOutcome::rejected;
    if (waitForServer) {
      // The await stands left of the && so that the unlink is waited for even after a rejected
      // delete. A rejected delete with a successful unlink still gives false.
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

// Undoes an unlink in three steps: link, order, tags. Order and tags both need the id in the
// account, so a failed link ends it.
QCoro::Task<void> AppManager::relinkEntity(std::string id, std::vector<std::string> tags,
                                           std::vector<std::string> order) {
  const std::weak_ptr<AppManager> guard = weak_from_this();
  auto linking = addEntityIdToAccount(id);
  const bool linked = co_await std::move(linking);
  if (guard.expired() || !linked) co_return;
  // The link comes back last in the list: the entity goes back to its place.
  if (const auto account = state_.account.value(); account && account->entityIds() != order) {
    auto ordering = setEntityIdsOrder(std::move(order));
    co_await std::move(ordering);
    if (guard.expired()) co_return;
  }
  if (tags.empty()) co_return;
  auto tagging = setTagsForEntity(id, std::move(tags));
  co_await std::move(tagging);
}

}  // namespace meridale
