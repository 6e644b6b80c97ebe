#include "box_database.h"

#include <QString>

#include "box_store/box_store_error.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {
namespace {

[[noreturn]] void raiseBoxStoreError(const std::string& message) {
  throw BoxStoreError("box store: " + message);
}

}  // namespace

BoxDatabase::BoxDatabase(const std::string& path)
    : db_(std::make_unique<SqliteDatabase>(
          path, &raiseBoxStoreError,
          SqliteDatabase::Options{.busyTimeoutMs = 2000, .serialized = true})) {
  db_->exec(
      "CREATE TABLE IF NOT EXISTS entries (box TEXT NOT NULL, key TEXT NOT NULL, "
      "value TEXT NOT NULL, PRIMARY KEY (box, key)) WITHOUT ROWID");
  select_ = db_->prepare("SELECT key, value FROM entries WHERE box = ?1");
  put_ = db_->prepare("INSERT OR REPLACE INTO entries (box, key, value) VALUES (?1, ?2, ?3)");
  delete_ = db_->prepare("DELETE FROM entries WHERE box = ?1 AND key = ?2");
  deleteBox_ = db_->prepare("DELETE FROM entries WHERE box = ?1");
}

BoxDatabase::~BoxDatabase() = default;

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

void BoxDatabase::removeBox(std::string_view box) {
  SqliteQuery query(deleteBox_);
  query.bind(1, box);
  query.run("Removing a box");
}

}  // namespace meridale
