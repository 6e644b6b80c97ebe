#pragma once

#include <QPointer>

#include <firestore/firebase_firestore.h>

#include "updates/changelog_source.h"

namespace meridale {

// The newest document of the collection "changelogs" by "date", read as a Changelog.
class FirestoreChangelogSource final : public ChangelogSource {
 public:
  explicit FirestoreChangelogSource(FirebaseFirestore* firestore) : firestore_(firestore) {}

  QCoro::Task<std::optional<Changelog>> latest() override;

 private:
  QPointer<FirebaseFirestore> firestore_;
};

}  // namespace meridale
