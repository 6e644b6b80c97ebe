#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/json.h"

struct sqlite3;

namespace meridale {

// The store's SQLite database: one table of (box, key, JSON text) rows.
class BoxDatabase {
 public:
  // ":memory:" opens a private in-memory database.
  explicit BoxDatabase(const std::string& path);
  ~BoxDatabase();
  BoxDatabase(const BoxDatabase&) = delete;
  BoxDatabase& operator=(const BoxDatabase&) = delete;

  // Every readable entry of the box; rows whose value no longer parses are left in place and
  // skipped, with a warning.
  std::map<std::string, Json, std::less<>> load(std::string_view box);
  // Writes the entries and removes the keys in one transaction.
  void write(std::string_view box, const std::vector<std::pair<std::string, Json>>& puts,
             const std::vector<std::string>& removals);
  void removeBox(std::string_view box);

 private:
  void exec(const char* sql);
  [[noreturn]] void fail(const std::string& what) const;

  sqlite3* db_ = nullptr;
};

}  // namespace meridale
