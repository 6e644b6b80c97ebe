/*
 * Opens SQLite connections and runs prepared statements over them, turning SQLite failures into
 * calls of the owner's raise function. A connection prepares the file's privacy before SQLite
 * touches it, then optionally checks the structure and switches to write-ahead logging. Statements
 * keep a pointer to their connection, so it must outlive them and stay in place; a query borrows a
 * statement for one run and resets it afterwards. Separate helpers judge a store that failed to
 * open, move it aside, or read what is left through a temporary copy.
 */
#include "sqlite_db/sqlite_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace meridale {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Recurses to the nearest existing ancestor, then creates downwards: with only /a present, /a/b/c
// makes /a/b first. Folders already there keep their mode. EEXIST is accepted because another
// process may create the folder between the check and mkdir.
void makePrivateFolders(const std::filesystem::path& folder) {
  if (folder.empty() || std::filesystem::exists(folder)) return;
  makePrivateFolders(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throwErrno("Cannot create the folder " + folder.string());
  }
}

// Names for which the file handling here is skipped: no private file is prepared, no write-ahead
// log is set and nothing is moved aside. For "file:" only the prefix counts.
bool inMemory(const std::string& path) {
  return path.empty() || path == ":memory:" || path.starts_with("file:");
}

// Whether `path` holds a sound database: structure checked, and something the store can
// read. Nothing when the file cannot be judged (busy, not readable).
std::optional<bool> soundDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // SQLite usually hands back a handle even when opening fails, so it is closed here too. Only the
  // two codes that blame the content mean damage; the rest leave the question open.
  if (opened != SQLITE_OK) {
    sqlite3_close(db);
    return opened == SQLITE_NOTADB || opened == SQLITE_CORRUPT ? std::optional(false)
                                                               : std::nullopt;
  }
  sqlite3_stmt* check = nullptr;
  std::optional<bool> sound;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  // quick_check returns a single row "ok" for a sound file and descriptions of problems otherwise,
  // so the first row decides. Codes such as SQLITE_BUSY match neither branch and leave the result
  // empty.
  if (rc == SQLITE_ROW) {
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sound = first != nullptr && std::string_view(first) == "ok";
  } else if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_ERROR) {
    sound = false;
  }
  sqlite3_finalize(check);
  sqlite3_close(db);
  return sound;
}

}  // namespace

std::string damagedAsideName(const std::string& path) {
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return path + ".damaged-" + std::to_string(stamp);
}

std::optional<std::string> moveDamagedDatabaseAside(const std::string& path) {
  namespace fs = std::filesystem;
  if (inMemory(path)) return std::nullopt;
  std::error_code error;
  // Does not follow links: a symbolic link is not a regular file, so it skips the content check
  // and the link itself is renamed.
  const auto status = fs::symlink_status(path, error);
  if (error || !fs::exists(status)) return std::nullopt;
  if (fs::is_regular_file(status)) {
    // A file we may not write is not damaged: it is someone's choice.
    if (::access(path.c_str(), R_OK | W_OK) != 0) return std::nullopt;
    // A sound database the store still cannot open holds tables of another program (or of
    // nothing we know): that, too, is kept aside rather than written over.
    const auto sound = soundDatabase(path);
    // Only an unknown verdict stops the move; true and false both go on to it.
    if (!sound) return std::nullopt;
  }
  const std::string aside = damagedAsideName(path);
  fs::rename(path, aside, error);
  if (error) return std::nullopt;
  // SQLite finds these files by the database's name plus suffix. They follow it so that a new
  // database at the old path does not meet them. Missing ones are normal, so errors are ignored.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::rename(path + suffix, aside + suffix, error);
  }
  return aside;
}

void readDamagedDatabase(const std::string& path, void (*raise)(const std::string&),
                         const std::function<void(const SqliteDatabase&)>& read) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return;
  const std::string scratch = path + ".salvage";
  // copy_file refuses an existing target, so a leftover scratch file has to go first.
  fs::remove(scratch, error);
  if (!fs::copy_file(path, scratch, error)) return;
  // Keeps the copy private, and writable so that it can be lengthened below.
  fs::permissions(scratch, fs::perms::owner_read | fs::perms::owner_write, error);
  // The header names the page size (bytes 16-17, 1 meaning 65536) and the page count (28-31).
  unsigned char header[32] = {};
  if (FILE* file = std::fopen(scratch.c_str(), "rb")) {
    const bool whole = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    if (whole) {
      // Big-endian: bytes 0x10 0x00 give 4096. With a page count of 3 the length is 12288, so a
      // copy cut at 9000 bytes is extended to 12288 with zeros.
      const std::uintmax_t pageSize =
          header[16] == 0 && header[17] == 1 ? 65536u : (header[16] << 8 | header[17]);
      const std::uintmax_t pages =
          std::uintmax_t{header[28]} << 24 | header[29] << 16 | header[30] << 8 | header[31];
      const std::uintmax_t length = pageSize * pages;
      // Padded only within reason: a damaged header may name any length.
      if (length > fs::file_size(scratch, error) && length <= (std::uintmax_t{1} << 31)) {
        fs::resize_file(scratch, length, error);
      }
    }
  }
  // The connection closes at the end of this block, before the scratch files are removed. The copy
  // is private to this call, so there is no lock worth waiting for.
  try {
    SqliteDatabase db(scratch, raise,
                      SqliteDatabase::Options{.busyTimeoutMs = 0, .readOnly = true});
    read(db);
  } catch (const std::exception&) {
    // The damage: nothing more can be read.
  }
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(scratch + suffix, error);
}

void preparePrivateFile(const std::string& path) {
  // Made absolute so that a bare name such as "store.db" still has a parent folder to check.
  const std::filesystem::path file = std::filesystem::absolute(path);
  makePrivateFolders(file.parent_path());
  // Without O_TRUNC an existing database keeps its content; the 0600 applies only to a newly
  // created file.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throwErrno("Cannot create " + file.string());
  struct stat info {};
  // Files of earlier versions were made readable to everyone; a file of another user is left
  // as it is.
  const bool readable =
      ::fstat(fd, &info) == 0 && (info.st_mode & 0077) != 0 && info.st_uid == ::geteuid();
  // Drops group and other bits and keeps the owner's: 0644 becomes 0600.
  const bool tightened = !readable || ::fchmod(fd, info.st_mode & 0700) == 0;
  // close may overwrite errno, which throwErrno reads, so it is saved and restored around the
  // call.
  const int error = errno;
  ::close(fd);
  errno = error;
  if (!tightened) throwErrno("Cannot make " + file.string() + " private");
}

// The persistent flag tells SQLite that the statement will be kept and reused. A throwing
// constructor gets no destructor call, so cleanup happens before fail.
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

// The source is left with a null statement, which its destructor can finalise without effect.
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

// The statement must have been prepared: a default-constructed one has no connection to refer to.
SqliteQuery::SqliteQuery(const SqliteStatement& statement)
    : db_(*statement.db_), stmt_(statement.stmt_) {}

SqliteQuery::~SqliteQuery() {
  // Bindings are cleared because bound texts are not copied and may be gone once the query ends.
  // The reset's return code only repeats a failure step has already raised.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

// Indexes start at 1. SQLITE_STATIC makes SQLite keep the caller's pointer.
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
  // The text is fetched before its length, so the byte count refers to the UTF-8 form. SQL NULL
  // gives an empty view, like an empty text. The view lasts only until the next step or reset;
  // text() copies.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string SqliteQuery::text(int column) const {
  return std::string(textView(column));
}

SqliteDatabase::SqliteDatabase(std::string path, Raise raise, Options options)
    : path_(std::move(path)), raise_(raise) {
  if (!inMemory(path_) && !options.readOnly) {
    try {
      preparePrivateFile(path_);
    } catch (const std::system_error& e) {
      raise_(std::string("Cannot open ") + path_ + ": " + e.what());
    }
  }
  const int flags =
      (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
      (options.serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX);
  // The message is copied before the close because it belongs to the handle.
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    raise_("Cannot open " + path_ + ": " + message);
  }
  try {
    // Set first, so the check and the journal switch below also wait for locks.
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
    if (options.verify) {
      SqliteStatement check(*this, "PRAGMA quick_check");
      SqliteQuery query(check);
      if (!query.step("Checking the database") || query.textView(0) != "ok") {
        raise_("Checking the database failed in " + path_ + ": " + query.text(0));
      }
    }
    if (!inMemory(path_) && options.writeAheadLog && !options.readOnly) {
      exec("PRAGMA journal_mode=WAL");
      exec("PRAGMA synchronous=NORMAL");
    }
  } catch (...) {
    // The destructor does not run when the constructor throws. The check's query and statement are
    // already gone by now, so the close is not refused.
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
    // Copied before sqlite3_free releases SQLite's buffer.
    const std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    raise_(std::string(sql) + " failed in " + path_ + ": " + message);
  }
}

// Reads the connection's latest error, so call it straight after the failing call, before another
// one replaces the message.
void SqliteDatabase::fail(std::string_view what) const {
  raise_(std::string(what) + " failed in " + path_ + ": " + sqlite3_errmsg(db_));
  // Raise must throw; should it not, stop here rather than run on.
  std::abort();
}

}  // namespace meridale
