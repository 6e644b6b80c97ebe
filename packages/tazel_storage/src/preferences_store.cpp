/*
 * Keeps typed key-value pairs in one SQLite table, each row holding a key, a kind number and a
 * value. Writes pass through bindValue, which takes the kind from the variant's type, and reads
 * through columnView, which chooses the column getter from that kind, so the two must change
 * together. The constructor prepares the statements once and the methods share them, each
 * borrowing one through a SqliteQuery. A damaged file is moved aside when opened, and its readable
 * rows are copied into a fresh store.
 */
#include "tazel_storage/preferences_store.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

#include <records/json.h>
#include <tazel_logger/tazel_logger.h>

#include "tazel_storage/json_codec.h"
#include "tazel_storage/storage_errors.h"

namespace meridale {

namespace {

// The stored kind beside each value: SQLite alone cannot tell a boolean from an integer.
enum Kind : int { kText = 0, kInteger = 1, kDouble = 2, kBoolean = 3 };

}  // namespace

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

std::string storedValueText(const StoredValueView& value) {
  // Text is copied once, straight from the view; only numbers and booleans take the detour through
  // ownedValue.
  if (const auto* text = std::get_if<std::string_view>(&value)) return std::string(*text);
  return storedValueText(ownedValue(value));
}

// A text result points into `value`, so it must not outlive it: a view of a temporary dangles once
// the statement ends.
StoredValueView viewOf(const StoredValue& value) {
  return std::visit(
      [](const auto& v) -> StoredValueView {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return std::string_view(v);
        } else {
          return v;
        }
      },
      value);
}

// Copies text out of the buffer it lies in, so the result may be kept after the query has moved
// on.
StoredValue ownedValue(const StoredValueView& value) {
  return std::visit(
      [](const auto& v) -> StoredValue {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string_view>) {
          return std::string(v);
        } else {
          return v;
        }
      },
      value);
}

namespace {

[[noreturn]] void raisePreferencesError(const std::string& message) {
  throw PreferencesError(message);
}

// The value must stand in the column right after its kind. Selects that begin with the key pass 1,
// the single-key select passes 0; a reordered column list would break both.
StoredValueView columnView(const SqliteQuery& query, int kindColumn) {
  switch (query.int32(kindColumn)) {
    case kInteger:
      return query.int64(kindColumn + 1);
    case kDouble:
      return query.real(kindColumn + 1);
    case kBoolean:
      return query.int32(kindColumn + 1) != 0;
    default:
      // Text, and a kind number this code does not know, are read as text. The view lasts only
      // until the query steps again or ends.
      return query.textView(kindColumn + 1);
  }
}

StoredValue columnValue(const SqliteQuery& query, int kindColumn) {
  return ownedValue(columnView(query, kindColumn));
}

}  // namespace

std::shared_ptr<PreferencesStore> PreferencesStore::open(const std::string& path) {
  try {
    return std::shared_ptr<PreferencesStore>(new PreferencesStore(path));
  } catch (const PreferencesError& error) {
    const auto aside = moveDamagedDatabaseAside(path);
    // Nothing was moved aside, so there is no room for a fresh file and the first error goes on to
    // the caller.
    if (!aside) throw;
    // Tried once only: if the fresh file fails too, that error leaves open.
    std::shared_ptr<PreferencesStore> store(new PreferencesStore(path));
    store->damagedCopy_ = aside;
    store->salvageFrom(*aside);
    TazelLogger::warning<PreferencesStore>(
        "The preferences file was damaged; it was moved aside and a fresh one started",
        {.data = Json{{"error", error.what()}, {"movedTo", *aside}, {"kept", store->keys().size()}},
         .method = "open"});
    return store;
  }
}

void PreferencesStore::salvageFrom(const std::string& damaged) {
  // Row by row until the damage: every row read before it is kept.
  std::vector<std::pair<std::string, StoredValue>> rows;
  readDamagedDatabase(damaged, &raisePreferencesError, [&](const SqliteDatabase& old) {
    SqliteStatement select = old.prepare("SELECT key, kind, value FROM preferences");
    SqliteQuery query(select);
    while (query.step("Reading a damaged file")) {
      rows.emplace_back(query.text(0), columnValue(query, 1));
    }
  });
  // A failed copy is logged, not thrown, so open still returns a working store. setAll uses one
  // transaction, so the rows are kept together or not at all.
  try {
    setAll(rows);
  } catch (const std::exception& error) {
    TazelLogger::warning<PreferencesStore>("Could not keep the readable preferences",
                                           {.data = Json{{"error", error.what()}}});
  }
}

std::string PreferencesStore::defaultPath() {
  // On desktop systems Qt builds this folder from the organisation and application names, so
  // changing them, or calling before they are set, leads to a different file.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty()) throw PreferencesError("No application-data folder is known");
  return QDir(folder).filePath(QStringLiteral("preferences.sqlite3")).toStdString();
}

std::shared_ptr<PreferencesStore> PreferencesStore::openDefault() {
  // Opening creates the missing folders, private to the user.
  return open(defaultPath());
}

// SQLite gives each connection to this name a database of its own, so two calls share nothing and
// the data ends with the store.
std::shared_ptr<PreferencesStore> PreferencesStore::inMemory() {
  return open(":memory:");
}

// The database is opened with path_, since the parameter has been moved from by then; path_ must
// therefore stay declared before db_ in the class.
PreferencesStore::PreferencesStore(std::string path)
    : path_(std::move(path)),
      // Other stores over the same file may hold the write lock for a moment.
      db_(std::make_unique<SqliteDatabase>(
          path_, &raisePreferencesError,
          SqliteDatabase::Options{.busyTimeoutMs = 5000, .verify = true})) {
  // Room for a few thousand stored records (16 MiB, the default is 2): a container's full
  // read then comes from memory every time, not only the first.
  db_->exec("PRAGMA cache_size=-16384");
  // `value` has no declared type, so SQLite keeps what was bound as it is; a TEXT column would
  // turn numbers into text. The table must exist before the statements below are prepared, as
  // preparing against a missing table fails.
  db_->exec(
      "CREATE TABLE IF NOT EXISTS preferences ("
      " key TEXT PRIMARY KEY NOT NULL,"
      " kind INTEGER NOT NULL,"
      " value NOT NULL)");
  selectKeys_ = db_->prepare("SELECT key FROM preferences ORDER BY key");
  selectOne_ = db_->prepare("SELECT kind, value FROM preferences WHERE key = ?1");
  // The wanted keys travel as one JSON array in a single parameter, so one prepared statement
  // serves lists of any length. IN only tests membership, so ["b","a","b"] yields a, then b, once
  // each.
  selectMany_ = db_->prepare(
      "SELECT key, kind, value FROM preferences"
      " WHERE key IN (SELECT value FROM json_each(?1)) ORDER BY key");
  // A range over the key index: keys compare bytewise, so [prefix, successor) holds exactly
  // the keys that begin with the prefix.
  selectRange_ = db_->prepare(
      "SELECT key, kind, value FROM preferences WHERE key >= ?1 AND key < ?2 ORDER BY key");
  exists_ = db_->prepare("SELECT 1 FROM preferences WHERE key = ?1");
  // The kind is replaced along with the value, so a key may change type; updating the value alone
  // would make columnView misread it.
  upsert_ = db_->prepare(
      "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)"
      " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  deleteOne_ = db_->prepare("DELETE FROM preferences WHERE key = ?1");
}

PreferencesStore::~PreferencesStore() = default;

std::vector<std::string> PreferencesStore::keys() const {
  SqliteQuery query(selectKeys_);
  std::vector<std::string> out;
  while (query.step("Listing keys")) out.push_back(query.text(0));
  return out;
}

std::optional<StoredValue> PreferencesStore::get(std::string_view key) const {
  SqliteQuery query(selectOne_);
  query.bind(1, key);
  if (query.step("Reading a key")) return columnValue(query, 0);
  return std::nullopt;
}

// Existing keys come back once each in byte order, whichever path is taken; absent keys are left
// out rather than reported.
std::vector<std::pair<std::string, StoredValue>> PreferencesStore::getAll(
    const std::vector<std::string>& keys) const {
  std::vector<std::pair<std::string, StoredValue>> out;
  if (keys.empty()) return out;
  // A key that is not UTF-8 cannot travel in the JSON list of wanted keys: read one by one,
  // inside one read transaction so the result is still one snapshot.
  if (!std::all_of(keys.begin(), keys.end(), [](const auto& key) { return isValidUtf8(key); })) {
    // Sorting and dropping duplicates matches what ORDER BY and IN do on the other path: b, a, b
    // becomes a, b.
    std::vector<std::string> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    db_->transaction(
        [&] {
          for (auto& key : sorted)
            if (auto value = get(key)) out.emplace_back(std::move(key), std::move(*value));
        },
        /*read=*/true);
    return out;
  }
  const std::string wanted = Json(keys).dump();
  SqliteQuery query(selectMany_);
  query.bind(1, wanted);
  out.reserve(keys.size());
  while (query.step("Reading keys")) out.emplace_back(query.text(0), columnValue(query, 1));
  return out;
}

namespace {

// The least text greater than every text that begins with `prefix`; none when the prefix is
// only 0xFF bytes.
std::optional<std::string> prefixSuccessor(std::string_view prefix) {
  // "ab" gives "ac"; "a" followed by 0xFF loses that byte, which cannot be raised, and gives "b".
  // The unsigned casts matter: where char is signed, that byte would compare as -1 and never be
  // trimmed.
  std::string upper(prefix);
  while (!upper.empty() && static_cast<unsigned char>(upper.back()) == 0xFF) upper.pop_back();
  if (upper.empty()) return std::nullopt;
  upper.back() = static_cast<char>(static_cast<unsigned char>(upper.back()) + 1);
  return upper;
}

}  // namespace

std::vector<std::pair<std::string, StoredValue>> PreferencesStore::getAllWithPrefix(
    std::string_view prefix) const {
  std::vector<std::pair<std::string, StoredValue>> out;
  forEachWithPrefix(prefix, [&](std::string_view key, const StoredValueView& value) {
    out.emplace_back(std::string(key), ownedValue(value));
  });
  return out;
}

void PreferencesStore::forEachWithPrefix(std::string_view prefix, const EntryVisitor& visit) const {
  const auto upper = prefixSuccessor(prefix);
  // An empty prefix lands here too, having no last byte to raise, and then every key matches.
  if (!upper) {
    for (auto& key : keys()) {
      if (!key.starts_with(prefix)) continue;
      // The key may have been removed through another connection since it was listed, hence the
      // test.
      if (auto value = get(key)) visit(key, viewOf(*value));
    }
    return;
  }
  SqliteQuery query(selectRange_);
  query.bind(1, prefix).bind(2, std::string_view(*upper));
  while (query.step("Reading keys")) visit(query.textView(0), columnView(query, 1));
}

// The row's presence is the answer; the value is not selected, so a long text costs nothing here.
bool PreferencesStore::contains(std::string_view key) const {
  SqliteQuery query(exists_);
  query.bind(1, key);
  return query.step("Testing a key");
}

namespace {

// Fills parameters 2 and 3 of upsert_; the caller binds the key as 1. Booleans are stored as the
// integers 1 and 0, and only the kind tells them from real integers.
void bindValue(SqliteQuery& query, const StoredValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          query.bind(2, kText).bind(3, std::string_view(v));
        } else if constexpr (std::is_same_v<V, bool>) {
          query.bind(2, kBoolean).bind(3, v ? 1 : 0);
        } else if constexpr (std::is_same_v<V, double>) {
          query.bind(2, kDouble).bind(3, v);
        } else {
          query.bind(2, kInteger).bind(3, v);
        }
      },
      value);
}

}  // namespace

void PreferencesStore::set(std::string_view key, const StoredValue& value) {
  SqliteQuery query(upsert_);
  query.bind(1, key);
  bindValue(query, value);
  query.run("Writing a key");
}

// One transaction means one commit for the whole list. Entries are applied in order, so a repeated
// key ends with its last value: a=1, then a=2, leaves 2.
void PreferencesStore::setAll(const std::vector<std::pair<std::string, StoredValue>>& entries) {
  if (entries.empty()) return;
  db_->transaction([&] {
    for (const auto& [key, value] : entries) set(key, value);
  });
}

// Removing an absent key matches no row and is not an error, so removeAll needs no check
// beforehand.
void PreferencesStore::remove(std::string_view key) {
  SqliteQuery query(deleteOne_);
  query.bind(1, key);
  query.run("Removing a key");
}

void PreferencesStore::removeAll(const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  db_->transaction([&] {
    for (const auto& key : keys) remove(key);
  });
}

// A single DELETE empties the table at once but keeps the table itself, which the prepared
// statements still refer to.
void PreferencesStore::clear() {
  db_->exec("DELETE FROM preferences");
}

}  // namespace meridale
