#pragma once

#include <google/firestore/v1/firestore.pb.h>
#include <grpcpp/grpcpp.h>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "firestore/firebase_firestore.h"

namespace meridale::firestore_detail {

// One live listener: a Listen stream for one target (a document or a query) read on a worker
// thread, its responses handed to this object on the UI thread, where the view is kept and
// snapshots are built. A broken stream is reopened with the last resume token.
class ListenTarget : public QObject {
  Q_OBJECT

 public:
  ListenTarget(FirebaseFirestore* firestore, std::string documentPath,
               std::function<void(const DocumentSnapshot&)> onDocument,
               std::function<void(const FirestoreException&)> onError);
  ListenTarget(FirebaseFirestore* firestore, Query query,
               std::function<void(const QuerySnapshot&)> onQuery,
               std::function<void(const FirestoreException&)> onError);
  ~ListenTarget() override;

  void start();
  // No callback runs after this.
  void stop();
  // The network was switched off or on: the stream closes or reopens, the view is kept.
  void pause();
  void resume();
  // The client went out of sight or came back: a retry waiting is aimed anew.
  void retryPaceChanged();
  // The signed-in user changed: the stream starts over with the next user's token, and nothing
  // the previous one brought reaches the next user's cache.
  void userChanged();
  // Shows the client's own queued writes again (one was added or refused).
  void refresh();
  // Until the server's view arrives, shows the cached one, when the cache knows the target.
  void showCache();
  // A newly opened stream has not yet brought a consistent view.
  bool resyncing() const { return resyncing_; }
  // The server time up to which this listener's stream has delivered a consistent view.
  std::pair<std::int64_t, std::int32_t> seenVersion() const { return seenVersion_; }
  // The client is being destroyed.
  void detach() { firestore_ = nullptr; }
  // Stops and destroys the target, later when one of its callbacks is running.
  static void release(ListenTarget* target);

 private:
  // One stream attempt, shared with its worker thread.
  struct Link {
    std::mutex mutex;
    bool closed = false;
    grpc::ClientContext* context = nullptr;
    std::thread thread;
  };

  static void runStream(std::shared_ptr<Link> link, std::shared_ptr<GrpcChannel> channel,
                        std::optional<std::string> token,
                        google::firestore::v1::ListenRequest request, ListenTarget* receiver);

  // Made once by each constructor: a single shot that opens the stream again.
  void setUpRetryTimer();
  QCoro::Task<void> openStream();
  void onResponse(const std::shared_ptr<Link>& link,
                  const google::firestore::v1::ListenResponse& response);
  void onEnded(const std::shared_ptr<Link>& link, const grpc::Status& status);
  void closeLink();
  void setResyncing(bool resyncing);
  void restart(bool keepResumeToken);
  void scheduleRetry();
  void fail(const FirestoreException& error);
  void deliver();
  // `base` with the client's own writes applied over it.
  std::map<std::string, DocumentSnapshot> compensatedView(
      std::map<std::string, DocumentSnapshot> base) const;
  // The cached documents of the target, by document name.
  std::map<std::string, DocumentSnapshot> cachedView() const;
  // The stream reached a consistent point at `readTime`: the cache learns the target's state.
  void settleCache(std::pair<std::int64_t, std::int32_t> readTime);
  bool concernsUs(const google::protobuf::RepeatedField<std::int32_t>& targetIds) const;

  struct CallbackScope {
    explicit CallbackScope(ListenTarget* target) : target(target) { ++target->inCallback_; }
    ~CallbackScope() {
      if (target) --target->inCallback_;
    }
    QPointer<ListenTarget> target;
  };

  int inCallback_ = 0;
  QPointer<FirebaseFirestore> firestore_;
  std::shared_ptr<GrpcChannel> channel_;
  std::string documentsRoot_;
  std::optional<std::string> documentPath_;
  std::optional<Query> query_;
  std::function<void(const DocumentSnapshot&)> onDocument_;
  std::function<void(const QuerySnapshot&)> onQuery_;
  std::function<void(const FirestoreException&)> onError_;

  std::shared_ptr<Link> link_;
  QTimer retryTimer_;
  int failures_ = 0;
  bool refreshToken_ = false;
  // A server "unauthenticated" is answered by one stream with a refreshed token; another ends
  // the listener unless the server accepted the stream in between.
  bool authRetried_ = false;
  // Streams reopened in a row because the server counted other documents than the view holds.
  int filterResets_ = 0;
  bool stopped_ = false;

  // The server's view of the target, by document name, as it is being built.
  std::map<std::string, DocumentSnapshot> view_;
  std::string resumeToken_;
  // When documents left the view, so an acknowledged write to them counts as seen.
  std::map<std::string, std::pair<std::int64_t, std::int32_t>> goneAt_;
  std::pair<std::int64_t, std::int32_t> seenVersion_{};
  bool current_ = false;
  // The stream has said what the listened document holds (its content or its deletion). The
  // emulator never marks a document target CURRENT when it was added while a commit was being
  // applied, yet goes on sending the document's changes: at a consistent point, what it said of
  // the document is the document's state.
  bool documentHeard_ = false;
  bool resyncing_ = false;
  // The view shown is built on the cache (the server's has not arrived yet).
  bool cacheView_ = false;
  // The server's view is awaited while offline; the cache is shown once it knows the target.
  bool waitingOffline_ = false;
  // The server's view has been shown once; from then on it is kept while offline.
  bool synced_ = false;
  // What the last delivered snapshot held.
  bool delivered_ = false;
  std::vector<DocumentSnapshot> deliveredDocs_;
};

}  // namespace meridale::firestore_detail
