/*
 * Fetches a single document of the `changelogs` collection, ordered by `date`, as the release
 * note; an empty collection gives none, a vanished client throws.
 */
#include "updates/firestore_changelog_source.h"

#include <stdexcept>

namespace meridale {

QCoro::Task<std::optional<Changelog>> FirestoreChangelogSource::latest() {
  if (!firestore_) throw std::logic_error("The document database client is gone.");
  const Query query = firestore_->collection("changelogs").orderBy("date", true).limit(1);
  const QuerySnapshot snapshot = co_await query.get();
  if (snapshot.empty()) co_return std::nullopt;
  co_return Changelog::fromJson(snapshot.docs.front().data);
}

}  // namespace meridale
