#include "tazel_storage/preferences_store.h"

#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <records/json.h>

#include "tazel_storage/json_codec.h"
#include "tazel_storage/storage_errors.h"

namespace meridale {

namespace {

// The stored kind beside each value: SQLite alone cannot tell a boolean from an integer.
enum Kind : int { kText = 0, kInteger = 1, kDouble = 2, kBoolean = 3 };

}  // namespace

// Resets a cached statement when the call that used it ends, however it ends.
class PreferencesStore::Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

std::string storedValueText(const StoredValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<V, bool>) {
          return v ? "true" : "false";
        } else {
          return Json(v).dump();
        }
      },
      value);
}

std::shared_ptr<PreferencesStore> PreferencesStore::open(const std::string& path) {
  std::shared_ptr<PreferencesStore> store(new PreferencesStore(path));
  return store;
}

std::string PreferencesStore::defaultPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty()) throw PreferencesError("No application-data folder is known");
  return QDir(folder).filePath(QStringLiteral("preferences.sqlite3")).toStdString();
}

std::shared_ptr<PreferencesStore> PreferencesStore::openDefault() {
  const std::string path = defaultPath();
  const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
  if (!QDir().mkpath(folder)) {
    throw PreferencesError("Cannot create the folder " + folder.toStdString());
  }
  return open(path);
}

std::shared_ptr<PreferencesStore> PreferencesStore::inMemory() {
  return open(":memory:");
}

PreferencesStore::PreferencesStore(std::string path) : path_(std::move(path)) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw PreferencesError("Cannot open preferences database " + path_ + ": " + message);
  }
  try {
    // Other stores over the same file may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 5000);
    // Room for a few thousand stored records (16 MiB, the default is 2): a container's full
    // read then comes from memory every time, not only the first.
    exec("PRAGMA cache_size=-16384");
    if (path_ != ":memory:") {
      exec("PRAGMA journal_mode=WAL");
      exec("PRAGMA synchronous=NORMAL");
    }
    exec(
        "CREATE TABLE IF NOT EXISTS preferences ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " kind INTEGER NOT NULL,"
        " value NOT NULL)");
    selectKeys_ = prepare("SELECT key FROM preferences ORDER BY key");
    selectOne_ = prepare("SELECT kind, value FROM preferences WHERE key = ?1");
    selectMany_ = prepare(
        "SELECT key, kind, value FROM preferences"
        " WHERE key IN (SELECT value FROM json_each(?1)) ORDER BY key");
    // A range over the key index: keys compare bytewise, so [prefix, successor) holds exactly
    // the keys that begin with the prefix.
    selectRange_ = prepare(
        "SELECT key, kind, value FROM preferences WHERE key >= ?1 AND key < ?2 ORDER BY key");
    exists_ = prepare("SELECT 1 FROM preferences WHERE key = ?1");
    upsert_ = prepare(
        "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)"
        " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    deleteOne_ = prepare("DELETE FROM preferences WHERE key = ?1");
  } catch (...) {
    for (auto* stmt :
         {selectKeys_, selectOne_, selectMany_, selectRange_, exists_, upsert_, deleteOne_}) {
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db_);
    throw;
  }
}

PreferencesStore::~PreferencesStore() {
  for (auto* stmt :
       {selectKeys_, selectOne_, selectMany_, selectRange_, exists_, upsert_, deleteOne_}) {
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db_);
}

void PreferencesStore::fail(std::string_view what) const {
  throw PreferencesError(std::string(what) + " failed in " + path_ + ": " + sqlite3_errmsg(db_));
}

void PreferencesStore::exec(const char* sql) const {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw PreferencesError(std::string(sql) + " failed in " + path_ + ": " + message);
  }
}

sqlite3_stmt* PreferencesStore::prepare(const char* sql) const {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    fail("Preparing a statement");
  }
  return stmt;
}

template <typename Body>
void PreferencesStore::transaction(Body&& body) {
  exec("BEGIN IMMEDIATE");
  try {
    body();
    exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

namespace {

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return std::string(text ? text : "",
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

StoredValue columnValue(sqlite3_stmt* stmt, int kindColumn) {
  switch (sqlite3_column_int(stmt, kindColumn)) {
    case kInteger:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, kindColumn + 1));
    case kDouble:
      return sqlite3_column_double(stmt, kindColumn + 1);
    case kBoolean:
      return sqlite3_column_int(stmt, kindColumn + 1) != 0;
    default:
      return columnText(stmt, kindColumn + 1);
  }
}

}  // namespace

std::vector<std::string> PreferencesStore::keys() const {
  Statement stmt(selectKeys_);
  std::vector<std::string> out;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) out.push_back(columnText(stmt.get(), 0));
  if (rc != SQLITE_DONE) fail("Listing keys");
  return out;
}

std::optional<StoredValue> PreferencesStore::get(std::string_view key) const {
  Statement stmt(selectOne_);
  bindText(stmt.get(), 1, key);
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) return columnValue(stmt.get(), 0);
  if (rc != SQLITE_DONE) fail("Reading a key");
  return std::nullopt;
}

std::vector<std::pair<std::string, StoredValue>> PreferencesStore::getAll(
    const std::vector<std::string>& keys) const {
  std::vector<std::pair<std::string, StoredValue>> out;
  if (keys.empty()) return out;
  // A key that is not UTF-8 cannot travel in the JSON list of wanted keys: read one by one,
  // inside one read transaction so the result is still one snapshot.
  if (!std::all_of(keys.begin(), keys.end(), [](const auto& key) { return isValidUtf8(key); })) {
    std::vector<std::string> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    exec("BEGIN");
    try {
      for (auto& key : sorted)
        if (auto value = get(key)) out.emplace_back(std::move(key), std::move(*value));
      exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return out;
  }
  const std::string wanted = Json(keys).dump();
  Statement stmt(selectMany_);
  bindText(stmt.get(), 1, wanted);
  out.reserve(keys.size());
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    out.emplace_back(columnText(stmt.get(), 0), columnValue(stmt.get(), 1));
  }
  if (rc != SQLITE_DONE) fail("Reading keys");
  return out;
}

namespace {

// The least text greater than every text that begins with `prefix`; none when the prefix is
// only 0xFF bytes.
std::optional<std::string> prefixSuccessor(std::string_view prefix) {
  std::string upper(prefix);
  while (!upper.empty() && static_cast<unsigned char>(upper.back()) == 0xFF) upper.pop_back();
  if (upper.empty()) return std::nullopt;
  upper.back() = static_cast<char>(static_cast<unsigned char>(upper.back()) + 1);
  return upper;
}

}  // namespace

std::vector<std::pair<std::string, StoredValue>> PreferencesStore::getAllWithPrefix(
    std::string_view prefix) const {
  const auto upper = prefixSuccessor(prefix);
  std::vector<std::pair<std::string, StoredValue>> out;
  if (!upper) {
    for (auto& key : keys()) {
      if (!key.starts_with(prefix)) continue;
      if (auto value = get(key)) out.emplace_back(std::move(key), std::move(*value));
    }
    return out;
  }
  Statement stmt(selectRange_);
  bindText(stmt.get(), 1, prefix);
  bindText(stmt.get(), 2, *upper);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    out.emplace_back(columnText(stmt.get(), 0), columnValue(stmt.get(), 1));
  }
  if (rc != SQLITE_DONE) fail("Reading keys");
  return out;
}

bool PreferencesStore::contains(std::string_view key) const {
  Statement stmt(exists_);
  bindText(stmt.get(), 1, key);
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("Testing a key");
  return rc == SQLITE_ROW;
}

namespace {

void bindValue(sqlite3_stmt* stmt, const StoredValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          sqlite3_bind_int(stmt, 2, kText);
          bindText(stmt, 3, v);
        } else if constexpr (std::is_same_v<V, bool>) {
          sqlite3_bind_int(stmt, 2, kBoolean);
          sqlite3_bind_int(stmt, 3, v ? 1 : 0);
        } else if constexpr (std::is_same_v<V, double>) {
          sqlite3_bind_int(stmt, 2, kDouble);
          sqlite3_bind_double(stmt, 3, v);
        } else {
          sqlite3_bind_int(stmt, 2, kInteger);
          sqlite3_bind_int64(stmt, 3, v);
        }
      },
      value);
}

}  // namespace

void PreferencesStore::set(std::string_view key, const StoredValue& value) {
  Statement stmt(upsert_);
  bindText(stmt.get(), 1, key);
  bindValue(stmt.get(), value);
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) fail("Writing a key");
}

void PreferencesStore::setAll(const std::vector<std::pair<std::string, StoredValue>>& entries) {
  if (entries.empty()) return;
  transaction([&] {
    for (const auto& [key, value] : entries) set(key, value);
  });
}

void PreferencesStore::remove(std::string_view key) {
  Statement stmt(deleteOne_);
  bindText(stmt.get(), 1, key);
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) fail("Removing a key");
}

void PreferencesStore::removeAll(const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  transaction([&] {
    for (const auto& key : keys) remove(key);
  });
}

void PreferencesStore::clear() {
  exec("DELETE FROM preferences");
}

}  // namespace meridale
