#pragma once

#include <firebase/firebase_options.h>
#include <records/json.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "firestore/firestore_exception.h"
#include "firestore/firestore_types.h"
#include "firestore/listener_registration.h"

namespace meridale {

class CollectionReference;
class DocumentReference;
class FirebaseAuth;
class Query;
class WriteBatch;

namespace firestore_detail {
class GrpcChannel;
class LocalStore;
class ListenTarget;
class WriteQueue;
struct ParkedWrite;
}  // namespace firestore_detail

// Client of the document database over its gRPC protocol. Lives on the UI thread; calls run on
// worker threads and every result and snapshot is delivered on the UI thread. A write completes
// when the server acknowledges it and throws FirestoreException with the server's code when the
// server refuses it.
class FirebaseFirestore : public QObject {
  Q_OBJECT

 public:
  // The bearer token for the next call, or none for an unauthenticated call.
  using TokenSource = std::function<QCoro::Task<std::optional<std::string>>(bool forceRefresh)>;

  // Calls carry the signed-in user's ID token of `auth` (none when nobody is signed in or no
  // client is given).
  FirebaseFirestore(FirebaseOptions options, FirebaseAuth* auth, QObject* parent = nullptr);
  ~FirebaseFirestore() override;

  // Replaces where tokens come from (tests: the emulator's owner token or minted tokens).
  void setTokenSource(TokenSource source);

  const FirebaseOptions& options() const { return options_; }

  // Keeps cached documents and unacknowledged writes on disk, in a folder per signed-in user
  // under `root`, and takes up what an earlier client of the same user left there: its writes
  // are sent once the network allows. Without it both live in memory only. A folder that
  // cannot be opened (another client holds it) leaves this client in memory.
  void setPersistence(std::filesystem::path root);
  // The application's data folder for the stores.
  static std::filesystem::path defaultStoreRoot();
  // Where the damaged local stores this client moved aside went since it was last asked.
  std::vector<std::filesystem::path> takeDamagedStores();

  // Paths are "collection/id/..."; a path of the wrong shape, an empty segment or a segment
  // of "." or ".." throws FirestoreException("invalid-argument").
  CollectionReference collection(const std::string& path);
  DocumentReference doc(const std::string& path);
  WriteBatch batch();

  // Reads apply the client's own queued writes (the snapshot is then marked pending). A read
  // from the cache of a document never seen (nor written by this client) fails with
  // "unavailable", as does a read from the server while it cannot be reached or no token can be
  // had; a default read then answers from the cache. A read still waiting when the signed-in
  // user changes fails with "cancelled" and leaves the next user's cache alone. A query read from
  // the cache runs over the cached documents of its collection; what the server answers replaces
  // the cached copies.
  QCoro::Task<DocumentSnapshot> getDocument(std::string path,
                                            Source source = Source::defaultSource);
  QCoro::Task<QuerySnapshot> getQuery(Query query, Source source = Source::defaultSource);
  // Applies the writes atomically; completes on the server's acknowledgement. Writes are sent
  // in the order they were made; while the network is disabled, the server cannot be reached
  // or no token can be had they wait in the queue (a caller that stops waiting leaves them
  // queued). A document over the service's limit of 1 MiB fails at once with
  // "invalid-argument" and is never queued. Every write belongs to the user who made it: after
  // a change of user it is never sent with the next user's token nor shown in their cache; it
  // waits (in that user's store, or in memory without one) and goes at that user's next
  // sign-in, while its caller hears "cancelled".
  QCoro::Task<void> commit(std::vector<DocumentWrite> writes);

  // Stops every listener's stream and holds writes back; enabling resumes both. A listener
  // that has not yet had the server's view shows the cached one meanwhile.
  QCoro::Task<void> disableNetwork();
  QCoro::Task<void> enableNetwork();
  bool networkEnabled() const { return networkEnabled_; }
  // Nothing of the program is shown: a server out of reach is tried again only every quarter of
  // an hour (a stream that is open stays open). Shown again, every listener and write waiting
  // to try again tries at once.
  void setOutOfSight(bool outOfSight);
  bool outOfSight() const { return outOfSight_; }
  // The signed-in user's writes the server has not acknowledged yet.
  std::size_t pendingWriteCount() const;

  // Forgets every cached document and fails every queued write with "cancelled", also on disk;
  // a write already on its way settles with the server's answer but changes no cache.
  void clearUserData();

  ListenerRegistration listenDocument(std::string path,
                                      std::function<void(const DocumentSnapshot&)> onNext,
                                      std::function<void(const FirestoreException&)> onError);
  ListenerRegistration listenQuery(Query query, std::function<void(const QuerySnapshot&)> onNext,
                                   std::function<void(const FirestoreException&)> onError);

  // Checks a path and returns its segments; throws "invalid-argument".
  static std::vector<std::string> splitPath(const std::string& path, bool document);

 private:
  friend class firestore_detail::ListenTarget;
  friend class firestore_detail::WriteQueue;

  QCoro::Task<std::optional<std::string>> token(bool forceRefresh = false);
  // Rises with every change of user: work started under an older value belongs to another user.
  std::uint64_t userEpoch() const { return userEpoch_; }
  // Drops acknowledged writes that every listener has seen come back from the server.
  void pruneAcknowledged();
  // Remembers the server's version of a document (exists or not).
  void cacheDocument(const DocumentSnapshot& snapshot);
  // Forgets the cached copy of a document that is known to be out of date.
  void forgetDocument(const std::string& path);
  // The cached document with the client's writes applied, or none when never seen.
  std::optional<DocumentSnapshot> cachedDocument(const std::string& path) const;
  DocumentSnapshot withQueuedWrites(DocumentSnapshot snapshot) const;
  // The server's copies of the cached documents of one collection.
  std::vector<const DocumentSnapshot*> cachedIn(const std::string& collectionPath) const;
  // The query's documents with the client's writes applied over the server's results as of
  // `readTime`, or over the cache when there are none (the snapshot is then marked from cache).
  QuerySnapshot evaluateQuery(const Query& query,
                              const std::vector<DocumentSnapshot>* serverResults,
                              std::pair<std::int64_t, std::int32_t> readTime = {}) const;
  // The server answered the query as of `readTime` with `results`: cached copies that matched
  // it but are no longer among them are out of date.
  void settleQuery(const Query& query, const std::vector<DocumentSnapshot>& results,
                   std::pair<std::int64_t, std::int32_t> readTime);
  bool knowsQuery(const Query& query) const;
  // An acknowledged write changes the cached copies as it changed the server's.
  void applyAcknowledged(const std::vector<DocumentWrite>& writes,
                         std::pair<std::int64_t, std::int32_t> commitTime);
  // When the signed-in user changes or signs out: their cached documents are forgotten, also
  // on disk, so nothing of one user reaches the next; their unsent writes wait for their next
  // sign-in (unless their account was deleted). Listeners then listen afresh with the next
  // user's token.
  void setUserDataAside();
  // Takes up the signed-in user's store and the writes they left unsent.
  void openStore();
  void openUserStore();
  // A listener's new stream started or finished catching up with the server.
  void listenerResyncing(bool resyncing);

  FirebaseOptions options_;
  std::shared_ptr<firestore_detail::GrpcChannel> channel_;
  TokenSource tokenSource_;
  bool networkEnabled_ = true;
  bool outOfSight_ = false;
  std::set<firestore_detail::ListenTarget*> targets_;
  std::map<std::string, DocumentSnapshot> cache_;
  std::set<std::string> knownQueries_;
  std::optional<std::string> lastUid_;
  // The signed-in user's account was deleted: the coming change of user drops their writes.
  bool deletedUser_ = false;
  std::uint64_t userEpoch_ = 0;
  std::optional<std::filesystem::path> storeRoot_;
  std::shared_ptr<firestore_detail::LocalStore> store_;
  std::map<std::filesystem::path, std::weak_ptr<firestore_detail::LocalStore>> openStores_;
  // Unsent writes without a store record, by the uid of the user who made them ("": nobody).
  std::map<std::string, std::vector<firestore_detail::ParkedWrite>> parked_;
  std::vector<std::filesystem::path> damagedStores_;
  QThreadPool pool_;
  // Bounds how long writes wait for reopened listeners (see listenerResyncing).
  QTimer writeHold_;
  int resyncingListeners_ = 0;
  std::unique_ptr<firestore_detail::WriteQueue> writes_;
};

class DocumentReference {
 public:
  DocumentReference(FirebaseFirestore* firestore, std::string path);

  const std::string& path() const { return path_; }
  std::string id() const;
  CollectionReference collection(const std::string& id) const;
  CollectionReference parent() const;

  QCoro::Task<DocumentSnapshot> get(Source source = Source::defaultSource) const;
  QCoro::Task<void> set(Json data, SetOptions options = {}) const;
  // Fails with "not-found" when the document does not exist.
  QCoro::Task<void> update(std::vector<FieldUpdate> updates) const;
  QCoro::Task<void> remove() const;
  ListenerRegistration snapshots(std::function<void(const DocumentSnapshot&)> onNext,
                                 std::function<void(const FirestoreException&)> onError) const;

  friend bool operator==(const DocumentReference& a, const DocumentReference& b) {
    return a.path_ == b.path_;
  }

 private:
  QPointer<FirebaseFirestore> firestore_;
  std::string path_;
};

struct QueryFilter {
  enum class Op { equal, notEqual, arrayContains };
  FieldPath field;
  Op op = Op::equal;
  Json value;
};

struct QueryOrder {
  FieldPath field;
  bool descending = false;
};

class Query {
 public:
  Query(FirebaseFirestore* firestore, std::string collectionPath);

  Query where(const FieldPath& field, QueryFilter::Op op, Json value) const;
  Query whereEqualTo(const FieldPath& field, Json value) const;
  Query whereNotEqualTo(const FieldPath& field, Json value) const;
  Query whereArrayContains(const FieldPath& field, Json value) const;
  Query orderBy(const FieldPath& field, bool descending = false) const;
  Query limit(int count) const;

  const std::string& collectionPath() const { return collectionPath_; }
  const std::vector<QueryFilter>& filters() const { return filters_; }
  const std::vector<QueryOrder>& orders() const { return orders_; }
  const std::optional<int>& limitCount() const { return limit_; }

  QCoro::Task<QuerySnapshot> get(Source source = Source::defaultSource) const;
  ListenerRegistration snapshots(std::function<void(const QuerySnapshot&)> onNext,
                                 std::function<void(const FirestoreException&)> onError) const;

 protected:
  QPointer<FirebaseFirestore> firestore_;
  std::string collectionPath_;
  std::vector<QueryFilter> filters_;
  std::vector<QueryOrder> orders_;
  std::optional<int> limit_;
};

class CollectionReference : public Query {
 public:
  CollectionReference(FirebaseFirestore* firestore, std::string path);
  const std::string& path() const { return collectionPath_; }
  std::string id() const;
  DocumentReference doc(const std::string& id) const;
};

// Writes collected and then committed together: all of them apply or none.
class WriteBatch {
 public:
  explicit WriteBatch(FirebaseFirestore* firestore);

  WriteBatch& set(const DocumentReference& ref, Json data, SetOptions options = {});
  WriteBatch& update(const DocumentReference& ref, std::vector<FieldUpdate> updates);
  WriteBatch& remove(const DocumentReference& ref);
  const std::vector<DocumentWrite>& writes() const { return writes_; }
  QCoro::Task<void> commit();

 private:
  QPointer<FirebaseFirestore> firestore_;
  std::vector<DocumentWrite> writes_;
};

}  // namespace meridale
