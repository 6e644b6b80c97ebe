/*
 * Keeps all boxes in one SQLite table and turns rows into JSON values and back. Opening tries the
 * file as it is; if that fails, the file is moved aside and its readable rows are copied into a
 * fresh one. Reading skips rows that don't parse, and writing groups its puts and removals in a
 * transaction.
 */
#include "box_database.h"

#include <QString>

#include "box_store/box_store_error.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {
namespace {

// Handed to SqliteDatabase as its error callback, so its failures surface as the BoxStoreError
// that openRecovering() catches.
[[noreturn]] void raiseBoxStoreError(const std::string& message) {
  throw BoxStoreError("box store: " + message);
}

}  // namespace

BoxDatabase::BoxDatabase(const std::string& path)
    : db_(std::make_unique<SqliteDatabase>(
          path, &raiseBoxStoreError,
          SqliteDatabase::Options{.busyTimeoutMs = 2000, .serialized = true, .verify = true})) {
  db_->exec(
      "CREATE TABLE IF NOT EXISTS entries (box TEXT NOT NULL, key TEXT NOT NULL, "
      "value TEXT NOT NULL, PRIMARY KEY (box, key)) WITHOUT ROWID");
  // Prepared only once the table exists, since SQLite resolves names at this point. An `entries`
  // table with other columns survives IF NOT EXISTS and fails here, which sends openRecovering()
  // down its recovery path.
  select_ = db_->prepare("SELECT key, value FROM entries WHERE box = ?1");
  put_ = db_->prepare("INSERT OR REPLACE INTO entries (box, key, value) VALUES (?1, ?2, ?3)");
  delete_ = db_->prepare("DELETE FROM entries WHERE box = ?1 AND key = ?2");
  deleteBox_ = db_->prepare("DELETE FROM entries WHERE box = ?1");
}

BoxDatabase::~BoxDatabase() = default;

std::shared_ptr<BoxDatabase> BoxDatabase::openRecovering(const std::string& path,
                                                         std::optional<std::string>& damagedCopy) {
  try {
    return std::make_shared<BoxDatabase>(path);
  } catch (const BoxStoreError& error) {
    damagedCopy = moveDamagedDatabaseAside(path);
    // Nothing was moved aside, so no fresh file may be started: the original error goes on to the
    // caller.
    if (!damagedCopy) throw;
    auto fresh = std::make_shared<BoxDatabase>(path);
    // Row by row until the damage: every entry read before it is kept.
    std::map<std::string, std::vector<std::pair<std::string, Json>>> kept;
    std::size_t count = 0;
    readDamagedDatabase(*damagedCopy, &raiseBoxStoreError, [&](const SqliteDatabase& old) {
      SqliteStatement select = old.prepare("SELECT box, key, value FROM entries");
      SqliteQuery query(select);
      while (query.step("Reading a damaged store")) {
        const std::string_view text = query.textView(2);
        // Nesting is checked before parsing. Too deep and malformed texts both end up as a
        // discarded value, so one test below skips either.
        Json value = jsonNestsDeeperThan(text)
                         ? Json(Json::value_t::discarded)
                         : Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) continue;
        kept[query.text(0)].emplace_back(query.text(1), std::move(value));
        ++count;
      }
    });
    try {
      // Each box is its own transaction: when one fails, the boxes before it stay written and the
      // fresh store still opens.
      for (const auto& [box, entries] : kept) fresh->write(box, entries, {});
    } catch (const std::exception& keepError) {
      TazelLogger::warning<BoxDatabase>("Could not keep the readable entries",
                                        {.data = Json{{"error", keepError.what()}}});
    }
    TazelLogger::warning<BoxDatabase>(
        "The box store was damaged; it was moved aside and a fresh one started",
        {.data = Json{{"error", error.what()}, {"movedTo", *damagedCopy}, {"kept", count}},
         .method = "openRecovering"});
    return fresh;
  }
}

std::map<std::string, Json, std::less<>> BoxDatabase::load(std::string_view box) {
  SqliteQuery query(select_);
  query.bind(1, box);
  std::map<std::string, Json, std::less<>> entries;
  while (query.step("Reading a box")) {
    std::string key = query.text(0);
    const std::string_view text = query.textView(1);
    Json value = jsonNestsDeeperThan(text) ? Json(Json::value_t::discarded)
                                           : Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
      // The key's trip through QString replaces invalid UTF-8, which the JSON library would refuse
      // to serialize for the log.
      TazelLogger::warning<BoxDatabase>(
          "Skipping an unreadable box entry.",
          {.data = Json{{"box", box}, {"key", QString::fromStdString(key).toStdString()}}});
      continue;
    }
    entries.emplace(std::move(key), std::move(value));
  }
  return entries;
}

void BoxDatabase::write(std::string_view box, const std::vector<std::pair<std::string, Json>>& puts,
                        const std::vector<std::string>& removals) {
  // Removals follow the puts, so a key in both lists ends up removed. Removing a key that has no
  // row is not an error.
  db_->transaction([&] {
    for (const auto& [key, value] : puts) {
      const std::string text = value.dump();
      SqliteQuery query(put_);
      query.bind(1, box).bind(2, std::string_view(key)).bind(3, std::string_view(text));
      query.run("Writing a box entry");
    }
    for (const auto& key : removals) {
      SqliteQuery query(delete_);
      query.bind(1, box).bind(2, std::string_view(key));
      query.run("Removing a box entry");
    }
  });
}

// Deletes by box name and so also takes the rows load() skipped. It doesn't touch an open box's
// map, which is why BoxStore::deleteBox() clears that first.
void BoxDatabase::removeBox(std::string_view box) {
  SqliteQuery query(deleteBox_);
  query.bind(1, box);
  query.run("Removing a box");
}

}  // namespace meridale
