/*
 * A write enters pending_ through enqueue() and leaves it through settle(), which applies it to
 * server_ on success and just drops it on an error, so a rollback needs no undo step. Both call
 * changed(), which replays the queue over server_ and schedules a delivery for listeners whose
 * data differs from what they were last sent. Reads take either server_ or that same replayed
 * view. Callbacks run from the event loop and not inside these calls, so a test has to let the
 * loop turn before it looks at what a listener did.
 */
#include "services_testing/fake_cloud_documents.h"

#include <QMetaObject>

#include <algorithm>
#include <list>
#include <string_view>

#include "services/completer.h"

namespace meridale::cloud {

// Either path and onDocument are set, or query and onQuery; changed() tells the two kinds apart by
// path. Subscriptions and queued deliveries share ownership, so a listener can outlive its place
// in listeners_.
struct FakeCloudDocuments::Listener {
  std::optional<std::string> path;
  std::optional<CloudQuery> query;
  DocumentListener onDocument;
  QueryListener onQuery;
  ErrorListener onError;
  bool active = true;
  // Tells "nothing sent yet" from "a missing document was sent", since lastData is empty in both
  // cases.
  bool delivered = false;
  std::optional<Json> lastData;  // document listeners
  // Query listeners: what was delivered last, shared with the delivery.
  std::shared_ptr<const QuerySnapshot> lastQuery;
};

// The local view: the server's documents with the queued writes applied. A document no queued
// write touches is the server's own, not a copy, so a change costs what it changes.
struct FakeCloudDocuments::View {
  // Keys and pointers refer into server_, pending_ and owned, so a view is valid only until one of
  // the first two changes.
  std::map<std::string_view, const Json*> docs;
  // A list, because adding an element leaves the addresses of the earlier ones valid, and docs
  // points at them.
  std::list<Json> owned;  // documents the queue changed

  const Json* find(std::string_view path) const {
    auto found = docs.find(path);
    return found == docs.end() ? nullptr : found->second;
  }
  // A copy of the document to change, taking its place in the view.
  Json& own(std::string_view path) {
    const Json* current = find(path);
    owned.push_back(current ? *current : Json());
    docs[path] = &owned.back();
    return owned.back();
  }
};

namespace {

std::string pathOf(const std::string& collection, const std::string& id) {
  return collection + "/" + id;
}

// Hands something to the listener on the next turn, as a real client does, unless the listener
// is cancelled by then.
template <typename L, typename Deliver>
void deliverLater(QObject& context, std::shared_ptr<L> listener, Deliver deliver) {
  // The lambda holds a share of the listener, so it stays alive even if changed() has removed it
  // from listeners_ by then. Qt drops the queued call if the context is destroyed first.
  QMetaObject::invokeMethod(
      &context,
      [listener, deliver] {
        if (listener->active) deliver(*listener);
      },
      Qt::QueuedConnection);
}

// Cuts at the last slash: "accounts/u1" gives "accounts" and "u1". Both parts are views into path
// and must not outlive it.
std::pair<std::string_view, std::string_view> split(std::string_view path) {
  const auto slash = path.rfind('/');
  return {path.substr(0, slash), path.substr(slash + 1)};
}

bool arrayHas(const Json& array, const Json& value) {
  return array.is_array() && std::find(array.begin(), array.end(), value) != array.end();
}

// A document has to pass each filter, and its collection must be exactly the query's. Without
// filters the whole collection matches.
bool matches(const CloudQuery& query, std::string_view path, const Json& data) {
  if (split(path).first != query.collection) return false;
  for (const auto& filter : query.filters) {
    const auto found = data.find(filter.field);
    switch (filter.op) {
      case QueryFilter::Op::equal:
        if (found == data.end() || *found != filter.value) return false;
        break;
      case QueryFilter::Op::notEqual:
        // A missing or null field fails notEqual as well, so the filter does not select documents
        // that lack the field.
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

// Objects present on both sides are merged key by key; other values, arrays included, are
// replaced. Merging {"a": {"y": 2}, "b": [2]} into {"a": {"x": 1}, "b": [1]} gives {"a": {"x": 1,
// "y": 2}, "b": [2]}. A null in source is stored, not taken as a removal.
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

// Updates run in order, so a later one sees the result of an earlier one. A path needs at least
// one part, as back() is called on it. For {"tags", "e1"} the loop steps into "tags", replacing it
// if it is no object, and the switch then changes "e1" there.
void applyFieldUpdates(Json& target, const std::vector<FieldUpdate>& fields) {
  for (const auto& field : fields) {
    Json* node = &target;
    for (std::size_t i = 0; i + 1 < field.path.size(); ++i) {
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
      case FieldUpdate::Kind::arrayUnion: {
        Json& array = (*node)[last];
        if (!array.is_array()) array = Json::array();
        for (const auto& element : field.value) {
          // Checked against the growing array, so a repeat within the update is added once: [a]
          // with [b, b] becomes [a, b].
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

// Subscriptions may still hold listeners after this, and cancelling one then touches nothing but
// the listener itself.
FakeCloudDocuments::~FakeCloudDocuments() {
  for (auto& listener : listeners_) listener->active = false;
}

CloudWritePtr FakeCloudDocuments::set(const std::string& collection, const std::string& id,
                                      Json data, bool merge) {
  PendingWrite write;
  write.path = pathOf(collection, id);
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

CloudWritePtr FakeCloudDocuments::enqueue(PendingWrite write) {
  write.number = nextNumber_++;
  write.write = std::make_shared<CloudWrite>();
  auto result = write.write;
  pending_.push_back(std::move(write));
  // Runs before any acknowledgement, so even with autoAck listeners are first sent the local
  // effect, marked as pending. A refusal that takes the change back then causes a second delivery.
  changed();
  if (autoAck) ackAll();
  return result;
}

void FakeCloudDocuments::ackNext() {
  if (pending_.empty()) return;
  const auto& next = pending_.front();
  if (auto refused = refusePaths.find(next.path); refused != refusePaths.end()) {
    settle(0, std::make_exception_ptr(CloudRefusal(refused->second)));
    return;
  }
  // Asks the server and not the local view. Writes queued earlier are settled by now when they are
  // acknowledged in order, so a set followed by an update of a new document succeeds.
  if (next.kind == "update" && !server_.contains(next.path)) {
    settle(0, std::make_exception_ptr(CloudRefusal("not-found: no document to update")));
    return;
  }
  settle(0, nullptr);
}

void FakeCloudDocuments::ackAll() {
  while (!pending_.empty()) ackNext();
}

// A number that is not in the queue, such as one already answered, is ignored. Writes ahead of it
// stay queued, so answers can come out of order.
void FakeCloudDocuments::refuse(int number, const std::string& reason) {
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].number == number) {
      settle(i, std::make_exception_ptr(CloudRefusal(reason)));
      return;
    }
  }
}

void FakeCloudDocuments::cancelAll() {
  while (!pending_.empty()) {
    settle(0, std::make_exception_ptr(WriteCancelled("cancelled: the client was shut down")));
  }
}

void FakeCloudDocuments::releaseReads() {
  // Taken out first, because an answer may lead to another held read, which would otherwise grow
  // the vector being walked.
  auto held = std::move(heldReads_);
  heldReads_.clear();
  for (auto& answer : held) answer();
}

// The order matters: the write leaves the queue and the server changes, then deliveries are
// scheduled, and the write's owner hears last, so code that resumes on the answer finds the new
// state in place. On an error the next view is simply built without the write.
void FakeCloudDocuments::settle(std::size_t index, std::exception_ptr error) {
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
  if (const Json* found = view.find(path)) return *found;
  return std::nullopt;
}

// Replays the queue, oldest write first, over pointers to the server's documents. With {"a": 1} on
// the server and a queued merge of {"b": 2}, the server keeps {"a": 1} while the view points at an
// owned {"a": 1, "b": 2}. An update queued after a delete of the same document has no effect.
FakeCloudDocuments::View FakeCloudDocuments::localView() const {
  View view;
  for (const auto& [path, data] : server_) view.docs.emplace_hint(view.docs.end(), path, &data);
  for (const auto& write : pending_) {
    if (write.kind == "delete") {
      view.docs.erase(write.path);
    } else if (write.kind == "set") {
      view.owned.push_back(write.data);
      view.docs[write.path] = &view.owned.back();
    } else if (write.kind == "merge") {
      mergeDocument(view.own(write.path), write.data);
    } else if (view.find(write.path)) {
      // The local view applies an update only to a document it knows.
      applyFieldUpdates(view.own(write.path), write.fields);
    }
  }
  return view;
}

bool FakeCloudDocuments::hasPendingFor(const std::string& path) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [&](const auto& write) { return write.path == path; });
}

// A missing document gives a snapshot with its id but no data; a queued delete still sets
// hasPendingWrites.
DocumentSnapshot FakeCloudDocuments::documentSnapshot(const std::string& path,
                                                      const View& view) const {
  DocumentSnapshot snapshot;
  snapshot.id = std::string(split(path).second);
  if (const Json* found = view.find(path)) snapshot.data = *found;
  snapshot.hasPendingWrites = hasPendingFor(path);
  return snapshot;
}

std::vector<std::pair<std::string_view, const Json*>> FakeCloudDocuments::queryMatches(
    const CloudQuery& query, const View& view) const {
  std::vector<std::pair<std::string_view, const Json*>> found;
  for (const auto& [path, data] : view.docs) {
    if (matches(query, path, *data)) found.emplace_back(path, data);
  }
  return found;
}

QuerySnapshot FakeCloudDocuments::querySnapshot(const CloudQuery& query, const View& view) const {
  QuerySnapshot snapshot;
  for (const auto& [path, data] : queryMatches(query, view)) {
    DocumentSnapshot doc;
    doc.id = std::string(split(path).second);
    doc.data = *data;
    doc.hasPendingWrites = hasPendingFor(std::string(path));
    snapshot.hasPendingWrites = snapshot.hasPendingWrites || doc.hasPendingWrites;
    snapshot.docs.push_back(std::move(doc));
  }
  return snapshot;
}

void FakeCloudDocuments::changed() {
  // Returns before anything is marked as delivered, so the first change after the flag is cleared
  // sends the state missed meanwhile.
  if (silentListeners) return;
  const auto view = localView();
  for (const auto& listener : listeners_) {
    if (!listener->active) continue;
    if (listener->path) {
      DocumentSnapshot snapshot = documentSnapshot(*listener->path, view);
      // Compares data alone, so an acknowledgement that changes just the pending flag is not
      // delivered. lastData is what was scheduled last, which may not have reached the callback
      // yet.
      if (listener->delivered && listener->lastData == snapshot.data) continue;
      listener->delivered = true;
      listener->lastData = snapshot.data;
      deliverLater(context_, listener, [snapshot](auto& l) { l.onDocument(snapshot); });
    } else {
      // Only a change of the documents' data is delivered; nothing is copied to find that out.
      const auto found = queryMatches(*listener->query, view);
      const auto& last = listener->lastQuery;
      if (listener->delivered && last && last->docs.size() == found.size() &&
          std::equal(found.begin(), found.end(), last->docs.begin(),
                     [](const auto& match, const DocumentSnapshot& doc) {
                       return split(match.first).second == doc.id && doc.data &&
                              *doc.data == *match.second;
                     })) {
        continue;
      }
      listener->delivered = true;
      auto snapshot = std::make_shared<const QuerySnapshot>(querySnapshot(*listener->query, view));
      listener->lastQuery = snapshot;
      deliverLater(context_, listener, [snapshot](auto& l) { l.onQuery(*snapshot); });
    }
  }
  std::erase_if(listeners_, [](const auto& l) { return !l->active; });
}

QCoro::Task<DocumentSnapshot> FakeCloudDocuments::get(std::string collection, std::string id,
                                                      ReadSource source) {
  ++reads_[source];
  if (holdReads) {
    Completer<void> released;
    // releaseReads() runs this to resume the read. The failure settings are looked at after that,
    // so a test can still change them while the read is held.
    heldReads_.push_back([released]() mutable { released.complete(); });
    co_await released.future();
  }
  if (failReads) throw CloudRefusal(*failReads);
  const std::string path = pathOf(collection, id);
  if (refusedReads.contains(path)) throw CloudRefusal("permission-denied");
  // A server read ignores queued writes; the other branch sees them through the local view.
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
  // Schedules the first snapshot, even for a missing document, because delivered is still false.
  changed();
  // Captures the listener and not this, so the subscription can be cancelled after the fake is
  // destroyed.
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

// Bypasses both silentListeners and the comparison in changed(). The server's data is recorded as
// the last delivery, so the next changed() sends the local view again if queued writes make it
// differ.
void FakeCloudDocuments::emitServerSnapshot(const std::string& path) {
  DocumentSnapshot snapshot;
  snapshot.id = std::string(split(path).second);
  snapshot.data = serverDocument(path);
  for (const auto& listener : listeners_) {
    if (!listener->active || listener->path != path) continue;
    listener->delivered = true;
    listener->lastData = snapshot.data;
    deliverLater(context_, listener, [snapshot](auto& l) { l.onDocument(snapshot); });
  }
}

// Listeners stay active after the error, and silentListeners does not hold it back.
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

// Counts by flag, because a cancelled listener stays in the list until changed() next removes it.
int FakeCloudDocuments::activeListenerCount() const {
  return static_cast<int>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return l->active; }));
}

}  // namespace meridale::cloud
