#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/cloud_documents.h"

namespace meridale::cloud {

// The error of a write or read that the fake refuses.
class CloudRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An in-memory cloud for tests and benchmarks. It keeps the server's documents and the queue of
// writes not yet acknowledged; the local view is the server's state with the queue applied, as
// the real client's is. Listeners hear of every change of the local view on the next turn of the
// event loop. Writes wait for the test to acknowledge or refuse them unless `autoAck` is on.
class FakeCloudDocuments final : public CloudDocuments {
 public:
  FakeCloudDocuments();
  ~FakeCloudDocuments() override;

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

  // Acknowledge each write as soon as it is made (an update of a missing document is refused).
  bool autoAck = false;
  // Reads fail with this text while set.
  std::optional<std::string> failReads;
  // While set, reads wait until releaseReads().
  bool holdReads = false;
  // While set, listeners hear nothing (a server that never answers).
  bool silentListeners = false;
  // Writes to these paths ("collection/id") are refused with the given reason when their turn
  // to be acknowledged comes.
  std::map<std::string, std::string> refusePaths;
  // Reads of these documents ("collection/id") are refused with "permission-denied".
  std::set<std::string> refusedReads;

  struct PendingWrite {
    int number = 0;
    std::string path;  // "collection/id"
    std::string kind;  // "set", "merge", "update", "delete"
    Json data;
    std::vector<FieldUpdate> fields;
    CloudWritePtr write;
  };
  const std::vector<PendingWrite>& pending() const { return pending_; }
  // Acknowledges the oldest queued write (refused when it updates a missing document).
  void ackNext();
  void ackAll();
  // Refuses the queued write with that number.
  void refuse(int number, const std::string& reason = "permission-denied");
  // Drops every queued write unanswered, as a client that is shut down does.
  void cancelAll();
  // Answers the reads held back by holdReads.
  void releaseReads();
  int heldReadCount() const { return static_cast<int>(heldReads_.size()); }
  // Writes made so far, answered or not.
  int writeCount() const { return nextNumber_ - 1; }

  // The server's own state, as another device or the console changes it.
  void setServerDocument(const std::string& path, Json data);
  // Many documents in one change, as one batch from another device.
  void setServerDocuments(const std::vector<std::pair<std::string, Json>>& documents);
  void removeServerDocument(const std::string& path);
  std::optional<Json> serverDocument(const std::string& path) const;
  // The client's local view.
  std::optional<Json> localDocument(const std::string& path) const;

  // Delivers the server's state of the document to its listeners as a confirmed snapshot (no
  // pending writes), as the real client does when the server's answer overtakes the queue.
  void emitServerSnapshot(const std::string& path);
  void failListeners(const std::string& reason);
  int readCount(ReadSource source) const;
  int activeListenerCount() const;

 private:
  struct Listener;
  CloudWritePtr enqueue(PendingWrite write);
  void settle(std::size_t index, std::exception_ptr error);
  void changed();
  struct View;
  View localView() const;
  DocumentSnapshot documentSnapshot(const std::string& path, const View& view) const;
  std::vector<std::pair<std::string_view, const Json*>> queryMatches(const CloudQuery& query,
                                                                     const View& view) const;
  QuerySnapshot querySnapshot(const CloudQuery& query, const View& view) const;
  bool hasPendingFor(const std::string& path) const;

  QObject context_;
  std::map<std::string, Json> server_;
  std::vector<PendingWrite> pending_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  std::map<ReadSource, int> reads_;
  std::vector<std::function<void()>> heldReads_;
  int nextNumber_ = 1;
};

// Applies merge and field updates to a document's JSON as the database does.
void mergeDocument(Json& target, const Json& source);
void applyFieldUpdates(Json& target, const std::vector<FieldUpdate>& fields);

}  // namespace meridale::cloud
