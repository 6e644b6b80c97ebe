/*
 * Keeps release notes in two stores with the same methods: one works on the "changelogs"
 * collection in Firestore, the other on a vector in memory. Both hand out a stream of the whole
 * list, newest first, and find or publish one note by its version. The in-memory store shares its
 * notes and listeners with its streams, which hold that state only weakly, so a stream may outlive
 * its store. Publishing there replaces the note and then calls the listeners with a freshly sorted
 * list.
 */
#include "changelog/changelog_store.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <firestore/firebase_firestore.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace meridale {

bool sameChangelog(const Changelog& a, const Changelog& b) {
  return a.version() == b.version() && a.body() == b.body() && a.date() == b.date();
}

// The four-iterator form of std::equal also compares lengths, so a list is not equal to a longer
// one that begins with the same notes. Order counts too.
bool operator==(const ChangelogList& a, const ChangelogList& b) {
  return std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), sameChangelog);
}

namespace {

// Newest first; undated notes last, as the query leaves out documents without a date.
void sortNewestFirst(std::vector<Changelog>& changelogs) {
  // Stable, so notes with the same date, or with none, keep the order they came in.
  std::stable_sort(changelogs.begin(), changelogs.end(),
                   [](const Changelog& a, const Changelog& b) {
                     // Two undated notes give false both ways, as a strict weak ordering requires.
                     // Past this check both dates exist, so they can be dereferenced.
                     if (!a.date() || !b.date())
                       return a.date().has_value() && !b.date().has_value();
                     return *a.date() > *b.date();
                   });
}

// The query's snapshots as lists of notes. Each listener has its own cloud listener.
class FirestoreChangelogStream final : public Stream<ChangelogList> {
 public:
  explicit FirestoreChangelogStream(QPointer<FirebaseFirestore> firestore)
      : firestore_(std::move(firestore)) {}

  Subscription listen(DataCallback<ChangelogList> onData, ErrorCallback onError, DoneCallback,
                      bool) override {
    // The QPointer turns null once the client is destroyed, which can happen between making the
    // stream and listening to it.
    if (!firestore_) throw std::logic_error("The document database client is gone.");
    const Query query = firestore_->collection("changelogs").orderBy("date", true);
    // The closure in the returned Subscription shares ownership, which keeps the registration
    // alive after this method returns.
    auto registration = std::make_shared<ListenerRegistration>(query.snapshots(
        [onData, onError](const QuerySnapshot& snapshot) {
          ChangelogList list;
          // One document that fromJson rejects fails the whole snapshot: the listener gets the
          // error and no partial list. An exception from onData itself is outside this try.
          try {
            list.items.reserve(snapshot.docs.size());
            for (const DocumentSnapshot& doc : snapshot.docs) {
              list.items.push_back(Changelog::fromJson(doc.data));
            }
          } catch (...) {
            if (onError) onError(std::current_exception());
            return;
          }
          if (onData) onData(list);
        },
        [onError](const FirestoreException& error) {
          if (onError) onError(std::make_exception_ptr(error));
        }));
    return Subscription([registration] { registration->remove(); });
  }

 private:
  QPointer<FirebaseFirestore> firestore_;
};

}  // namespace

FirestoreChangelogStore::FirestoreChangelogStore(FirebaseFirestore* firestore)
    : firestore_(firestore) {}

std::unique_ptr<Stream<ChangelogList>> FirestoreChangelogStore::watchAll() {
  return std::make_unique<FirestoreChangelogStream>(firestore_);
}

QCoro::Task<std::optional<Changelog>> FirestoreChangelogStore::find(std::string version) {
  // Inside a coroutine this throw reaches the caller when the task is awaited, not at the call.
  if (!firestore_) throw std::logic_error("The document database client is gone.");
  // The version is the document id, so a lookup reads one document and needs no query.
  const DocumentReference ref = firestore_->collection("changelogs").doc(version);
  const DocumentSnapshot snapshot = co_await ref.get();
  if (!snapshot.exists) co_return std::nullopt;
  co_return Changelog::fromJson(snapshot.data);
}

QCoro::Task<void> FirestoreChangelogStore::publish(Changelog changelog) {
  if (!firestore_) throw std::logic_error("The document database client is gone.");
  const DocumentReference ref = firestore_->collection("changelogs").doc(changelog.version());
  Json data = changelog.toJson();
  // Without merging, the new data replaces the whole document: fields of an earlier note that are
  // absent from this one do not survive.
  co_await ref.set(std::move(data), SetOptions{.merge = false});
}

// ---------------------------------------------------------------- in memory

struct MemoryChangelogStore::Shared {
  // Kept in the order of publishing; list() sorts a copy.
  std::vector<Changelog> changelogs;
  std::map<int, std::pair<DataCallback<ChangelogList>, ErrorCallback>> listeners;
  // Only counts up, so a late cancel of an old subscription cannot erase a newer listener.
  int nextId = 0;

  ChangelogList list() const {
    ChangelogList list{changelogs};
    sortNewestFirst(list.items);
    return list;
  }
  void notify() {
    const ChangelogList current = list();
    // A callback may subscribe or cancel while it runs, which would disturb a loop over the live
    // map. The count check skips a listener that an earlier callback in this round cancelled: if 0
    // cancels 1, then 1 is not called.
    const auto copy = listeners;
    for (const auto& [id, callbacks] : copy) {
      if (listeners.count(id) && callbacks.first) callbacks.first(current);
    }
  }
};

namespace {

class MemoryChangelogStream final : public Stream<ChangelogList> {
 public:
  explicit MemoryChangelogStream(
      std::function<Subscription(DataCallback<ChangelogList>, ErrorCallback)> add)
      : add_(std::move(add)) {}
  Subscription listen(DataCallback<ChangelogList> onData, ErrorCallback onError, DoneCallback,
                      bool) override {
    return add_(std::move(onData), std::move(onError));
  }

 private:
  std::function<Subscription(DataCallback<ChangelogList>, ErrorCallback)> add_;
};

}  // namespace

MemoryChangelogStore::MemoryChangelogStore(std::vector<Changelog> changelogs)
    : shared_(std::make_shared<Shared>()) {
  shared_->changelogs = std::move(changelogs);
}

MemoryChangelogStore::~MemoryChangelogStore() = default;

std::unique_ptr<Stream<ChangelogList>> MemoryChangelogStore::watchAll() {
  // A strong pointer here would let a stream keep the notes alive after the store is gone.
  std::weak_ptr<Shared> weak = shared_;
  return std::make_unique<MemoryChangelogStream>(
      [weak](DataCallback<ChangelogList> onData, ErrorCallback onError) {
        auto shared = weak.lock();
        if (!shared) throw std::logic_error("The changelog store is gone.");
        const int id = shared->nextId++;
        shared->listeners[id] = {onData, std::move(onError)};
        // The first snapshot arrives after the call, as the cloud's would.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, id] {
              // By the time the event loop gets here the store may be gone or the listener
              // cancelled, so both are looked up again. The list is built now, so it includes a
              // note published since the call to listen.
              auto alive = weak.lock();
              if (!alive) return;
              const auto found = alive->listeners.find(id);
              if (found != alive->listeners.end() && found->second.first) {
                found->second.first(alive->list());
              }
            },
            Qt::QueuedConnection);
        return Subscription([weak, id] {
          if (auto alive = weak.lock()) alive->listeners.erase(id);
        });
      });
}

QCoro::Task<std::optional<Changelog>> MemoryChangelogStore::find(std::string version) {
  if (failReads) throw std::runtime_error("unavailable: the cloud cannot be reached");
  for (const Changelog& changelog : shared_->changelogs) {
    if (changelog.version() == version) co_return changelog;
  }
  co_return std::nullopt;
}

QCoro::Task<void> MemoryChangelogStore::publish(Changelog changelog) {
  // Counted before the failure check, so refused attempts count too.
  ++publishCount;
  if (failPublish)
    throw std::runtime_error("permission-denied: Missing or insufficient permissions.");
  auto& changelogs = shared_->changelogs;
  // Removing the old note first keeps one note per version; a republished note moves to the end of
  // the stored order.
  std::erase_if(changelogs, [&](const Changelog& c) { return c.version() == changelog.version(); });
  changelogs.push_back(std::move(changelog));
  shared_->notify();
  co_return;
}

void MemoryChangelogStore::resend() {
  shared_->notify();
}

// The listeners stay registered after the error, so a later publish or resend still reaches them.
void MemoryChangelogStore::failListeners(const std::string& message) {
  const auto copy = shared_->listeners;
  for (const auto& [id, callbacks] : copy) {
    if (callbacks.second) callbacks.second(std::make_exception_ptr(std::runtime_error(message)));
  }
}

std::vector<Changelog> MemoryChangelogStore::stored() const {
  return shared_->changelogs;
}

}  // namespace meridale
