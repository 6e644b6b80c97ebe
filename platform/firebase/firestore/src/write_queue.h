#pragma once

#include <google/firestore/v1/firestore.pb.h>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "firestore/firebase_firestore.h"
#include "grpc_channel.h"
#include "local_store.h"

namespace meridale::firestore_detail {

// The service's limit for one document; larger writes are refused before they are queued.
inline constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
// Whether one of the request's writes is over that limit.
bool tooLarge(const google::firestore::v1::CommitRequest& request);

// A write of a user who is not signed in, kept in memory for their next session because it has
// no record in their store.
struct ParkedWrite {
  std::optional<std::string> owner;
  google::firestore::v1::CommitRequest request;
  std::vector<DocumentWrite> writes;
};

// How one queued write ended; `settled` is emitted once.
class WriteState : public QObject {
  Q_OBJECT

 public:
  bool done = false;
  std::optional<FirestoreException> error;

  void settle(std::optional<FirestoreException> failure);

 signals:
  void settled();
};

// Writes go to the server one at a time, in the order they were made, so a later write never
// overtakes an earlier one. While the network is off or the server unreachable they wait; a
// refusal fails only the refused write.
class WriteQueue : public QObject {
  Q_OBJECT

 public:
  WriteQueue(FirebaseFirestore* firestore, std::shared_ptr<GrpcChannel> channel, QThreadPool* pool);
  ~WriteQueue() override;

  // A server time as (seconds, nanos).
  using Version = std::pair<std::int64_t, std::int32_t>;

  std::shared_ptr<WriteState> enqueue(google::firestore::v1::CommitRequest request,
                                      std::vector<DocumentWrite> writes);
  // Whose writes new ones are, and where they are kept until the server answers (none: in
  // memory only).
  void setStore(std::shared_ptr<LocalStore> store, std::optional<std::string> owner = {}) {
    store_ = std::move(store);
    owner_ = std::move(owner);
  }
  // Queues a write stored by an earlier client or session; nobody waits for its answer.
  void restore(LocalStore::PendingWrite pending);
  void setNetworkEnabled(bool enabled);
  // The client went out of sight or came back: a retry waiting is aimed anew.
  void retryPaceChanged();
  // Fails every write not yet sent with "cancelled" and forgets acknowledged ones; the write on
  // its way settles with the server's answer but no longer counts as this queue's (it changes
  // no cache and is never sent again).
  void clear();

  // The owner signed out: their unsent writes leave the queue (their callers hear "cancelled")
  // but are kept for the owner's next session, in the owner's store or through `onParked`. The
  // write on its way is kept too unless the server takes or refuses it.
  void setAside();
  // Called with each write set aside that has no record on disk.
  std::function<void(ParkedWrite)> onParked;
  std::size_t size() const { return queue_.size(); }

  // The writes to `path`, in order: those acknowledged but maybe not yet seen by listeners,
  // then those still queued.
  struct OverlayWrite {
    const DocumentWrite* write;
    std::optional<Version> commitTime;  // none while queued
  };
  std::vector<OverlayWrite> overlay(const std::string& path) const;
  // Every document path with queued or unseen acknowledged writes.
  std::vector<std::string> touchedPaths() const;
  // Forgets acknowledged writes every listener has seen.
  void forgetSeen(Version seenByAll);
  // Called after a write was added or refused, so listeners show the change.
  std::function<void()> onLocalChange;
  // Called with each acknowledged write and its commit time, before its caller hears of it.
  std::function<void(const std::vector<DocumentWrite>&, Version)> onAcknowledged;
  // Whether sending waits for now; `pump` is called when it may go on.
  std::function<bool()> holdWrites;
  // Sends the next write if nothing holds it back.
  void pump();
  // Whether acknowledged writes are kept for listeners (none when nobody listens).
  std::function<bool()> keepAcknowledged;

 private:
  struct Entry {
    std::uint64_t id = 0;
    google::firestore::v1::CommitRequest request;
    std::vector<DocumentWrite> writes;
    std::shared_ptr<WriteState> state;
    Version commitTime{};
    // Its record, deleted once the server has answered.
    std::shared_ptr<LocalStore> store;
    std::uint64_t storeKey = 0;
    std::optional<std::string> owner;
  };

  // The write on its way when its owner signed out: settled by the server's answer, or kept
  // for the owner's next session when the answer does not say the write is done.
  void settleSetAside(const grpc::Status& status);
  void park(Entry entry);

  QCoro::Task<void> sendHead();
  // Removes the head write after the server's final answer (or a refusal of the session) and
  // tells its caller.
  void finishHead(const grpc::Status& status, Version commitTime);
  void backOff();

  QPointer<FirebaseFirestore> firestore_;
  std::shared_ptr<GrpcChannel> channel_;
  QThreadPool* pool_;
  std::deque<Entry> queue_;
  std::deque<Entry> acknowledged_;
  std::shared_ptr<LocalStore> store_;
  std::optional<std::string> owner_;
  std::optional<Entry> setAsideInFlight_;
  bool networkEnabled_ = true;
  bool sending_ = false;
  int failures_ = 0;
  std::uint64_t nextId_ = 1;
  // Rises on clear(): a send started before belongs to writes that are gone.
  std::uint64_t epoch_ = 0;
  // A server "unauthenticated" asks for one retry with a refreshed token per write.
  bool refreshToken_ = false;
  std::uint64_t refreshedFor_ = 0;
  bool tokenWarned_ = false;
  // The write whose call is running; its answer settles it even after clear().
  std::shared_ptr<WriteState> inFlight_;
  QTimer retryTimer_;
};

}  // namespace meridale::firestore_detail
