#pragma once

namespace meridale {

class BoxStore;
class TazelStorage;

// The key of the box "general" that marks the legacy caches as carried over (or found
// nothing to carry): once it is there the migration never runs again, so a cache emptied by a
// sign-out is never refilled with an old installation's data.
inline constexpr const char* kLegacyCachesMigratedKey = "legacy_caches_migrated";

// Carries the local cache of an older installation (the boxes "entities", "account" and
// "user_data") into the storage's container "entities" and its items "account" and "user",
// once. A value that cannot be read is skipped with a log line; the others are carried. The
// legacy boxes stay as they are. Never throws: a failure is logged and start-up goes on.
void migrateCachesToLocalStorage(BoxStore& boxes, TazelStorage& storage);

}  // namespace meridale
