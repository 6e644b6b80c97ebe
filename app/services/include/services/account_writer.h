#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>

#include <core/model/account.h>

#include "services/cloud_documents.h"

namespace meridale {

// The one place where field-level updates of accounts/<uid> are built. Every write is an update,
// so it is refused when the document does not exist.
class AccountWriter {
 public:
  explicit AccountWriter(std::shared_ptr<cloud::CloudDocuments> db) : db_(std::move(db)) {}

  cloud::CloudWritePtr addEntityId(const std::string& entityId, const std::string& uid);
  // Removes the id from the list and deletes its tag slot, in one update.
  cloud::CloudWritePtr removeEntityId(const std::string& entityId, const std::string& uid);
  cloud::CloudWritePtr setEntityIdsOrder(const std::vector<std::string>& current,
                                         const std::vector<std::string>& requested,
                                         const std::string& uid);
  // Writes an order already merged by mergeEntityIdsOrder, so a reorder merges once.
  cloud::CloudWritePtr writeEntityIdsOrder(std::vector<std::string> merged, const std::string& uid);
  // An empty list deletes the slot.
  cloud::CloudWritePtr setTagsForEntity(const std::string& entityId,
                                        const std::vector<std::string>& tags,
                                        const std::string& uid);
  cloud::CloudWritePtr deleteTagSlots(const std::vector<std::string>& entityIds,
                                      const std::string& uid);

  // The requested ids the account has, in the requested order, then the account's other ids in
  // their order. No id appears twice and none is gained or lost.
  static std::vector<std::string> mergeEntityIdsOrder(const std::vector<std::string>& current,
                                                      const std::vector<std::string>& requested);
  static cloud::FieldPath tagSlot(const std::string& entityId) { return {"tags", entityId}; }

 private:
  std::shared_ptr<cloud::CloudDocuments> db_;
};

// Removes the tag slots of entities that are gone or no longer shared with the user. Made with
// std::make_shared: a run holds only a weak reference to it, so it may end while a run waits.
class TagSlotPruner : public std::enable_shared_from_this<TagSlotPruner> {
 public:
  TagSlotPruner(std::shared_ptr<cloud::CloudDocuments> db, std::shared_ptr<AccountWriter> writer)
      : db_(std::move(db)), writer_(std::move(writer)) {}

  // The ids whose slots were deleted; empty when another run is going on or nothing was due.
  QCoro::Task<std::vector<std::string>> prune(Account account, std::string uid);
  // The session ends: a run still waiting writes nothing.
  void cancel() { cancelled_ = true; }

 private:
  std::shared_ptr<cloud::CloudDocuments> db_;
  std::shared_ptr<AccountWriter> writer_;
  std::set<std::string> failedIds_;
  std::set<std::string> keptIds_;
  bool isRunning_ = false;
  bool cancelled_ = false;
};

// Ids in their order, each once.
std::vector<std::string> withoutDuplicates(const std::vector<std::string>& ids);

}  // namespace meridale
