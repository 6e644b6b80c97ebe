/*
 * Builds the narrow cloud updates on an account's entity id list and tag slots, and deletes tag
 * slots whose entity is gone or no longer lists the user. The writer's methods return the pending
 * write at once and leave the waiting to their caller. The pruner reads its candidates from the
 * server one after another, then deletes the orphans through the writer in a single update and
 * waits for that to settle. It remembers the ids it kept and the ids it failed to delete, so later
 * runs of the same pruner pass over them.
 */
#include "services/account_writer.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <tazel_logger/tazel_logger.h>

#include "services/completer.h"

namespace meridale {

namespace {
const char* const kAccounts = "accounts";

// Waits for a write's settlement; rethrows its failure.
QCoro::Task<void> settled(cloud::CloudWritePtr write) {
  Completer<void> done;
  // The callback owns a copy of the completer, so it does not depend on this coroutine's frame. A
  // null error means the write went through.
  write->onSettled([done](std::exception_ptr error) mutable {
    if (error) {
      done.completeError(error);
    } else {
      done.complete();
    }
  });
  co_await done.future();
}
}  // namespace

// Keeps the first occurrence of an id and the order of the rest: {"a", "b", "a"} gives {"a", "b"}.
std::vector<std::string> withoutDuplicates(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  out.reserve(ids.size());
  // The views point into the strings of ids, which stay unchanged for the whole call.
  std::unordered_set<std::string_view> seen;
  seen.reserve(ids.size());
  for (const auto& id : ids) {
    if (seen.insert(id).second) out.push_back(id);
  }
  return out;
}

// Sends only the id to add, not the whole list, so ids added from another device in the meantime
// are not overwritten.
cloud::CloudWritePtr AccountWriter::addEntityId(const std::string& entityId,
                                                const std::string& uid) {
  return db_->update(kAccounts, uid,
                     {cloud::FieldUpdate::arrayUnion({"entityIds"}, Json::array({entityId}))});
}

// Drops the id and its tag slot in one update, so the tags cannot stay behind for an id that has
// left the list.
cloud::CloudWritePtr AccountWriter::removeEntityId(const std::string& entityId,
                                                   const std::string& uid) {
  return db_->update(kAccounts, uid,
                     {cloud::FieldUpdate::arrayRemove({"entityIds"}, Json::array({entityId})),
                      cloud::FieldUpdate::remove(tagSlot(entityId))});
}

cloud::CloudWritePtr AccountWriter::setEntityIdsOrder(const std::vector<std::string>& current,
                                                      const std::vector<std::string>& requested,
                                                      const std::string& uid) {
  return writeEntityIdsOrder(mergeEntityIdsOrder(current, requested), uid);
}

// Replaces the stored list as a whole, so merged must already hold the ids that are to stay, as
// mergeEntityIdsOrder makes sure.
cloud::CloudWritePtr AccountWriter::writeEntityIdsOrder(std::vector<std::string> merged,
                                                        const std::string& uid) {
  return db_->update(kAccounts, uid, {cloud::FieldUpdate::set({"entityIds"}, std::move(merged))});
}

cloud::CloudWritePtr AccountWriter::setTagsForEntity(const std::string& entityId,
                                                     const std::vector<std::string>& tags,
                                                     const std::string& uid) {
  // No tags means no slot: the field is removed rather than set to an empty list.
  if (tags.empty())
    return db_->update(kAccounts, uid, {cloud::FieldUpdate::remove(tagSlot(entityId))});
  return db_->update(kAccounts, uid, {cloud::FieldUpdate::set(tagSlot(entityId), tags)});
}

cloud::CloudWritePtr AccountWriter::deleteTagSlots(const std::vector<std::string>& entityIds,
                                                   const std::string& uid) {
  std::vector<cloud::FieldUpdate> fields;
  for (const auto& id : entityIds) fields.push_back(cloud::FieldUpdate::remove(tagSlot(id)));
  return db_->update(kAccounts, uid, std::move(fields));
}

// Requested ids come first, then the current ids the request left out, in their old order. With
// current {a, b, c} and requested {c, x, a, c}, the first loop takes c, skips the unknown x, takes
// a and refuses the second c; the second loop adds b, giving {c, a, b}. A stale request can
// therefore neither lose an id nor bring one back.
std::vector<std::string> AccountWriter::mergeEntityIdsOrder(
    const std::vector<std::string>& current, const std::vector<std::string>& requested) {
  // Duplicates are dropped on both sides: a stored order never names an id twice. Linear: the
  // lists can hold thousands of ids.
  std::unordered_set<std::string_view> currentIds(current.begin(), current.end());
  std::unordered_set<std::string_view> taken;
  taken.reserve(current.size());
  std::vector<std::string> merged;
  // An id must come from current and is taken once, so merged cannot outgrow this.
  merged.reserve(current.size());
  for (const auto& id : requested) {
    if (currentIds.contains(id) && taken.insert(id).second) merged.push_back(id);
  }
  for (const auto& id : current) {
    if (taken.insert(id).second) merged.push_back(id);
  }
  return merged;
}

// Returns the ids whose slots were deleted, and an empty list when nothing was pruned. The
// arguments are taken by value because they are needed after the waits.
QCoro::Task<std::vector<std::string>> TagSlotPruner::prune(Account account, std::string uid) {
  // Checked after every wait: the pruner goes with its store, and a run after sign-out must not
  // write to the old user's account.
  const std::weak_ptr<TagSlotPruner> guard = weak_from_this();
  // A call during a run is not queued; it returns empty at once.
  if (isRunning_ || cancelled_) co_return std::vector<std::string>{};
  std::vector<std::string> candidates;
  for (const auto& id : account.orphanedTagSlots()) {
    if (!failedIds_.contains(id) && !keptIds_.contains(id)) candidates.push_back(id);
  }
  if (candidates.empty()) co_return std::vector<std::string>{};
  // Set before the first wait, so a second call cannot slip in. The exits below reset it as long
  // as the pruner still exists.
  isRunning_ = true;
  try {
    std::vector<std::string> toPrune;
    for (const auto& id : candidates) {
      // Tried per id, so one unreadable document does not stop the others from being checked.
      try {
        // Read from the server because a missing or stale cached copy could cost the user tags
        // that are still in use.
        auto reading = db_->get("entities", id, cloud::ReadSource::server);
        const cloud::DocumentSnapshot doc = co_await std::move(reading);
        if (guard.expired()) co_return std::vector<std::string>{};
        if (!doc.exists()) {
          toPrune.push_back(id);
          continue;
        }
        // Only a users array without this uid makes the slot an orphan. If the field is absent or
        // not an array, the slot is kept.
        const auto users = doc.data->find("users");
        if (users != doc.data->end() && users->is_array() &&
            std::find(users->begin(), users->end(), Json(uid)) == users->end()) {
          toPrune.push_back(id);
        } else {
          keptIds_.insert(id);
        }
      } catch (const std::exception& e) {
        if (guard.expired()) co_return std::vector<std::string>{};
        // The rules refuse to show an entity that no longer lists the user.
        if (std::string_view(e.what()).find("permission-denied") != std::string_view::npos) {
          toPrune.push_back(id);
          continue;
        }
        // The id goes into neither keptIds_ nor toPrune, so a later run reads it again.
        TazelLogger::warning<TagSlotPruner>(
            "Could not verify entity doc for tag slot pruning; skipping.",
            {.data = Json{{"entityId", id}, {"error", e.what()}}, .method = "prune"});
      }
    }
    // The reads can take long, so cancellation is checked once more before anything is deleted.
    if (toPrune.empty() || cancelled_) {
      isRunning_ = false;
      co_return std::vector<std::string>{};
    }
    try {
      auto deleting = settled(writer_->deleteTagSlots(toPrune, uid));
      co_await std::move(deleting);
      if (guard.expired()) co_return std::vector<std::string>{};
    } catch (const cloud::WriteCancelled&) {
      // Dropped unanswered: not a failure, a later run may try again.
      if (guard.expired()) co_return std::vector<std::string>{};
      isRunning_ = false;
      co_return std::vector<std::string>{};
    } catch (const std::exception& e) {
      if (guard.expired()) co_return std::vector<std::string>{};
      // One update carried the whole batch, so its failure counts for each id in it.
      failedIds_.insert(toPrune.begin(), toPrune.end());
      TazelLogger::error<TagSlotPruner>(
          "Failed to prune orphaned tag slots; will not retry this session.",
          {.error = LogError::of(e), .stackTrace = StackTrace::current(), .method = "prune"});
      isRunning_ = false;
      co_return std::vector<std::string>{};
    }
    TazelLogger::warning<TagSlotPruner>("Pruned orphaned tag slots.",
                                        {.data = Json{{"entityIds", toPrune}}, .method = "prune"});
    isRunning_ = false;
    co_return toPrune;
  } catch (...) {
    // Without the reset an unexpected error would block later runs for good.
    if (!guard.expired()) isRunning_ = false;
    throw;
  }
}

}  // namespace meridale
