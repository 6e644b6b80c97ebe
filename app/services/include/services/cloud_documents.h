#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <operations/stream.h>
#include <records/json.h>

namespace meridale::cloud {

// One read of a document: its id, its data when it exists, and whether the data includes local
// writes that the server has not acknowledged yet.
struct DocumentSnapshot {
  std::string id;
  std::optional<Json> data;
  bool hasPendingWrites = false;

  bool exists() const { return data.has_value(); }
};

struct QuerySnapshot {
  std::vector<DocumentSnapshot> docs;
  bool hasPendingWrites = false;
};

// A field path by its segments, so that ids containing dots are taken literally.
using FieldPath = std::vector<std::string>;

// One field of an update.
struct FieldUpdate {
  enum class Kind { set, arrayUnion, arrayRemove, remove };
  FieldPath path;
  Kind kind = Kind::set;
  Json value;  // the value to set, or the array of elements to add or remove

  static FieldUpdate set(FieldPath path, Json value) {
    return {std::move(path), Kind::set, std::move(value)};
  }
  static FieldUpdate arrayUnion(FieldPath path, Json elements) {
    return {std::move(path), Kind::arrayUnion, std::move(elements)};
  }
  static FieldUpdate arrayRemove(FieldPath path, Json elements) {
    return {std::move(path), Kind::arrayRemove, std::move(elements)};
  }
  static FieldUpdate remove(FieldPath path) { return {std::move(path), Kind::remove, nullptr}; }
};

struct QueryFilter {
  enum class Op { equal, notEqual, arrayContains };
  std::string field;
  Op op = Op::equal;
  Json value;
};

struct CloudQuery {
  std::string collection;
  std::vector<QueryFilter> filters;
};

enum class ReadSource { defaultSource, server, cache };

// A write that the client dropped before the server answered (the client was shut down, or its
// user's data cleared). The server neither committed nor refused it.
class WriteCancelled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
bool isWriteCancellation(const std::exception_ptr& error);

// One write as the cloud client tracks it: it settles once, with success when the server
// acknowledged it or with the server's refusal (or another failure). Until then it stays queued
// in the client, also while nobody waits for it. UI thread only.
class CloudWrite {
 public:
  using Listener = std::function<void(std::exception_ptr error)>;

  bool isSettled() const { return settled_; }
  // Called once when the write settles (at once when it already has); a null error is success.
  void onSettled(Listener listener);

  // For clients: settle the write. Later calls are ignored. A write the client drops unanswered
  // fails with WriteCancelled.
  void succeed();
  void fail(std::exception_ptr error);

 private:
  void settle(std::exception_ptr error);

  bool settled_ = false;
  std::exception_ptr error_;
  std::vector<Listener> listeners_;
};
using CloudWritePtr = std::shared_ptr<CloudWrite>;

// A running listener of the cloud; cancelling it (or destroying the last handle) stops it.
using CloudSubscription = Subscription;

// What the store needs of the cloud document database. Writes apply to the client's local view
// at once (listeners see them with pending writes) and are sent to the server in order.
// Listeners are called on the UI thread, never from inside the call that subscribed them, and
// only when a document's data changes (no events for changes of the metadata alone).
class CloudDocuments {
 public:
  using DocumentListener = std::function<void(const DocumentSnapshot&)>;
  using QueryListener = std::function<void(const QuerySnapshot&)>;
  using ErrorListener = std::function<void(std::exception_ptr)>;

  virtual ~CloudDocuments() = default;

  // Replaces the document, or with `merge` merges `data` into it (nested maps entry by entry).
  virtual CloudWritePtr set(const std::string& collection, const std::string& id, Json data,
                            bool merge) = 0;
  // Changes fields of an existing document; refused when the document does not exist.
  virtual CloudWritePtr update(const std::string& collection, const std::string& id,
                               std::vector<FieldUpdate> fields) = 0;
  virtual CloudWritePtr remove(const std::string& collection, const std::string& id) = 0;
  // Throws when the read fails.
  virtual QCoro::Task<DocumentSnapshot> get(std::string collection, std::string id,
                                            ReadSource source) = 0;
  virtual CloudSubscription listenDocument(const std::string& collection, const std::string& id,
                                           DocumentListener onData, ErrorListener onError) = 0;
  virtual CloudSubscription listenQuery(const CloudQuery& query, QueryListener onData,
                                        ErrorListener onError) = 0;
};

}  // namespace meridale::cloud
