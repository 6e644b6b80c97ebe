#pragma once

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/model/changelog.h>
#include <operations/stream.h>

namespace meridale {

class FirebaseFirestore;

// A list of release notes, newest first. Two lists are equal when their notes carry the same
// version, body and date one by one, so an unchanged snapshot changes nothing on screen.
struct ChangelogList {
  std::vector<Changelog> items;
  friend bool operator==(const ChangelogList& a, const ChangelogList& b);
};

bool sameChangelog(const Changelog& a, const Changelog& b);

// The release notes of the cloud collection "changelogs", one document per note keyed by its
// version; every read decodes with the record's strict reader and every write is its JSON form.
class ChangelogStore {
 public:
  virtual ~ChangelogStore() = default;

  // Every snapshot of the collection ordered by "date", newest first. A document that is not a
  // release note fails the stream with the reader's error.
  virtual std::unique_ptr<Stream<ChangelogList>> watchAll() = 0;
  // The note whose document id is `version`; none when there is no such document.
  virtual QCoro::Task<std::optional<Changelog>> find(std::string version) = 0;
  // Replaces the whole document of the note's version (no merge).
  virtual QCoro::Task<void> publish(Changelog changelog) = 0;
};

// What the changelog pages read from the program's view scope (a page given a store of its own
// uses that one).
struct ChangelogViewServices {
  std::shared_ptr<ChangelogStore> store;

  const char* missing() const { return store ? nullptr : "store"; }
};

// The store over our document database client.
class FirestoreChangelogStore final : public ChangelogStore {
 public:
  explicit FirestoreChangelogStore(FirebaseFirestore* firestore);

  std::unique_ptr<Stream<ChangelogList>> watchAll() override;
  QCoro::Task<std::optional<Changelog>> find(std::string version) override;
  QCoro::Task<void> publish(Changelog changelog) override;

 private:
  QPointer<FirebaseFirestore> firestore_;
};

// A store in memory: the gallery's notes and the tests' cloud. Listeners hear every change at
// once; `failReads` and `failPublish` make the next calls fail like an unreachable cloud.
class MemoryChangelogStore final : public ChangelogStore {
 public:
  explicit MemoryChangelogStore(std::vector<Changelog> changelogs = {});
  ~MemoryChangelogStore() override;

  std::unique_ptr<Stream<ChangelogList>> watchAll() override;
  QCoro::Task<std::optional<Changelog>> find(std::string version) override;
  QCoro::Task<void> publish(Changelog changelog) override;

  // Sends the current list to every listener again (a snapshot without changes).
  void resend();
  void failListeners(const std::string& message);
  std::vector<Changelog> stored() const;

  bool failReads = false;
  bool failPublish = false;
  int publishCount = 0;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace meridale
