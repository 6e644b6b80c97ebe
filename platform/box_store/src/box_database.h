#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sqlite_db/sqlite_database.h>

#include "records/json.h"

namespace meridale {

// The store's SQLite database: one table of (box, key, JSON text) rows.
class BoxDatabase {
 public:
  // ":memory:" opens a private in-memory database. A new file and its folders are private to
  // the user.
  explicit BoxDatabase(const std::string& path);
  // Opens the database at `path`; a damaged file is moved aside (`damagedCopy` tells where) and
  // a fresh one holds the entries that could still be read from it.
  static std::shared_ptr<BoxDatabase> openRecovering(const std::string& path,
                                                     std::optional<std::string>& damagedCopy);
  ~BoxDatabase();
  BoxDatabase(const BoxDatabase&) = delete;
  BoxDatabase& operator=(const BoxDatabase&) = delete;

  // Every readable entry of the box; rows whose value no longer parses (or nests deeper than
  // JSON may here) are left in place and skipped, with a warning.
  std::map<std::string, Json, std::less<>> load(std::string_view box);
  // Writes the entries and removes the keys in one transaction.
  void write(std::string_view box, const std::vector<std::pair<std::string, Json>>& puts,
             const std::vector<std::string>& removals);
  void removeBox(std::string_view box);

 private:
  std::unique_ptr<SqliteDatabase> db_;
  SqliteStatement select_;
  SqliteStatement put_;
  SqliteStatement delete_;
  SqliteStatement deleteBox_;
};

}  // namespace meridale
