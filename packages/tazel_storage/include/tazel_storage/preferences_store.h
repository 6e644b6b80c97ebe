#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tazel_storage/stored_value.h"

#include <sqlite_db/sqlite_database.h>

namespace meridale {

// The preferences store of this desktop: typed values under text keys in one SQLite database.
// Every call is one atomic transaction; batch calls commit all entries or none. Several stores
// may open the same file (each with its own connection); each sees the others' committed writes
// on its next read. Use from one thread per store.
class PreferencesStore {
 public:
  // Opens or creates the database file; throws PreferencesError when it cannot. A damaged file
  // (cut short, not a database, a folder, another program's table) is moved aside, kept for a
  // report (damagedCopy()), and a fresh one holds what could still be read from it.
  static std::shared_ptr<PreferencesStore> open(const std::string& path);
  // The application's own file in its application-data folder.
  static std::shared_ptr<PreferencesStore> openDefault();
  static std::string defaultPath();
  // A private database that lives as long as the returned store: for tests.
  static std::shared_ptr<PreferencesStore> inMemory();

  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  const std::string& path() const { return path_; }
  // Where the damaged file this store replaced at opening was moved; nothing when it was sound.
  const std::optional<std::string>& damagedCopy() const { return damagedCopy_; }

  std::vector<std::string> keys() const;
  std::optional<StoredValue> get(std::string_view key) const;
  // The entries of those `keys` that exist, in key order, in one read.
  std::vector<std::pair<std::string, StoredValue>> getAll(
      const std::vector<std::string>& keys) const;
  // The entries whose keys begin with `prefix`, in key order, in one read.
  std::vector<std::pair<std::string, StoredValue>> getAllWithPrefix(std::string_view prefix) const;
  // The same entries handed to `visit` one by one, straight from the database's row: the views
  // are valid during the call only, and `visit` must not use this store.
  using EntryVisitor = std::function<void(std::string_view key, const StoredValueView& value)>;
  void forEachWithPrefix(std::string_view prefix, const EntryVisitor& visit) const;
  bool contains(std::string_view key) const;

  void set(std::string_view key, const StoredValue& value);
  void setAll(const std::vector<std::pair<std::string, StoredValue>>& entries);
  void remove(std::string_view key);
  void removeAll(const std::vector<std::string>& keys);
  void clear();

 private:
  explicit PreferencesStore(std::string path);

  void salvageFrom(const std::string& damaged);

  std::string path_;
  std::optional<std::string> damagedCopy_;
  // Declared before the statements, so they are finalised first.
  std::unique_ptr<SqliteDatabase> db_;
  SqliteStatement selectKeys_;
  SqliteStatement selectOne_;
  SqliteStatement selectMany_;
  SqliteStatement selectRange_;
  SqliteStatement exists_;
  SqliteStatement upsert_;
  SqliteStatement deleteOne_;
};

}  // namespace meridale
