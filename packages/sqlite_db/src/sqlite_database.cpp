#include "sqlite_db/sqlite_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace meridale {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void makePrivateFolders(const std::filesystem::path& folder) {
  if (folder.empty() || std::filesystem::exists(folder)) return;
  makePrivateFolders(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throwErrno("Cannot create the folder " + folder.string());
  }
}

bool inMemory(const std::string& path) {
  return path.empty() || path == ":memory:" || path.starts_with("file:");
}

}  // namespace

void preparePrivateFile(const std::string& path) {
  const std::filesystem::path file = std::filesystem::absolute(path);
  makePrivateFolders(file.parent_path());
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throwErrno("Cannot create " + file.string());
  struct stat info {};
  // Files of earlier versions were made readable to everyone; a file of another user is left
  // as it is.
  const bool readable =
      ::fstat(fd, &info) == 0 && (info.st_mode & 0077) != 0 && info.st_uid == ::geteuid();
  const bool tightened = !readable || ::fchmod(fd, info.st_mode & 0700) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  if (!tightened) throwErrno("Cannot make " + file.string() + " private");
}

SqliteStatement::SqliteStatement(const SqliteDatabase& db, const char* sql) : db_(&db) {
  if (sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    db.fail("Preparing a statement");
  }
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

SqliteQuery::SqliteQuery(const SqliteStatement& statement)
    : db_(*statement.db_), stmt_(statement.stmt_) {}

SqliteQuery::~SqliteQuery() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

SqliteQuery& SqliteQuery::bind(int index, std::string_view text) {
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) !=
      SQLITE_OK) {
    db_.fail("Binding a value");
  }
  return *this;
}

SqliteQuery& SqliteQuery::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) db_.fail("Binding a value");
  return *this;
}

SqliteQuery& SqliteQuery::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) db_.fail("Binding a value");
  return *this;
}

bool SqliteQuery::step(std::string_view what) {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) db_.fail(what);
  return false;
}

void SqliteQuery::run(std::string_view what) {
  while (step(what)) {
  }
}

std::string_view SqliteQuery::textView(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string SqliteQuery::text(int column) const {
  return std::string(textView(column));
}

SqliteDatabase::SqliteDatabase(std::string path, Raise raise, Options options)
    : path_(std::move(path)), raise_(raise) {
  if (!inMemory(path_)) {
    try {
      preparePrivateFile(path_);
    } catch (const std::system_error& e) {
      raise_(std::string("Cannot open ") + path_ + ": " + e.what());
    }
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                    (options.serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX);
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    raise_("Cannot open " + path_ + ": " + message);
  }
  try {
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
    if (!inMemory(path_) && options.writeAheadLog) {
      exec("PRAGMA journal_mode=WAL");
      exec("PRAGMA synchronous=NORMAL");
    }
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteDatabase::~SqliteDatabase() {
  // Statements are finalised by their owners first; close_v2 waits for any left.
  sqlite3_close_v2(db_);
}

void SqliteDatabase::exec(const char* sql) const {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    raise_(std::string(sql) + " failed in " + path_ + ": " + message);
  }
}

void SqliteDatabase::fail(std::string_view what) const {
  raise_(std::string(what) + " failed in " + path_ + ": " + sqlite3_errmsg(db_));
  // Raise must throw; should it not, stop here rather than run on.
  std::abort();
}

}  // namespace meridale
