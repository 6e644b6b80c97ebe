#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace meridale {

// Creates the folders missing on the way to the file at `path` private to the user (0700), and
// the file itself private (0600) when it does not exist yet; an existing file that others may
// read is made private. Throws std::system_error.
void preparePrivateFile(const std::string& path);

class SqliteDatabase;

// "<path>.damaged-<milliseconds since the epoch>": where a damaged store is kept for a report.
std::string damagedAsideName(const std::string& path);

// After opening the store at `path` failed: when the file itself is damaged (not a regular file,
// not a database, failing its check, or a sound database without the store's tables), moves it
// with its -wal, -shm and -journal files aside to damagedAsideName(path) and returns that name.
// Nothing when the failure is not the file's (it is busy or may not be written) or the file
// cannot be moved: the caller reports the first failure.
std::optional<std::string> moveDamagedDatabaseAside(const std::string& path);

// Reads what can still be read of the damaged database file at `path`: `read` gets a read-only
// connection over a scratch copy (a file cut short padded back to its length, so the pages
// before the cut read) and reads until it meets the damage, which ends the reading quietly.
// The damaged file stays as it was.
void readDamagedDatabase(const std::string& path, void (*raise)(const std::string&),
                         const std::function<void(const SqliteDatabase&)>& read);

// A prepared statement owned by its database connection; finalised when destroyed.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(const SqliteDatabase& db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }

 private:
  const SqliteDatabase* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;

  friend class SqliteQuery;
};

// One use of a statement: binds, steps and reads columns, and resets the statement when it
// ends, however it ends. Bound texts must outlive the query.
class SqliteQuery {
 public:
  explicit SqliteQuery(const SqliteStatement& statement);
  ~SqliteQuery();
  SqliteQuery(const SqliteQuery&) = delete;
  SqliteQuery& operator=(const SqliteQuery&) = delete;

  SqliteQuery& bind(int index, std::string_view text);
  SqliteQuery& bind(int index, std::int64_t value);
  SqliteQuery& bind(int index, int value) { return bind(index, std::int64_t{value}); }
  SqliteQuery& bind(int index, double value);

  // True while a row is there; failures throw the database's error naming `what`.
  bool step(std::string_view what);
  // Runs a statement that returns no rows.
  void run(std::string_view what);

  std::string text(int column) const;
  std::string_view textView(int column) const;
  std::int64_t int64(int column) const { return sqlite3_column_int64(stmt_, column); }
  int int32(int column) const { return sqlite3_column_int(stmt_, column); }
  double real(int column) const { return sqlite3_column_double(stmt_, column); }

 private:
  const SqliteDatabase& db_;
  sqlite3_stmt* stmt_;
};

// One connection to a database file (or ":memory:"). Every failure is raised through the
// owner's `Raise`, with the file named, so each store keeps its own error type.
class SqliteDatabase {
 public:
  // Must throw; gets the whole message.
  using Raise = void (*)(const std::string& message);

  struct Options {
    int busyTimeoutMs = 5000;
    // Write-ahead log and normal syncing for files: readers never wait for a writer.
    bool writeAheadLog = true;
    // The connection may be used from several threads (one at a time).
    bool serialized = false;
    // Only reads, the file as it is (nothing is created or made private).
    bool readOnly = false;
    // Opening checks the file's structure: a damaged file fails to open instead of failing
    // later, at the read that meets the damage.
    bool verify = false;
  };

  // Opens or creates the database; a new file and its new folders are private to the user.
  SqliteDatabase(std::string path, Raise raise, Options options);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  const std::string& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  void exec(const char* sql) const;
  SqliteStatement prepare(const char* sql) const { return SqliteStatement(*this, sql); }
  // Raises "<what> failed in <file>: <SQLite's message>".
  [[noreturn]] void fail(std::string_view what) const;

  // Runs `body` in one transaction (a write transaction unless `read`): committed when it
  // returns, rolled back when it throws.
  template <typename Body>
  void transaction(Body&& body, bool read = false) const {
    exec(read ? "BEGIN" : "BEGIN IMMEDIATE");
    try {
      body();
      exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

 private:
  std::string path_;
  Raise raise_;
  sqlite3* db_ = nullptr;
};

}  // namespace meridale
