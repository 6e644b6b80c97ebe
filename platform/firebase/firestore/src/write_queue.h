#pragma once

#include <google/firestore/v1/firestore.pb.h>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

#include "firestore/firebase_firestore.h"
#include "grpc_channel.h"

namespace meridale::firestore_detail {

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

  std::shared_ptr<WriteState> enqueue(google::firestore::v1::CommitRequest request);
  void setNetworkEnabled(bool enabled);
  std::size_t size() const { return queue_.size(); }

 private:
  struct Entry {
    google::firestore::v1::CommitRequest request;
    std::shared_ptr<WriteState> state;
  };

  void pump();
  QCoro::Task<void> sendHead();

  QPointer<FirebaseFirestore> firestore_;
  std::shared_ptr<GrpcChannel> channel_;
  QThreadPool* pool_;
  std::deque<Entry> queue_;
  bool networkEnabled_ = true;
  bool sending_ = false;
  int failures_ = 0;
  QTimer retryTimer_;
};

}  // namespace meridale::firestore_detail
