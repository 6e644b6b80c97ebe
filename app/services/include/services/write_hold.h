#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/cloud_documents.h"

namespace meridale::cloud {

// The store's way to the cloud documents, able to hold its writes back. While a cached session
// waits for its sign-in to be restored there is no signed-in user: a write sent then would go
// out unauthenticated and its refusal would revert the user's change. Held writes apply nowhere
// yet (the store has already applied them locally); they are sent in order once the session is
// restored, or dropped unanswered ("cancelled": no refusal, nothing reverted) when it ends.
// Reads and listeners pass straight through. UI thread only.
class WriteHold final : public CloudDocuments {
 public:
  explicit WriteHold(std::shared_ptr<CloudDocuments> inner);
  ~WriteHold() override;

  bool isHolding() const { return holding_; }
  int heldCount() const { return static_cast<int>(held_.size()); }
  // Holds every write made from now on.
  void hold();
  // Sends the held writes in the order they were made; later writes go straight out.
  void release();
  // Drops the held writes unanswered; later writes go straight out.
  void drop(const std::string& reason);

  CloudWritePtr set(const std::string& collection, const std::string& id, Json data,
                    bool merge) override;
  CloudWritePtr update(const std::string& collection, const std::string& id,
                       std::vector<FieldUpdate> fields) override;
  CloudWritePtr remove(const std::string& collection, const std::string& id) override;
  QCoro::Task<DocumentSnapshot> get(std::string collection, std::string id,
                                    ReadSource source) override;
  CloudSubscription listenDocument(const std::string& collection, const std::string& id,
                                   DocumentListener onData, ErrorListener onError) override;
  CloudSubscription listenQuery(const CloudQuery& query, QueryListener onData,
                                ErrorListener onError) override;

 private:
  struct Held {
    std::function<CloudWritePtr()> send;
    CloudWritePtr write;  // what the caller tracks
  };
  CloudWritePtr pass(std::function<CloudWritePtr()> send);

  std::shared_ptr<CloudDocuments> inner_;
  bool holding_ = false;
  std::vector<Held> held_;
};

}  // namespace meridale::cloud
