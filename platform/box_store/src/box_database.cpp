#include "box_database.h"

#include <sqlite3.h>

#include "box_store/box_store_error.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {
namespace {

// Finalises a prepared statement on every path out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  bool bindText(int index, std::string_view text) {
    return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

BoxDatabase::BoxDatabase(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw BoxStoreError("cannot open box store '" + path + "': " + message);
  }
  sqlite3_busy_timeout(db_, 2000);
  try {
    if (path != ":memory:") exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec(
        "CREATE TABLE IF NOT EXISTS entries (box TEXT NOT NULL, key TEXT NOT NULL, "
        "value TEXT NOT NULL, PRIMARY KEY (box, key)) WITHOUT ROWID");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

BoxDatabase::~BoxDatabase() {
  sqlite3_close(db_);
}

void BoxDatabase::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw BoxStoreError(std::string("box store: ") + message);
  }
}

void BoxDatabase::fail(const std::string& what) const {
  throw BoxStoreError("box store: " + what + ": " + sqlite3_errmsg(db_));
}

std::map<std::string, Json, std::less<>> BoxDatabase::load(std::string_view box) {
  Statement stmt(db_, "SELECT key, value FROM entries WHERE box = ?1");
  if (!stmt.get() || !stmt.bindText(1, box)) fail("cannot read box");
  std::map<std::string, Json, std::less<>> entries;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    auto column = [&](int i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
      return std::string(text ? text : "", sqlite3_column_bytes(stmt.get(), i));
    };
    std::string key = column(0);
    Json value = Json::parse(column(1), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
      TazelLogger::warning<BoxDatabase>("Skipping an unreadable box entry.",
                                        {.data = Json{{"box", box}, {"key", key}}});
      continue;
    }
    entries.emplace(std::move(key), std::move(value));
  }
  if (rc != SQLITE_DONE) fail("cannot read box");
  return entries;
}

void BoxDatabase::write(std::string_view box, const std::vector<std::pair<std::string, Json>>& puts,
                        const std::vector<std::string>& removals) {
  exec("BEGIN IMMEDIATE");
  try {
    Statement put(db_, "INSERT OR REPLACE INTO entries (box, key, value) VALUES (?1, ?2, ?3)");
    Statement del(db_, "DELETE FROM entries WHERE box = ?1 AND key = ?2");
    if (!put.get() || !del.get()) fail("cannot write box");
    for (const auto& [key, value] : puts) {
      sqlite3_reset(put.get());
      if (!put.bindText(1, box) || !put.bindText(2, key) || !put.bindText(3, value.dump()) ||
          sqlite3_step(put.get()) != SQLITE_DONE)
        fail("cannot write '" + key + "'");
    }
    for (const auto& key : removals) {
      sqlite3_reset(del.get());
      if (!del.bindText(1, box) || !del.bindText(2, key) || sqlite3_step(del.get()) != SQLITE_DONE)
        fail("cannot delete '" + key + "'");
    }
    exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void BoxDatabase::removeBox(std::string_view box) {
  Statement stmt(db_, "DELETE FROM entries WHERE box = ?1");
  if (!stmt.get() || !stmt.bindText(1, box) || sqlite3_step(stmt.get()) != SQLITE_DONE)
    fail("cannot delete box");
}

}  // namespace meridale
