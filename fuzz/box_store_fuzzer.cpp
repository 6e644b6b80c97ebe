// The box store's reading of its database rows. The input is up to four stored rows of one box,
// "key\0value\0key\0value...", written straight into the database file. Opening the box reads
// every row whose value is JSON (and not nested too deep), keeps the rest in place untouched,
// and a value read writes back and reads again unchanged.
#include <box_store/box_store.h>
#include <records/json.h>
#include <tazel_logger/tazel_logger.h>

#include <sqlite3.h>
#include <QDir>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"

using namespace meridale;

namespace {

const std::string& databasePath() {
  static const std::string path = [] {
    const QString dir = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return (dir + QStringLiteral("/meridale-box-fuzz-%1.db").arg(::getpid())).toStdString();
  }();
  return path;
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    fuzz::fail("preparing the database", sqlite3_errmsg(db));
}

// Replaces every row with `rows` (the store makes the table on its first open).
void writeRows(const std::vector<std::pair<std::string, std::string>>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(databasePath().c_str(), &db) != SQLITE_OK) fuzz::fail("opening the database");
  exec(db, "DELETE FROM entries");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO entries VALUES ('fuzz', ?1, ?2)", -1, &insert,
                     nullptr);
  for (const auto& [key, value] : rows) {
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) fuzz::fail("writing a row", sqlite3_errmsg(db));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

std::size_t rowCount() {
  sqlite3* db = nullptr;
  sqlite3_open(databasePath().c_str(), &db);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM entries", -1, &count, nullptr);
  sqlite3_step(count);
  const auto n = static_cast<std::size_t>(sqlite3_column_int64(count, 0));
  sqlite3_finalize(count);
  sqlite3_close(db);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Skipped rows are logged; the log itself is not what is tested here.
  TazelLogger::init(LogMode::silent);
  BoxStore::open(QString::fromStdString(databasePath()));
  std::atexit([] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((databasePath() + suffix).c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::text(data, size);
  std::map<std::string, std::string> rows;
  std::size_t at = 0;
  while (at < input.size() && rows.size() < 4) {
    const auto keyEnd = std::min(input.find('\0', at), input.size());
    const auto valueEnd = std::min(input.find('\0', keyEnd + 1), input.size());
    if (keyEnd >= input.size()) break;
    rows[std::string(input.substr(at, keyEnd - at))] =
        std::string(input.substr(keyEnd + 1, valueEnd - keyEnd - 1));
    at = valueEnd + 1;
  }
  writeRows({rows.begin(), rows.end()});

  std::map<std::string, Json> readable;
  for (const auto& [key, text] : rows) {
    if (jsonNestsDeeperThan(text)) continue;
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_discarded()) readable.emplace(key, std::move(value));
  }
  try {
    {
      auto store = BoxStore::open(QString::fromStdString(databasePath()));
      Box& box = store->openBox("fuzz");
      fuzz::check(box.size() == readable.size(), "readable rows and box entries differ");
      for (const auto& [key, value] : readable) {
        fuzz::check(box.containsKey(key) && box.get(key) == value, "row read as another value");
        box.put(key, box.get(key));
      }
    }
    fuzz::check(rowCount() == rows.size(), "rows lost by reading or writing back");
    auto store = BoxStore::open(QString::fromStdString(databasePath()));
    Box& box = store->openBox("fuzz");
    for (const auto& [key, value] : readable)
      fuzz::check(box.get(key) == value, "value changed when written back");
  } catch (const std::exception& error) {
    fuzz::fail("box store threw", error.what());
  }
  return 0;
}
