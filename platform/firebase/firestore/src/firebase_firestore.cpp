/*
 * Runs a document database client that answers reads from the server or from a local cache and
 * sends writes through a queue. A read fetches a token, makes its gRPC call on a pool thread,
 * folds the answer into the cache and returns it with this client's unsent writes laid on top. A
 * write goes to the queue, and its task ends when the queue reports it settled. Cache, known
 * queries, queue and optional disk store belong to the signed-in user; a switch of user raises an
 * epoch that makes reads still waiting fail. References, queries and batches are small values that
 * hold a weak pointer to the client and call back into it.
 */
#include "firestore/firebase_firestore.h"

#include <firebase/auth_exception.h>
#include <firebase/firebase_auth.h>
#include <tazel_logger/tazel_logger.h>
#include <QCoroFuture>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <utility>

#include "grpc_channel.h"
#include "listen_target.h"
#include "local_store.h"
#include "local_writes.h"
#include "protocol.h"
#include "write_queue.h"

#include <QCoroSignal>

namespace meridale {

namespace v1 = google::firestore::v1;
using firestore_detail::GrpcChannel;

namespace {

// A unary call that has not answered in this time is given up.
constexpr std::chrono::seconds kCallDeadline{60};
// The longest writes wait for reopened listeners to catch up.
constexpr std::chrono::milliseconds kWriteHold{2000};

// The token of `uid`, the user the work belongs to (none: made while nobody was signed in).
// The auth client switches users before it tells anyone, so the user is checked around the wait.
QCoro::Task<std::optional<std::string>> idTokenOf(QPointer<FirebaseAuth> auth, bool forceRefresh,
                                                  std::optional<std::string> uid) {
  // Work made while nobody was signed in goes out without a token, even if someone has signed in
  // since.
  if (!uid) co_return std::nullopt;
  const auto sameUser = [&] {
    // The weak pointer is tested first, so a destroyed auth client counts as a changed user.
    return auth && auth->currentUser() && auth->currentUser()->uid == *uid;
  };
  if (!sameUser()) throw AuthException("no-current-user", "the signed-in user changed");
  const std::string token = co_await auth->getIdToken(forceRefresh);
  // The user may have switched during the wait, and the token could then be the next user's;
  // sending this work with it would mix two accounts.
  if (!sameUser()) throw AuthException("no-current-user", "the signed-in user changed");
  co_return token;
}

// The deadline is a point in time, not a duration. The reads below set it inside the worker, so
// time spent waiting for a free pool thread does not count against the 60 seconds.
void setDeadline(grpc::ClientContext& context) {
  context.set_deadline(std::chrono::system_clock::now() + kCallDeadline);
}

// Whether a read answers from the cache without asking the server: a cache read, or any other
// while the network is disabled (a server-only read then fails).
bool readsCacheOnly(Source source, bool networkEnabled) {
  // The order decides the result: a cache read never looks at the network state, and a server read
  // throws only once the network is known to be disabled.
  if (source == Source::cache) return true;
  if (networkEnabled) return false;
  if (source == Source::server) throw FirestoreException("unavailable", "the network is disabled");
  return true;
}

// Whether a default read falls back to the cache after the server's answer `status`.
bool fallsBackToCache(Source source, const grpc::Status& status) {
  // Only a default read may fall back, and only when the server could not be reached in time. An
  // answer such as PERMISSION_DENIED goes to the caller even if a cached copy exists.
  const auto code = status.error_code();
  return source == Source::defaultSource &&
         (code == grpc::StatusCode::UNAVAILABLE || code == grpc::StatusCode::DEADLINE_EXCEEDED);
}

// Thrown after a wait when the weak pointer to the client has become null; no member may be
// touched from then on.
FirestoreException clientGone() {
  return FirestoreException("cancelled", "the document database client was destroyed");
}

// Thrown after a wait when userEpoch_ has moved on, so that an answer fetched for one user never
// enters the cache of the next.
FirestoreException userChanged() {
  return FirestoreException("cancelled", "the signed-in user changed during the read");
}

// Why a read gets no token: the session was refused, or the token service is out of reach.
FirestoreException noToken(bool sessionEnded, const std::string& message) {
  // The code steers the caller: a default read falls back to the cache on "unavailable", while
  // "unauthenticated" is always passed on.
  return FirestoreException(sessionEnded ? "unauthenticated" : "unavailable",
                            "no token for the read: " + message);
}

}  // namespace

FirebaseFirestore::FirebaseFirestore(FirebaseOptions options, FirebaseAuth* auth, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      channel_(std::make_shared<GrpcChannel>(options_)) {
  // lastUid_ is read at each call rather than captured, so a token asked for after a switch of
  // user is the new user's.
  tokenSource_ = [this, auth = QPointer<FirebaseAuth>(auth)](bool forceRefresh) {
    return idTokenOf(auth, forceRefresh, lastUid_);
  };
  pool_.setMaxThreadCount(8);
  // The queue shares the channel and the pool with the reads. Its callbacks below capture this
  // client, so the queue must not outlive it; the destructor resets it explicitly.
  writes_ = std::make_unique<firestore_detail::WriteQueue>(this, channel_, &pool_);
  // Listeners show the change from the event loop, never inside the caller's write call.
  writes_->onLocalChange = [this] {
    for (auto* target : targets_) {
      QMetaObject::invokeMethod(target, &firestore_detail::ListenTarget::refresh,
                                Qt::QueuedConnection);
    }
  };
  // Acknowledged writes are of use only while listeners exist that may not have seen them yet;
  // pruneAcknowledged works out how far all of them have come.
  writes_->keepAcknowledged = [this] { return !targets_.empty(); };
  // Writes are held only while all three are true. The timer is the upper bound: once it has run
  // out, writes go even if a listener is still catching up.
  writes_->holdWrites = [this] {
    return channel_->isEmulator() && resyncingListeners_ > 0 && writeHold_.isActive();
  };
  writeHold_.setSingleShot(true);
  // A single-shot timer is already inactive when it emits timeout, so holdWrites answers false
  // here and the pump can send what was held.
  connect(&writeHold_, &QTimer::timeout, this, [this] {
    if (writes_) writes_->pump();
  });
  // The queue hands back a write together with its owner. If that owner is the current user, it is
  // queued again at once; otherwise it waits in memory until openStore runs for that owner.
  writes_->onParked = [this](firestore_detail::ParkedWrite write) {
    if (write.owner == lastUid_) {
      writes_->enqueue(std::move(write.request), std::move(write.writes));
    } else {
      // The empty key stands for writes made while nobody was signed in.
      parked_[write.owner.value_or("")].push_back(std::move(write));
    }
  };
  // Brings the cache up to date from the write itself, without reading the document again.
  writes_->onAcknowledged = [this](const std::vector<DocumentWrite>& writes,
                                   firestore_detail::Version commitTime) {
    applyAcknowledged(writes, commitTime);
  };
  // Without an auth client lastUid_ stays empty, so the default token source gives no token.
  if (auth) {
    // A user who signed in before this client was built is picked up here, since no signal will
    // announce them.
    if (auth->currentUser()) lastUid_ = auth->currentUser()->uid;
    writes_->setStore(nullptr, lastUid_);
    // This only sets a flag; the clearing happens in the authStateChanged handler. It must arrive
    // before that signal, because afterwards lastUid_ no longer matches the deleted user.
    connect(auth, &FirebaseAuth::userDeleted, this, [this](const std::string& uid) {
      if (uid == lastUid_) deletedUser_ = true;
    });
    connect(auth, &FirebaseAuth::authStateChanged, this,
            [this](const std::optional<AuthUser>& user) {
              const auto uid = user ? std::optional<std::string>(user->uid) : std::nullopt;
              // A repeated signal for the same user must not throw away the cache or restart the
              // streams.
              if (uid == lastUid_) return;
              // This has to change before the data is set aside: onParked compares owners with it,
              // and a write of the previous user must be parked, not queued for the next one.
              lastUid_ = uid;
              // A deleted account never signs in again: what it left unsent goes with it.
              if (std::exchange(deletedUser_, false)) {
                // exchange also resets the flag, so the next ordinary sign-out keeps its unsent
                // writes.
                clearUserData();
              } else {
                setUserDataAside();
              }
              // This comes after the clearing, which still needs store_ to be the previous user's
              // store.
              openStore();
              // Streams opened with the previous user's token start over with the next one's.
              for (auto* target : targets_) target->userChanged();
            });
  }
}

FirebaseFirestore::~FirebaseFirestore() {
  // Calls still running are cancelled, so the pool's workers end at once instead of waiting
  // for their deadlines.
  channel_->cancelAll();
  // The registrations own the targets and may outlive the client, so the targets are detached
  // here, not deleted.
  for (auto* target : targets_) target->detach();
  // Reset while the other members are still alive, because the queue's callbacks use them. From
  // here writes_ is null, which is why several methods test it.
  writes_.reset();
}

// Until this is called everything stays in memory. The store of the current user is opened at
// once, and each later switch of user opens another folder under the same root.
void FirebaseFirestore::setPersistence(std::filesystem::path root) {
  storeRoot_ = std::move(root);
  openStore();
}

// On desktop platforms the location is built from the application and organization names of
// QCoreApplication, so these should be set before the call.
std::filesystem::path FirebaseFirestore::defaultStoreRoot() {
  return std::filesystem::path(
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) /
         "documents";
}

// Hands the list over and leaves it empty, so each damaged store is reported once.
std::vector<std::filesystem::path> FirebaseFirestore::takeDamagedStores() {
  return std::exchange(damagedStores_, {});
}

// Makes the queue and cache those of lastUid_. The old store is let go first, because
// openUserStore may return early or fail, and the client must then work from memory and not from
// the previous user's store.
void FirebaseFirestore::openStore() {
  store_.reset();
  writes_->setStore(nullptr, lastUid_);
  openUserStore();
  // Writes of this user that were kept in memory when they signed out go after the stored ones.
  const auto parked = parked_.find(lastUid_.value_or(""));
  if (parked == parked_.end()) return;
  // The list is taken out of parked_ before the loop, so a write parked while these are queued
  // cannot disturb the iteration, and none is queued twice at the next switch.
  auto writes = std::move(parked->second);
  parked_.erase(parked);
  for (auto& write : writes) writes_->enqueue(std::move(write.request), std::move(write.writes));
}

// Loads a user's stored documents, known queries and unsent writes. A failure is logged and not
// thrown; the client then goes on in memory.
void FirebaseFirestore::openUserStore() {
  if (!storeRoot_) return;
  const auto folder = firestore_detail::LocalStore::folderFor(*storeRoot_, lastUid_.value_or(""));
  try {
    std::filesystem::path damaged;
    // A write on its way when its user signed out still holds their store open.
    auto store = openStores_[folder].lock();
    if (!store) store = firestore_detail::LocalStore::openRecovering(folder, &damaged);
    openStores_[folder] = store;
    if (!damaged.empty()) damagedStores_.push_back(damaged);
    for (auto& snapshot : store->documents()) {
      const auto path = snapshot.path;
      // try_emplace keeps a copy already in the cache, such as one read before persistence was
      // turned on. The path is copied first because the snapshot is moved in the same call.
      cache_.try_emplace(path, std::move(snapshot));
    }
    for (auto& key : store->queries()) knownQueries_.insert(std::move(key));
    auto pending = store->writes();
    // Set only after documents, queries and writes have all been read, so a store that fails while
    // loading is not used for later changes.
    store_ = store;
    writes_->setStore(store, lastUid_);
    // These writes come from the store itself, so they are restored in stored order and not
    // enqueued as new ones.
    for (auto& write : pending) writes_->restore(std::move(write));
  } catch (const std::exception& error) {
    TazelLogger::warning<FirebaseFirestore>(
        "The local store cannot be used; documents and writes stay in memory",
        {.data = Json{{"error", error.what()}}, .method = "openStore"});
  }
}

// Replaces the default source together with its check that the user stayed the same; the new
// source has to make sure of that itself.
void FirebaseFirestore::setTokenSource(TokenSource source) {
  tokenSource_ = std::move(source);
}

QCoro::Task<std::optional<std::string>> FirebaseFirestore::token(bool forceRefresh) {
  // The copy lives in the coroutine frame, so a call to setTokenSource during the wait cannot
  // destroy the function, and its captures, while its task is running.
  auto source = tokenSource_;
  co_return co_await source(forceRefresh);
}

// Checks a path and cuts it at the slashes. Collections and documents alternate, so "users/ada" (2
// segments) is a document and "users/ada/notes" (3) a collection. The callers here use it for the
// check alone and drop the result.
std::vector<std::string> FirebaseFirestore::splitPath(const std::string& path, bool document) {
  std::vector<std::string> segments;
  std::string::size_type start = 0;
  // The comparison includes the end so that a trailing slash shows: in "users/" start becomes 6,
  // the length, and an empty segment is added, which is refused below. An empty path gives one
  // empty segment and is refused too.
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    segments.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  const bool shapeOk = document ? segments.size() % 2 == 0 : segments.size() % 2 == 1;
  bool segmentsOk = true;
  for (const auto& segment : segments) {
    // Names wrapped in double underscores are reserved by the service. "__a__" has 5 characters
    // and is refused; "____" has 4 and passes.
    if (segment.empty() || segment == "." || segment == ".." ||
        (segment.size() > 4 && segment.starts_with("__") && segment.ends_with("__"))) {
      segmentsOk = false;
    }
  }
  if (!shapeOk || !segmentsOk) {
    throw FirestoreException(
        "invalid-argument",
        std::string("not a ") + (document ? "document" : "collection") + " path: \"" + path + "\"");
  }
  return segments;
}

CollectionReference FirebaseFirestore::collection(const std::string& path) {
  return CollectionReference(this, path);
}

DocumentReference FirebaseFirestore::doc(const std::string& path) {
  return DocumentReference(this, path);
}

WriteBatch FirebaseFirestore::batch() {
  return WriteBatch(this);
}

// Every change of a cached document goes through here or forgetDocument, which keep memory and
// disk in step. Apart from them, the cache is only filled on opening a store and emptied on a
// switch of user.
void FirebaseFirestore::cacheDocument(const DocumentSnapshot& snapshot) {
  // An answer that left the server before a newer version reached the cache is not kept.
  const auto cached = cache_.find(snapshot.path);
  // Only a strictly older version is dropped; an equal one replaces the copy. A snapshot without
  // an update time skips the comparison and is always kept.
  if (cached != cache_.end() && !snapshot.updateTime.empty() &&
      firestore_detail::versionOf(snapshot.updateTime) <
          firestore_detail::versionOf(cached->second.updateTime)) {
    return;
  }
  auto stored = snapshot;
  // Whether a document is from the cache or has pending writes is worked out at each read, so
  // neither flag is stored.
  stored.metadata = {};
  if (store_) {
    try {
      store_->putDocument(stored);
    } catch (const std::exception& error) {
      TazelLogger::warning<FirebaseFirestore>(
          "A document could not be stored locally",
          {.data = Json{{"error", error.what()}}, .method = "cacheDocument"});
    }
  }
  // This runs even if the disk write failed, so the session still sees the document. It comes last
  // because it moves the copy away.
  cache_[snapshot.path] = std::move(stored);
}

// Makes the document unknown, which is not the same as a cached snapshot with exists false: that
// one records that the document is missing. A path not in the cache leaves the store untouched.
void FirebaseFirestore::forgetDocument(const std::string& path) {
  if (cache_.erase(path) == 0 || !store_) return;
  try {
    store_->removeDocument(path);
  } catch (const std::exception& error) {
    TazelLogger::warning<FirebaseFirestore>(
        "A document could not be removed from the local store",
        {.data = Json{{"error", error.what()}}, .method = "forgetDocument"});
  }
}

// Works out what each document looks like after an acknowledged commit. Writes of one batch to the
// same path build on each other, since they share a commit time and cacheDocument accepts an equal
// version.
void FirebaseFirestore::applyAcknowledged(const std::vector<DocumentWrite>& writes,
                                          firestore_detail::Version commitTime) {
  for (const auto& write : writes) {
    const auto found = cache_.find(write.path);
    const bool known = found != cache_.end();
    // A removal or a set without merge decides the whole content, so the previous content does not
    // matter.
    const bool whole = write.kind == DocumentWrite::Kind::remove ||
                       (write.kind == DocumentWrite::Kind::set && !write.merge);
    // A cached "missing" is enough for a merging set, which then starts from nothing, but not for
    // an update, which needs an existing document.
    const bool baseKnown =
        known && (found->second.exists || write.kind != DocumentWrite::Kind::update);
    if (!whole && !baseKnown) {
      // The server changed a document whose content the cache does not have.
      forgetDocument(write.path);
      continue;
    }
    std::optional<Json> base;
    if (known && found->second.exists) base = found->second.data;
    const auto data = firestore_detail::applyWrite(write, std::move(base));
    DocumentSnapshot snapshot = firestore_detail::missingSnapshot(write.path);
    snapshot.exists = data.has_value();
    snapshot.data = data ? *data : Json(nullptr);
    // Also for a removal: an older answer still on its way must not bring the document back.
    snapshot.updateTime = firestore_detail::versionText(commitTime);
    // Going through cacheDocument means that a copy newer than this commit, perhaps brought by a
    // listener, stays.
    cacheDocument(snapshot);
  }
}

// Lays this client's unsent writes over a snapshot, in queue order. A queued set of {a: 1}
// followed by a merging set of {b: 2} shows {a: 1, b: 2}, whatever the server still holds.
DocumentSnapshot FirebaseFirestore::withQueuedWrites(DocumentSnapshot snapshot) const {
  std::optional<Json> data;
  if (snapshot.exists) data = snapshot.data;
  bool applied = false;
  for (const auto& [write, commitTime] : writes_->overlay(snapshot.path)) {
    // A write with a commit time has been acknowledged and was already handled by
    // applyAcknowledged; applying it again could undo something newer.
    if (commitTime) continue;
    data = firestore_detail::applyWrite(*write, std::move(data));
    applied = true;
  }
  // Without an unsent write the snapshot goes back unchanged, so hasPendingWrites is not set.
  if (!applied) return snapshot;
  snapshot.exists = data.has_value();
  snapshot.data = data ? std::move(*data) : Json(nullptr);
  snapshot.metadata.hasPendingWrites = true;
  return snapshot;
}

// Returns nullopt when the client cannot tell what the document holds, and a snapshot with exists
// false when it knows the document is missing. getDocument turns the first into an error and
// returns the second.
std::optional<DocumentSnapshot> FirebaseFirestore::cachedDocument(const std::string& path) const {
  const auto found = cache_.find(path);
  if (found == cache_.end()) {
    // Never read, but written here: a write that sets or removes the whole document, or one
    // that leaves it existing, says what the client shows.
    bool known = false;
    for (const auto& [write, commitTime] : writes_->overlay(path)) {
      known = known || write->kind == DocumentWrite::Kind::remove ||
              (write->kind == DocumentWrite::Kind::set && !write->merge);
    }
    auto snapshot = withQueuedWrites(firestore_detail::missingSnapshot(path));
    // With only a queued removal, known is true and a missing snapshot is returned. With only an
    // update that leaves no document, known is false and the answer is nullopt.
    if (!known && !snapshot.exists) return std::nullopt;
    snapshot.metadata.isFromCache = true;
    return snapshot;
  }
  auto snapshot = withQueuedWrites(found->second);
  snapshot.metadata.isFromCache = true;
  return snapshot;
}

// The pointers lead into cache_, so they are valid only until their entries are erased;
// settleQuery collects paths before it forgets documents for this reason.
std::vector<const DocumentSnapshot*> FirebaseFirestore::cachedIn(
    const std::string& collectionPath) const {
  std::vector<const DocumentSnapshot*> documents;
  // The slash at the end keeps "users2/x" out of "users". The map is ordered by path, so all paths
  // with the prefix lie next to each other and the loop can stop at the first one without it.
  const std::string prefix = collectionPath + "/";
  for (auto it = cache_.lower_bound(prefix); it != cache_.end() && it->first.starts_with(prefix);
       ++it) {
    // Documents of nested collections share the prefix but are not in this collection.
    if (it->first.find('/', prefix.size()) == std::string::npos) documents.push_back(&it->second);
  }
  return documents;
}

// Builds the result of a query from the server's documents, newer cached copies and unsent writes.
// Without server results it works from the cache and the writes alone and marks the snapshot as
// cached.
QuerySnapshot FirebaseFirestore::evaluateQuery(const Query& query,
                                               const std::vector<DocumentSnapshot>* serverResults,
                                               firestore_detail::Version readTime) const {
  // Candidates in the server's order when it answered. The server's matches stand unless a
  // newer copy or a write of this client changes them; every other candidate must match here.
  std::vector<DocumentSnapshot> candidates;
  // Paths whose server copy is used as it came. The server already matched these, so they are not
  // tested again unless an unsent write changes them.
  std::set<std::string> certified;
  if (serverResults) {
    for (const auto& result : *serverResults) {
      const auto cached = cache_.find(result.path);
      // A write acknowledged after the server read the query is already in the cache.
      if (cached != cache_.end() && firestore_detail::versionOf(cached->second.updateTime) >
                                        firestore_detail::versionOf(result.updateTime)) {
        candidates.push_back(cached->second);
      } else {
        candidates.push_back(result);
        certified.insert(result.path);
      }
    }
  }
  std::set<std::string> seen;
  for (const auto& candidate : candidates) seen.insert(candidate.path);
  for (const auto* cached : cachedIn(query.collectionPath())) {
    // After a server answer, a cached document it did not return counts only if it changed after
    // the read; an older one was left out by the server for a reason. Without a read time none is
    // added.
    const bool newer =
        !serverResults || (readTime != firestore_detail::Version{} &&
                           firestore_detail::versionOf(cached->updateTime) > readTime);
    if (newer && seen.insert(cached->path).second) candidates.push_back(*cached);
  }
  for (const auto& path : writes_->touchedPaths()) {
    // A path belongs to the collection if cutting its last segment gives the collection path.
    // Those already among the candidates are skipped, since withQueuedWrites covers them below.
    if (path.substr(0, path.rfind('/')) != query.collectionPath() || !seen.insert(path).second) {
      continue;
    }
    const auto cached = cache_.find(path);
    // A document written here but never read starts as missing and gets its content from the
    // queued writes.
    candidates.push_back(cached != cache_.end() ? cached->second
                                                : firestore_detail::missingSnapshot(path));
  }
  QuerySnapshot snapshot;
  snapshot.metadata.isFromCache = serverResults == nullptr;
  bool reordered = !serverResults;
  for (auto& candidate : candidates) {
    auto document = withQueuedWrites(std::move(candidate));
    const bool mustMatch = !certified.contains(document.path) || document.metadata.hasPendingWrites;
    // A single candidate tested here is enough to give up the server's order, because its place
    // among the others is not known.
    reordered = reordered || mustMatch;
    if (!document.exists || (mustMatch && !firestore_detail::matchesQuery(query, document.data))) {
      continue;
    }
    document.metadata.isFromCache = snapshot.metadata.isFromCache;
    snapshot.metadata.hasPendingWrites =
        snapshot.metadata.hasPendingWrites || document.metadata.hasPendingWrites;
    snapshot.docs.push_back(std::move(document));
  }
  if (reordered) {
    std::stable_sort(snapshot.docs.begin(), snapshot.docs.end(),
                     [&query](const auto& a, const auto& b) {
                       return firestore_detail::queryLess(query, a, b);
                     });
  }
  // The limit is applied after sorting, so a local addition can push out the last server result.
  // The reverse is not made up for: with a limit of 10, ten results and one unsent removal, nine
  // remain.
  if (query.limitCount() && snapshot.docs.size() > static_cast<std::size_t>(*query.limitCount())) {
    snapshot.docs.resize(static_cast<std::size_t>(*query.limitCount()));
  }
  // A one-time result has no earlier one to compare with, so each document counts as added, with
  // -1 for its old position.
  for (std::size_t i = 0; i < snapshot.docs.size(); ++i) {
    snapshot.docChanges.push_back(
        {DocumentChange::Type::added, snapshot.docs[i], -1, static_cast<int>(i)});
  }
  return snapshot;
}

// Drops cached documents that the server's answer shows to be out of date, and remembers that the
// query has been answered. A later read from the cache would otherwise still show them as matches.
void FirebaseFirestore::settleQuery(const Query& query,
                                    const std::vector<DocumentSnapshot>& results,
                                    firestore_detail::Version readTime) {
  std::set<std::string> returned;
  const DocumentSnapshot* last = nullptr;
  for (const auto& document : results) {
    returned.insert(document.path);
    // Keeps the greatest document in the client's own order, which is the order used for the
    // comparison with cached ones below.
    if (!last || firestore_detail::queryLess(query, *last, document)) last = &document;
  }
  // With a full page, documents ordered after the last one are outside it, not gone.
  const bool fullPage =
      query.limitCount() && results.size() >= static_cast<std::size_t>(*query.limitCount());
  std::vector<std::string> stale;
  for (const auto* cached : cachedIn(query.collectionPath())) {
    // What gets past these tests matches here, is not newer than the read and lies inside the
    // page, yet the server did not return it. With a limit of 2 and results a and b, a cached
    // match between them is stale, while one after b is kept.
    if (!cached->exists || returned.contains(cached->path) ||
        firestore_detail::versionOf(cached->updateTime) > readTime ||
        !firestore_detail::matchesQuery(query, cached->data) ||
        (fullPage && last && !firestore_detail::queryLess(query, *cached, *last))) {
      continue;
    }
    stale.push_back(cached->path);
  }
  for (const auto& path : stale) forgetDocument(path);
  const auto key = firestore_detail::queryKey(query);
  // insert reports whether the key is new, so a query is written to the store once and not after
  // each read.
  if (!knownQueries_.insert(key).second || !store_) return;
  try {
    store_->putQuery(key);
  } catch (const std::exception& error) {
    TazelLogger::warning<FirebaseFirestore>(
        "A query could not be remembered in the local store",
        {.data = Json{{"error", error.what()}}, .method = "settleQuery"});
  }
}

std::size_t FirebaseFirestore::pendingWriteCount() const {
  // writes_ is null while the client is being destroyed.
  return writes_ ? writes_->size() : 0;
}

// Tells a query that was answered before, in this session or according to the store, from one
// never asked; an empty cached result alone cannot show the difference.
bool FirebaseFirestore::knowsQuery(const Query& query) const {
  return knownQueries_.contains(firestore_detail::queryKey(query));
}

QCoro::Task<DocumentSnapshot> FirebaseFirestore::getDocument(std::string path, Source source) {
  // This is a coroutine, so a bad path is reported when the task is awaited, not by the call
  // itself.
  splitPath(path, true);
  const auto fromCache = [this, &path] {
    auto cached = cachedDocument(path);
    if (!cached) {
      throw FirestoreException("unavailable",
                               "the document is not in the cache and the server is not reachable");
    }
    return std::move(*cached);
  };
  if (readsCacheOnly(source, networkEnabled_)) co_return fromCache();
  QPointer<FirebaseFirestore> self(this);
  // Taken before the first wait and compared after each one. The weak pointer has to be tested
  // first, since userEpoch_ is itself a member of the client.
  const auto epoch = userEpoch_;
  std::optional<std::string> bearer;
  std::optional<FirestoreException> tokenFailure;
  try {
    bearer = co_await token();
  } catch (const std::exception& error) {
    // Kept instead of thrown, so that a destroyed client or a changed user is noticed before the
    // fallback touches the cache.
    tokenFailure = noToken(firestore_detail::endsSession(error), error.what());
  }
  if (!self) throw clientGone();
  if (epoch != userEpoch_) throw userChanged();
  if (tokenFailure) {
    if (source == Source::defaultSource && tokenFailure->code() == "unavailable") {
      co_return fromCache();
    }
    throw *tokenFailure;
  }
  struct Answer {
    grpc::Status status;
    v1::Document document;
  };
  v1::GetDocumentRequest request;
  request.set_name(channel_->documentsRoot() + "/" + path);
  // The worker gets copies and a shared channel, never this client, so it can finish even if the
  // client is destroyed meanwhile.
  auto future = QtConcurrent::run(&pool_, [channel = channel_, bearer, request] {
    Answer answer;
    GrpcChannel::Call call(*channel, bearer);
    setDeadline(*call.context());
    answer.status = call.stub().GetDocument(call.context(), request, &answer.document);
    return answer;
  });
  // Awaited as a named value: g++ 12 mishandles temporaries inside a co_await expression.
  const Answer answer = co_await future;
  if (!self) throw clientGone();
  if (epoch != userEpoch_) throw userChanged();
  if (fallsBackToCache(source, answer.status)) co_return fromCache();
  const auto code = answer.status.error_code();
  // NOT_FOUND is a valid answer: it is cached as a missing document, so a later cache read can say
  // so without the server.
  if (code != grpc::StatusCode::NOT_FOUND && !answer.status.ok()) {
    throw firestore_detail::toException(answer.status);
  }
  if (code != grpc::StatusCode::NOT_FOUND && answer.document.name() != request.name()) {
    throw FirestoreException("internal", "the server answered with another document: \"" +
                                             answer.document.name() + "\"");
  }
  const auto snapshot =
      code == grpc::StatusCode::NOT_FOUND
          ? firestore_detail::missingSnapshot(path)
          : firestore_detail::toSnapshot(answer.document, channel_->documentsRoot());
  cacheDocument(snapshot);
  co_return withQueuedWrites(snapshot);
}

QCoro::Task<QuerySnapshot> FirebaseFirestore::getQuery(Query query, Source source) {
  // Unlike getDocument, this does not fail when nothing is cached; the result is simply empty.
  if (readsCacheOnly(source, networkEnabled_)) co_return evaluateQuery(query, nullptr);
  // Made before the first wait, so a query that cannot be expressed fails without asking for a
  // token.
  auto spec = firestore_detail::toQuerySpec(query, channel_->documentsRoot());
  QPointer<FirebaseFirestore> self(this);
  const auto epoch = userEpoch_;
  std::optional<std::string> bearer;
  std::optional<FirestoreException> tokenFailure;
  try {
    bearer = co_await token();
  } catch (const std::exception& error) {
    tokenFailure = noToken(firestore_detail::endsSession(error), error.what());
  }
  if (!self) throw clientGone();
  if (epoch != userEpoch_) throw userChanged();
  if (tokenFailure) {
    if (source == Source::defaultSource && tokenFailure->code() == "unavailable") {
      co_return evaluateQuery(query, nullptr);
    }
    throw *tokenFailure;
  }
  struct Answer {
    grpc::Status status;
    std::vector<v1::Document> documents;
    firestore_detail::Version readTime{};
  };
  v1::RunQueryRequest request;
  request.set_parent(spec.parent);
  *request.mutable_structured_query() = std::move(spec.query);
  auto future = QtConcurrent::run(&pool_, [channel = channel_, bearer, request] {
    Answer answer;
    GrpcChannel::Call call(*channel, bearer);
    setDeadline(*call.context());
    auto reader = call.stub().RunQuery(call.context(), request);
    v1::RunQueryResponse response;
    // A response may carry a document, a read time or both. The last read time received is the one
    // kept.
    while (reader->Read(&response)) {
      if (response.has_document()) answer.documents.push_back(response.document());
      if (response.has_read_time()) {
        answer.readTime = {response.read_time().seconds(), response.read_time().nanos()};
      }
    }
    // The status is known only after Read has returned false. If the stream broke halfway, the
    // documents received so far are not used.
    answer.status = reader->Finish();
    return answer;
  });
  // Awaited as a named value: g++ 12 mishandles temporaries inside a co_await expression.
  const Answer answer = co_await future;
  if (!self) throw clientGone();
  if (epoch != userEpoch_) throw userChanged();
  if (fallsBackToCache(source, answer.status)) co_return evaluateQuery(query, nullptr);
  if (!answer.status.ok()) throw firestore_detail::toException(answer.status);
  std::vector<DocumentSnapshot> results;
  for (const auto& document : answer.documents) {
    results.push_back(firestore_detail::toSnapshot(document, channel_->documentsRoot()));
    cacheDocument(results.back());
  }
  // Has to run before the evaluation below, so that stale copies are gone when the cache is
  // consulted.
  settleQuery(query, results, answer.readTime);
  co_return evaluateQuery(query, &results, answer.readTime);
}

// The request is built and checked before anything is queued, so a refused commit leaves no trace.
// Otherwise the task ends when the queue settles the write, which can take as long as the network
// is away.
QCoro::Task<void> FirebaseFirestore::commit(std::vector<DocumentWrite> writes) {
  v1::CommitRequest request;
  request.set_database(channel_->database());
  for (const auto& write : writes) {
    *request.add_writes() = firestore_detail::toWrite(write, channel_->documentsRoot());
  }
  // The service never takes these; queued, they would block every write behind them.
  if (firestore_detail::tooLarge(request)) {
    throw FirestoreException("invalid-argument",
                             "a document is larger than the service's limit of " +
                                 std::to_string(firestore_detail::kMaxDocumentBytes) + " bytes");
  }
  const auto state = writes_->enqueue(std::move(request), std::move(writes));
  // Nothing of this client is touched after the wait: it may be gone by then.
  if (!state->done) co_await qCoro(state.get(), &firestore_detail::WriteState::settled);
  if (state->error) throw *state->error;
}

// Used when a user signs out but may return: what can be read again is dropped, while unsent
// writes are set aside rather than cleared. Raising the epoch makes reads still waiting fail
// instead of filling the emptied cache.
void FirebaseFirestore::setUserDataAside() {
  ++userEpoch_;
  cache_.clear();
  knownQueries_.clear();
  writes_->setAside();
  if (store_) {
    try {
      store_->clearDocuments();
    } catch (const std::exception& error) {
      TazelLogger::error<FirebaseFirestore>("The local store's documents could not be cleared",
                                            {.error = LogError::of(error)});
    }
  }
}

// Unlike setUserDataAside, this clears the queue and the whole store, so unsent writes are lost as
// well.
void FirebaseFirestore::clearUserData() {
  ++userEpoch_;
  cache_.clear();
  knownQueries_.clear();
  writes_->clear();
  if (store_) {
    try {
      store_->clear();
    } catch (const std::exception& error) {
      TazelLogger::error<FirebaseFirestore>("The local store could not be cleared",
                                            {.error = LogError::of(error)});
    }
  }
}

// Calls must come in pairs, true when a listener starts catching up and false when it is done, or
// the count never returns to zero.
void FirebaseFirestore::listenerResyncing(bool resyncing) {
  // The emulator loses a listen target that is registered while it applies a commit: the
  // stream then never hears another change. So there, writes wait until newly opened streams
  // are in step, but never long.
  if (resyncing) {
    ++resyncingListeners_;
    // A running timer is not restarted: listeners that start at 0 ms and 1500 ms share one hold
    // that ends at 2000 ms.
    if (!writeHold_.isActive()) writeHold_.start(kWriteHold);
    return;
  }
  // The last listener to catch up releases the writes without waiting for the timer.
  if (--resyncingListeners_ == 0 && writes_) writes_->pump();
}

void FirebaseFirestore::pruneAcknowledged() {
  // Starts at the highest value, so without listeners nothing holds acknowledged writes back. With
  // listeners, the one that is furthest behind decides.
  std::pair<std::int64_t, std::int32_t> seenByAll{INT64_MAX, 0};
  for (const auto* target : targets_) seenByAll = std::min(seenByAll, target->seenVersion());
  // A stream's consistent point can run slightly ahead of the documents it brings; keep a
  // margin so an acknowledged write never blinks out before its document arrives.
  seenByAll.first -= 60;
  writes_->forgetSeen(seenByAll);
}

// Nothing is awaited, and a QCoro task starts at once, so the change is complete when the call
// returns. A second call does nothing.
QCoro::Task<void> FirebaseFirestore::disableNetwork() {
  if (networkEnabled_) {
    networkEnabled_ = false;
    writes_->setNetworkEnabled(false);
    for (auto* target : targets_) target->pause();
  }
  co_return;
}

QCoro::Task<void> FirebaseFirestore::enableNetwork() {
  if (!networkEnabled_) {
    networkEnabled_ = true;
    // Listeners first, so the writes wait for them to catch up (see listenerResyncing).
    for (auto* target : targets_) target->resume();
    writes_->setNetworkEnabled(true);
  }
  co_return;
}

void FirebaseFirestore::setOutOfSight(bool outOfSight) {
  if (outOfSight_ == outOfSight) return;
  // Set before the listeners and the queue are told, so they find the new value if they ask for
  // it.
  outOfSight_ = outOfSight;
  for (auto* target : targets_) target->retryPaceChanged();
  writes_->retryPaceChanged();
}

ListenerRegistration FirebaseFirestore::listenDocument(
    std::string path, std::function<void(const DocumentSnapshot&)> onNext,
    std::function<void(const FirestoreException&)> onError) {
  // This is no coroutine, so a bad path throws right here and no listener is created.
  splitPath(path, true);
  auto target = std::make_unique<firestore_detail::ListenTarget>(
      this, std::move(path), std::move(onNext), std::move(onError));
  target->start();
  // The unique_ptr owns the target until start() has returned, so an exception there leaks
  // nothing; then ownership passes to the registration, and dropping that stops the listener.
  return ListenerRegistration(target.release());
}

ListenerRegistration FirebaseFirestore::listenQuery(
    Query query, std::function<void(const QuerySnapshot&)> onNext,
    std::function<void(const FirestoreException&)> onError) {
  firestore_detail::toQuerySpec(query, channel_->documentsRoot());  // checks the query
  auto target = std::make_unique<firestore_detail::ListenTarget>(
      this, std::move(query), std::move(onNext), std::move(onError));
  target->start();
  return ListenerRegistration(target.release());
}

// References and batches.

namespace {
// The reference and query methods that use this are not coroutines, so a destroyed client makes
// them throw at the call, before a task exists.
FirebaseFirestore& require(const QPointer<FirebaseFirestore>& firestore) {
  if (!firestore) throw clientGone();
  return *firestore;
}
}  // namespace

DocumentReference::DocumentReference(FirebaseFirestore* firestore, std::string path)
    : firestore_(firestore), path_(std::move(path)) {
  // Checks the member, since the parameter has been moved from. Every reference therefore holds a
  // valid path with at least one slash, which id() and parent() rely on.
  FirebaseFirestore::splitPath(path_, true);
}

std::string DocumentReference::id() const {
  return path_.substr(path_.rfind('/') + 1);
}

CollectionReference DocumentReference::collection(const std::string& id) const {
  return CollectionReference(firestore_, path_ + "/" + id);
}

CollectionReference DocumentReference::parent() const {
  return CollectionReference(firestore_, path_.substr(0, path_.rfind('/')));
}

QCoro::Task<DocumentSnapshot> DocumentReference::get(Source source) const {
  return require(firestore_).getDocument(path_, source);
}

QCoro::Task<void> DocumentReference::set(Json data, SetOptions options) const {
  return require(firestore_)
      .commit({DocumentWrite{DocumentWrite::Kind::set, path_, std::move(data), options.merge, {}}});
}

QCoro::Task<void> DocumentReference::update(std::vector<FieldUpdate> updates) const {
  // An update carries its changes in the list of fields, so its data stays null.
  return require(firestore_)
      .commit(
          {DocumentWrite{DocumentWrite::Kind::update, path_, nullptr, false, std::move(updates)}});
}

QCoro::Task<void> DocumentReference::remove() const {
  return require(firestore_)
      .commit({DocumentWrite{DocumentWrite::Kind::remove, path_, nullptr, false, {}}});
}

ListenerRegistration DocumentReference::snapshots(
    std::function<void(const DocumentSnapshot&)> onNext,
    std::function<void(const FirestoreException&)> onError) const {
  return require(firestore_).listenDocument(path_, std::move(onNext), std::move(onError));
}

Query::Query(FirebaseFirestore* firestore, std::string collectionPath)
    : firestore_(firestore), collectionPath_(std::move(collectionPath)) {
  FirebaseFirestore::splitPath(collectionPath_, false);
}

// Each builder method changes a copy, so a base query can be kept and refined in several ways.
// Filters add up; they do not replace each other.
Query Query::where(const FieldPath& field, QueryFilter::Op op, Json value) const {
  Query next = *this;
  next.filters_.push_back({field, op, std::move(value)});
  return next;
}

Query Query::whereEqualTo(const FieldPath& field, Json value) const {
  return where(field, QueryFilter::Op::equal, std::move(value));
}

Query Query::whereNotEqualTo(const FieldPath& field, Json value) const {
  return where(field, QueryFilter::Op::notEqual, std::move(value));
}

Query Query::whereArrayContains(const FieldPath& field, Json value) const {
  return where(field, QueryFilter::Op::arrayContains, std::move(value));
}

// Orders add up in the order of the calls, the first being the main one.
Query Query::orderBy(const FieldPath& field, bool descending) const {
  Query next = *this;
  next.orders_.push_back({field, descending});
  return next;
}

Query Query::limit(int count) const {
  // evaluateQuery converts the limit to an unsigned size, so it must be positive. A later call
  // replaces an earlier limit.
  if (count <= 0) throw FirestoreException("invalid-argument", "limit must be positive");
  Query next = *this;
  next.limit_ = count;
  return next;
}

QCoro::Task<QuerySnapshot> Query::get(Source source) const {
  return require(firestore_).getQuery(*this, source);
}

ListenerRegistration Query::snapshots(
    std::function<void(const QuerySnapshot&)> onNext,
    std::function<void(const FirestoreException&)> onError) const {
  return require(firestore_).listenQuery(*this, std::move(onNext), std::move(onError));
}

CollectionReference::CollectionReference(FirebaseFirestore* firestore, std::string path)
    : Query(firestore, std::move(path)) {}

std::string CollectionReference::id() const {
  // For a top-level collection such as "users" rfind finds nothing and returns npos; adding 1
  // wraps to 0, so the whole path is the id.
  return collectionPath_.substr(collectionPath_.rfind('/') + 1);
}

DocumentReference CollectionReference::doc(const std::string& id) const {
  // A slash in an id would address another collection; an id is one segment.
  if (id.find('/') != std::string::npos) {
    throw FirestoreException("invalid-argument", "document id contains '/': \"" + id + "\"");
  }
  // An empty id gives a path ending in a slash, which the constructor refuses.
  return DocumentReference(firestore_, collectionPath_ + "/" + id);
}

WriteBatch::WriteBatch(FirebaseFirestore* firestore) : firestore_(firestore) {}

// Only records the change and the path; nothing reaches the queue before commit().
WriteBatch& WriteBatch::set(const DocumentReference& ref, Json data, SetOptions options) {
  writes_.push_back({DocumentWrite::Kind::set, ref.path(), std::move(data), options.merge, {}});
  return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& ref, std::vector<FieldUpdate> updates) {
  writes_.push_back({DocumentWrite::Kind::update, ref.path(), nullptr, false, std::move(updates)});
  return *this;
}

WriteBatch& WriteBatch::remove(const DocumentReference& ref) {
  writes_.push_back({DocumentWrite::Kind::remove, ref.path(), nullptr, false, {}});
  return *this;
}

QCoro::Task<void> WriteBatch::commit() {
  // The writes are copied, so the batch keeps them, and a second commit would queue them all
  // again.
  return require(firestore_).commit(writes_);
}

ListenerRegistration::ListenerRegistration() = default;
ListenerRegistration::ListenerRegistration(firestore_detail::ListenTarget* target)
    : target_(target) {}
// Ends a target through its own release function instead of delete. The header only declares
// ListenTarget, so this is defined here, where the full type is known.
void ListenerRegistration::Release::operator()(firestore_detail::ListenTarget* target) const {
  firestore_detail::ListenTarget::release(target);
}
ListenerRegistration::ListenerRegistration(ListenerRegistration&&) noexcept = default;
// Assigning to a registration that is still active stops the listener it held before taking over
// the new one.
ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&&) noexcept = default;
ListenerRegistration::~ListenerRegistration() = default;
void ListenerRegistration::remove() {
  // Leaves the registration empty, so active() turns false and a second call, or the destructor,
  // does nothing more.
  target_.reset();
}

}  // namespace meridale
