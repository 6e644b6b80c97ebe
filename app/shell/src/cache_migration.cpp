/*
 * Copies the records of the legacy boxes "entities", "account" and "user_data" into the local
 * storage. A flag in the "general" box marks the work as done, and later calls stop there.
 * Unreadable records are dropped one by one in readAll, while other exceptions end the migration
 * and are logged without reaching the caller.
 */
#include "shell/cache_migration.h"

#include <optional>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_storage/tazel_storage.h>

namespace meridale {

namespace {

// A legacy value is the record's JSON text; a value stored as JSON itself is taken as it is.
Json legacyJson(const Json& value) {
  // Text that is no valid JSON makes parse throw, which readAll catches for that key.
  return value.is_string() ? Json::parse(value.get<std::string>()) : value;
}

// The values of a legacy box that read as records, in key order; the others are logged and
// left out.
template <typename Record>
std::vector<Record> readAll(const Box& box, const char* kind) {
  std::vector<Record> records;
  for (const auto& key : box.keys()) {
    // The try sits inside the loop so that a bad record costs just itself: of three keys with a
    // broken second one, two records come back.
    try {
      records.push_back(Record::fromJson(legacyJson(box.get(key))));
    } catch (const std::exception& error) {
      TazelLogger::warning(
          "Skipping a legacy " + std::string(kind) + " that cannot be read.",
          {.data = Json{{"box", box.name()}, {"key", key}, {"error", error.what()}}});
    }
  }
  return records;
}

}  // namespace

void migrateCachesToLocalStorage(BoxStore& boxes, TazelStorage& storage) {
  try {
    Box& general = boxes.openBox("general");
    auto container = storage.jsonContainer<Entity>(
        "entities", [](JsonView json) { return Entity::fromJson(json); },
        [](const Entity& entity) { return entity.id(); },
        [](const Entity& entity) { return entity.toJson(); });
    Box& legacyEntities = boxes.openBox("entities");
    // One of three signs is enough to stop: the flag, entities already in the new container, or an
    // empty legacy box. The new container is never filled over existing values.
    if (general.getBool(kLegacyCachesMigratedKey, false) || !container->getValues().empty() ||
        legacyEntities.size() == 0) {
      TazelLogger::info("Entities cache already migrated to local storage. Skipping migration.");
      // With the flag set, the next call stops at the first test.
      general.put(kLegacyCachesMigratedKey, true);
      return;
    }
    TazelLogger::info("Migrating caches to local storage.");
    container->addAll(readAll<Entity>(legacyEntities, "entity"));
    const auto accounts = readAll<Account>(boxes.openBox("account"), "account");
    // The storage keeps a single account, so the first readable one in key order is taken. The
    // check matters because front() on an empty vector is undefined.
    if (!accounts.empty()) storage.setJson("account", accounts.front().toJson());
    // The user is read as an Entity but stored under its own key, outside the entities container.
    const auto users = readAll<Entity>(boxes.openBox("user_data"), "user");
    if (!users.empty()) storage.setJson("user", users.front().toJson());
    general.put(kLegacyCachesMigratedKey, true);
  } catch (...) {
    TazelLogger::error("Error migrating caches to local storage.",
                       {.error = LogError::of(std::current_exception())});
  }
}

}  // namespace meridale
