/*
 * Simulates a cloud document database in memory, with a server copy and a queue of writes the
 * server has not yet answered. The local view is the server copy with the queued writes replayed
 * on top, so listeners see a change before it is acknowledged. Acknowledging, refusing or
 * cancelling a write goes through settle, which updates the server copy if needed, tells listeners
 * and then completes the write. Listener callbacks are queued on the Qt event loop, so they arrive
 * only while that loop runs.
 */
#include "services/fake_cloud_documents.h"

#include <QMetaObject>

#include <algorithm>

#include "services/completer.h"

namespace meridale::cloud {

// Has either a path or a query, and that decides which callback is used. delivered is needed
// because an empty lastData could mean either that nothing was sent or that a missing document was
// reported.
struct FakeCloudDocuments::Listener {
  std::optional<std::string> path;
  std::optional<CloudQuery> query;
  DocumentListener onDocument;
  QueryListener onQuery;
  ErrorListener onError;
  bool active = true;
  bool delivered = false;
  std::optional<Json> lastData;                        // document listeners
  std::vector<std::pair<std::string, Json>> lastDocs;  // query listeners
};

namespace {

std::string pathOf(const std::string& collection, const std::string& id) {
  return collection + "/" + id;
}

// Hands something to the listener on the next turn, as a real client does, unless the listener
// is cancelled by then.
template <typename L, typename Deliver>
void deliverLater(QObject& context, std::shared_ptr<L> listener, Deliver deliver) {
  // The queued call shares ownership of the listener, so it stays valid after leaving listeners_.
  // active is tested at delivery, not at queueing, and Qt drops the call if context is destroyed
  // first.
  QMetaObject::invokeMethod(
      &context,
      [listener, deliver] {
        if (listener->active) deliver(*listener);
      },
      Qt::QueuedConnection);
}

// Splits at the last slash: users/u1/posts/p2 gives users/u1/posts and p2.
std::pair<std::string, std::string> split(const std::string& path) {
  const auto slash = path.rfind('/');
  return {path.substr(0, slash), path.substr(slash + 1)};
}

bool arrayHas(const Json& array, const Json& value) {
  return array.is_array() && std::find(array.begin(), array.end(), value) != array.end();
}

// The collection must match exactly, so documents in nested collections are left out, and all
// filters must hold.
bool matches(const CloudQuery& query, const std::string& path, const Json& data) {
  if (split(path).first != query.collection) return false;
  for (const auto& filter : query.filters) {
    const auto found = data.find(filter.field);
    switch (filter.op) {
      case QueryFilter::Op::equal:
        if (found == data.end() || *found != filter.value) return false;
        break;
      // A missing or null field does not match a notEqual filter, whatever value is compared.
      case QueryFilter::Op::notEqual:
        if (found == data.end() || found->is_null() || *found == filter.value) return false;
        break;
      case QueryFilter::Op::arrayContains:
        if (found == data.end() || !arrayHas(*found, filter.value)) return false;
        break;
    }
  }
  return true;
}

}  // namespace

// Objects are merged key by key, while other values, arrays included, are replaced whole. Merging
// {"a":{"y":3}} into {"a":{"x":1,"y":2}} gives {"a":{"x":1,"y":3}}.
void mergeDocument(Json& target, const Json& source) {
  if (!target.is_object()) target = Json::object();
  for (auto it = source.begin(); it != source.end(); ++it) {
    if (it->is_object() && target.contains(it.key()) && target[it.key()].is_object()) {
      mergeDocument(target[it.key()], *it);
    } else {
      target[it.key()] = *it;
    }
  }
}

// Walks to the parent of the last path part and applies the change there. Setting a, b to 1 in an
// empty document gives {"a":{"b":1}}. Each path needs at least one part, because the last one is
// read without a check.
void applyFieldUpdates(Json& target, const std::vector<FieldUpdate>& fields) {
  for (const auto& field : fields) {
    Json* node = &target;
    for (std::size_t i = 0; i + 1 < field.path.size(); ++i) {
      // A value on the way that is not an object is replaced by an empty one, so that the walk can
      // go on.
      if (!node->is_object()) *node = Json::object();
      node = &(*node)[field.path[i]];
    }
    if (!node->is_object()) *node = Json::object();
    const std::string& last = field.path.back();
    switch (field.kind) {
      case FieldUpdate::Kind::set:
        (*node)[last] = field.value;
        break;
      case FieldUpdate::Kind::remove:
        node->erase(last);
        break;
      // Adds only what is not there yet: [1,2] with [2,3] gives [1,2,3]. A field that is no array
      // starts as an empty one.
      case FieldUpdate::Kind::arrayUnion: {
        Json& array = (*node)[last];
        if (!array.is_array()) array = Json::array();
        for (const auto& element : field.value) {
          if (!arrayHas(array, element)) array.push_back(element);
        }
        break;
      }
      case FieldUpdate::Kind::arrayRemove: {
        Json& array = (*node)[last];
        if (!array.is_array()) {
          array = Json::array();
          break;
        }
        // Drops every equal copy, so removing [1] from [1,2,1] leaves [2].
        Json kept = Json::array();
        for (const auto& element : array) {
          if (!arrayHas(field.value, element)) kept.push_back(element);
        }
        array = kept;
        break;
      }
    }
  }
}

FakeCloudDocuments::FakeCloudDocuments() = default;

FakeCloudDocuments::~FakeCloudDocuments() {
  // Subscriptions and queued calls may still hold these listeners, so they are switched off here.
  for (auto& listener : listeners_) listener->active = false;
}

CloudWritePtr FakeCloudDocuments::set(const std::string& collection, const std::string& id,
                                      Json data, bool merge) {
  PendingWrite write;
  write.path = pathOf(collection, id);
  // The kind is matched as text in settle and localView, so a new kind needs a branch in both.
  write.kind = merge ? "merge" : "set";
  write.data = std::move(data);
  return enqueue(std::move(write));
}

CloudWritePtr FakeCloudDocuments::update(const std::string& collection, const std::string& id,
                                         std::vector<FieldUpdate> fields) {
  PendingWrite write;
  write.path = pathOf(collection, id);
  write.kind = "update";
  write.fields = std::move(fields);
  return enqueue(std::move(write));
}

CloudWritePtr FakeCloudDocuments::remove(const std::string& collection, const std::string& id) {
  PendingWrite write;
  write.path = pathOf(collection, id);
  write.kind = "delete";
  return enqueue(std::move(write));
}

// Listeners are told of the local change before any acknowledgement. With autoAck the returned
// write has usually settled already, and onSettled then calls its listener at once.
CloudWritePtr FakeCloudDocuments::enqueue(PendingWrite write) {
  write.number = nextNumber_++;
  write.write = std::make_shared<CloudWrite>();
  auto result = write.write;
  pending_.push_back(std::move(write));
  changed();
  if (autoAck) ackAll();
  return result;
}

// Settles the oldest write. A path listed in refusePaths is refused first, whatever the kind of
// write.
void FakeCloudDocuments::ackNext() {
  if (pending_.empty()) return;
  const auto& next = pending_.front();
  if (auto refused = refusePaths.find(next.path); refused != refusePaths.end()) {
    settle(0, std::make_exception_ptr(CloudRefusal(refused->second)));
    return;
  }
  // Checked against the server copy when the write's turn comes. A set followed by an update of
  // the same new document therefore succeeds, because the set has been applied by then.
  if (next.kind == "update" && !server_.contains(next.path)) {
    settle(0, std::make_exception_ptr(CloudRefusal("not-found: no document to update")));
    return;
  }
  settle(0, nullptr);
}

// Each round removes one write. Writes that listeners add in the meantime are acknowledged too.
void FakeCloudDocuments::ackAll() {
  while (!pending_.empty()) ackNext();
}

// Can settle a write out of turn; a number that is no longer pending is ignored.
void FakeCloudDocuments::refuse(int number, const std::string& reason) {
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].number == number) {
      settle(i, std::make_exception_ptr(CloudRefusal(reason)));
      return;
    }
  }
}

// Fails the writes with WriteCancelled, not CloudRefusal, so isWriteCancellation can tell a
// shutdown from a refusal.
void FakeCloudDocuments::cancelAll() {
  while (!pending_.empty()) {
    settle(0, std::make_exception_ptr(WriteCancelled("cancelled: the client was shut down")));
  }
}

void FakeCloudDocuments::releaseReads() {
  // Taken out first, so a read that starts while these are being answered is held for the next
  // release.
  auto held = std::move(heldReads_);
  heldReads_.clear();
  for (auto& answer : held) answer();
}

void FakeCloudDocuments::settle(std::size_t index, std::exception_ptr error) {
  // The write leaves the queue before any callback runs, because a callback may queue or settle
  // others and shift the indexes.
  PendingWrite write = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!error) {
    if (write.kind == "delete") {
      server_.erase(write.path);
    } else if (write.kind == "set") {
      server_[write.path] = write.data;
    } else if (write.kind == "merge") {
      mergeDocument(server_[write.path], write.data);
    } else {
      applyFieldUpdates(server_[write.path], write.fields);
    }
  }
  // Listeners are updated before the write reports its outcome. After a refusal the write is no
  // longer replayed, so the local view falls back to the server copy.
  changed();
  if (error) {
    write.write->fail(error);
  } else {
    write.write->succeed();
  }
}

void FakeCloudDocuments::setServerDocument(const std::string& path, Json data) {
  server_[path] = std::move(data);
  changed();
}

// Stores all the documents before one notification, so a query listener gets a single snapshot and
// not one for each document.
void FakeCloudDocuments::setServerDocuments(
    const std::vector<std::pair<std::string, Json>>& documents) {
  for (const auto& [path, data] : documents) server_[path] = data;
  changed();
}

void FakeCloudDocuments::removeServerDocument(const std::string& path) {
  server_.erase(path);
  changed();
}

std::optional<Json> FakeCloudDocuments::serverDocument(const std::string& path) const {
  if (auto found = server_.find(path); found != server_.end()) return found->second;
  return std::nullopt;
}

std::optional<Json> FakeCloudDocuments::localDocument(const std::string& path) const {
  const auto view = localView();
  if (auto found = view.find(path); found != view.end()) return found->second;
  return std::nullopt;
}

// Replays the writes in queue order, so a later write to the same path builds on the earlier ones.
std::map<std::string, Json> FakeCloudDocuments::localView() const {
  std::map<std::string, Json> view = server_;
  for (const auto& write : pending_) {
    if (write.kind == "delete") {
      view.erase(write.path);
    } else if (write.kind == "set") {
      view[write.path] = write.data;
    } else if (write.kind == "merge") {
      mergeDocument(view[write.path], write.data);
    } else if (view.contains(write.path)) {
      // The local view applies an update only to a document it knows.
      applyFieldUpdates(view[write.path], write.fields);
    }
  }
  return view;
}

bool FakeCloudDocuments::hasPendingFor(const std::string& path) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [&](const auto& write) { return write.path == path; });
}

// A document missing from the view has no data, yet may still have pending writes, for example a
// queued delete.
DocumentSnapshot FakeCloudDocuments::documentSnapshot(
    const std::string& path, const std::map<std::string, Json>& view) const {
  DocumentSnapshot snapshot;
  snapshot.id = split(path).second;
  if (auto found = view.find(path); found != view.end()) snapshot.data = found->second;
  snapshot.hasPendingWrites = hasPendingFor(path);
  return snapshot;
}

QuerySnapshot FakeCloudDocuments::querySnapshot(const CloudQuery& query,
                                                const std::map<std::string, Json>& view) const {
  QuerySnapshot snapshot;
  // The view is a sorted map, so the documents come out in path order.
  for (const auto& [path, data] : view) {
    if (!matches(query, path, data)) continue;
    DocumentSnapshot doc = documentSnapshot(path, view);
    snapshot.hasPendingWrites = snapshot.hasPendingWrites || doc.hasPendingWrites;
    snapshot.docs.push_back(std::move(doc));
  }
  return snapshot;
}

// Compares each listener's data with what was last queued for it and sends only differences. With
// silentListeners set, nothing is sent or removed.
void FakeCloudDocuments::changed() {
  if (silentListeners) return;
  const auto view = localView();
  for (const auto& listener : listeners_) {
    if (!listener->active) continue;
    if (listener->path) {
      DocumentSnapshot snapshot = documentSnapshot(*listener->path, view);
      // Only the data is compared. An acknowledgement that leaves the data as it was sends
      // nothing, even though hasPendingWrites has changed.
      if (listener->delivered && listener->lastData == snapshot.data) continue;
      listener->delivered = true;
      listener->lastData = snapshot.data;
      deliverLater(context_, listener, [snapshot](auto& l) { l.onDocument(snapshot); });
    } else {
      QuerySnapshot snapshot = querySnapshot(*listener->query, view);
      std::vector<std::pair<std::string, Json>> docs;
      // The data is present here, since querySnapshot takes its documents from the view.
      for (const auto& doc : snapshot.docs) docs.emplace_back(doc.id, *doc.data);
      if (listener->delivered && listener->lastDocs == docs) continue;
      listener->delivered = true;
      listener->lastDocs = std::move(docs);
      deliverLater(context_, listener, [snapshot](auto& l) { l.onQuery(snapshot); });
    }
  }
  // Cancelling only clears the flag; the listener leaves the list here, after the loop.
  std::erase_if(listeners_, [](const auto& l) { return !l->active; });
}

QCoro::Task<DocumentSnapshot> FakeCloudDocuments::get(std::string collection, std::string id,
                                                      ReadSource source) {
  // Counted before holding or failing, so held and refused reads are included.
  ++reads_[source];
  // Suspends until releaseReads. The failure settings are checked after that, so they can still be
  // changed while the read is held.
  if (holdReads) {
    Completer<void> released;
    heldReads_.push_back([released]() mutable { released.complete(); });
    co_await released.future();
  }
  if (failReads) throw CloudRefusal(*failReads);
  const std::string path = pathOf(collection, id);
  if (refusedReads.contains(path)) throw CloudRefusal("permission-denied");
  // A server read ignores queued writes; other sources see the local view.
  if (source == ReadSource::server) {
    DocumentSnapshot snapshot;
    snapshot.id = id;
    snapshot.data = serverDocument(path);
    co_return snapshot;
  }
  co_return documentSnapshot(path, localView());
}

CloudSubscription FakeCloudDocuments::listenDocument(const std::string& collection,
                                                     const std::string& id, DocumentListener onData,
                                                     ErrorListener onError) {
  auto listener = std::make_shared<Listener>();
  listener->path = pathOf(collection, id);
  listener->onDocument = std::move(onData);
  listener->onError = std::move(onError);
  listeners_.push_back(listener);
  // A new listener has delivered unset, so this sends its first snapshot even if the document does
  // not exist. Other listeners hear only of real differences.
  changed();
  return CloudSubscription([listener] { listener->active = false; });
}

CloudSubscription FakeCloudDocuments::listenQuery(const CloudQuery& query, QueryListener onData,
                                                  ErrorListener onError) {
  auto listener = std::make_shared<Listener>();
  listener->query = query;
  listener->onQuery = std::move(onData);
  listener->onError = std::move(onError);
  listeners_.push_back(listener);
  changed();
  return CloudSubscription([listener] { listener->active = false; });
}

// Sends the server copy as it stands, skipping pending writes, the comparison and silentListeners.
// Query listeners have no path and so do not match.
void FakeCloudDocuments::emitServerSnapshot(const std::string& path) {
  DocumentSnapshot snapshot;
  snapshot.id = split(path).second;
  snapshot.data = serverDocument(path);
  for (const auto& listener : listeners_) {
    if (!listener->active || listener->path != path) continue;
    listener->delivered = true;
    listener->lastData = snapshot.data;
    deliverLater(context_, listener, [snapshot](auto& l) { l.onDocument(snapshot); });
  }
}

// Reports the error but leaves the listeners active, so they go on receiving later snapshots.
void FakeCloudDocuments::failListeners(const std::string& reason) {
  auto error = std::make_exception_ptr(CloudRefusal(reason));
  for (const auto& listener : listeners_) {
    if (!listener->active) continue;
    deliverLater(context_, listener, [error](auto& l) { l.onError(error); });
  }
}

int FakeCloudDocuments::readCount(ReadSource source) const {
  auto found = reads_.find(source);
  return found == reads_.end() ? 0 : found->second;
}

// Counts by flag, because cancelled listeners stay in the list until the next clean-up in changed.
int FakeCloudDocuments::activeListenerCount() const {
  return static_cast<int>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return l->active; }));
}

}  // namespace meridale::cloud
