/*
 * Exercises the one-time copy of cached records from the old box store into TazelStorage, with
 * both ends held in memory. The tests fill legacy boxes with JSON text, run the migration, then
 * read the result back through the storage's own container and entries. A flag in the "general"
 * box records that the copy is done and makes a later run skip it. Entities decide whether there
 * is anything to carry: the account and the user go along only when entities exist.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <shell/cache_migration.h>
#include <tazel_logger_testing/log_recorder.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

namespace meridale {
namespace {

Entity entity(const std::string& id, const std::string& name) {
  Privacy privacy;
  privacy.owner = "u1";
  privacy.users.insert("u1");
  Entity::Fields fields;
  fields.id = id;
  fields.name = name;
  fields.userLocation = std::make_shared<const TimezoneModel>("Europe/Paris");
  return Entity(std::move(privacy), std::move(fields));
}

Account account(const std::string& uid) {
  Account::Fields fields;
  fields.id = uid;
  fields.email = uid + "@example.com";
  return Account(std::move(fields));
}

class CacheMigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = testing::LogRecorder::install();
    // The storage is reached through static calls and shared by the whole process, so one left
    // open by an earlier test is closed before init opens an empty one.
    TazelStorage::close();
    storage = &TazelStorage::init(
        std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
  }
  void TearDown() override { TazelStorage::close(); }

  // Legacy values are the records' JSON text.
  void legacy(const std::string& box, const std::string& key, const Json& json) {
    boxes->openBox(box).put(key, json.dump());
  }
  std::vector<std::string> cachedIds() {
    std::vector<std::string> ids;
    // Records are keyed here by entity id, not by their legacy box key: the one stored under "a"
    // comes back as "e1".
    auto container = storage->jsonContainer<Entity>(
        "entities", [](const Json& j) { return Entity::fromJson(j); },
        [](const Entity& e) { return e.id(); }, [](const Entity& e) { return e.toJson(); });
    for (const auto& e : container->getValues()) ids.push_back(e.id());
    // Sorting frees the comparisons from whatever order the container returns its values in.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  void migrate() { migrateCachesToLocalStorage(*boxes, *storage); }

  std::shared_ptr<testing::LogRecorder> recorder;
  // GoogleTest builds a new fixture for each test, so the done flag set by one test cannot make
  // the next one skip.
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  TazelStorage* storage = nullptr;
};

TEST_F(CacheMigrationTest, AFreshInstallationCarriesNothingAndIsMarkedDone) {
  migrate();
  EXPECT_TRUE(cachedIds().empty());
  EXPECT_FALSE(storage->getJson("account"));
  // The test has not opened this box itself, so the migration must have done so even with nothing
  // to copy.
  EXPECT_TRUE(boxes->isBoxOpen("entities"));
  EXPECT_EQ(boxes->openBox("general").get(kLegacyCachesMigratedKey), true);
  EXPECT_NE(recorder->all().find("Entities cache already migrated to local storage. Skipping"),
            std::string::npos);
}

TEST_F(CacheMigrationTest, AnUpgradeCarriesEntitiesTheFirstAccountAndTheUserOnce) {
  legacy("entities", "a", entity("e1", "One").toJson());
  legacy("entities", "b", entity("e2", "Two").toJson());
  legacy("account", "1", account("first").toJson());
  legacy("account", "2", account("second").toJson());
  legacy("user_data", "me", entity("u1", "Me").toJson());
  migrate();
  EXPECT_EQ(cachedIds(), (std::vector<std::string>{"e1", "e2"}));
  // A single account is kept: of keys "1" and "2", the record under "1".
  EXPECT_EQ(Account::fromJson(*storage->getJson("account")).id(), "first");
  EXPECT_EQ(Entity::fromJson(*storage->getJson("user")).id(), "u1");
  // The legacy boxes stay as they were.
  EXPECT_EQ(boxes->openBox("entities").size(), 2u);

  // A sign-out empties the cache; the old installation's data never comes back.
  storage->clear();
  // Drops the first run's lines, so that the search below can only find what the second run
  // logged.
  recorder->entries.clear();
  // The legacy boxes are still full at this point, so an empty cache proves that the flag, not a
  // lack of data, stopped the copy.
  migrate();
  EXPECT_TRUE(cachedIds().empty());
  EXPECT_FALSE(storage->getJson("account"));
  EXPECT_NE(recorder->all().find("Skipping migration."), std::string::npos);
}

TEST_F(CacheMigrationTest, AnUnreadableEntityIsSkippedAndTheRestIsCarried) {
  legacy("entities", "a", entity("e1", "One").toJson());
  boxes->openBox("entities").put("b", "{not json");
  // Valid JSON that lacks the rest of an entity's fields. Together with the broken text under "b"
  // this makes the two warnings expected below.
  legacy("entities", "c", Json{{"id", "e3"}});
  legacy("entities", "d", entity("e4", "Four").toJson());
  legacy("account", "1", account("u1").toJson());
  legacy("user_data", "me", entity("u1", "Me").toJson());
  migrate();
  EXPECT_EQ(cachedIds(), (std::vector<std::string>{"e1", "e4"}));
  EXPECT_TRUE(storage->getJson("account"));
  EXPECT_TRUE(storage->getJson("user"));
  EXPECT_EQ(recorder->messages(LogLevel::warning).size(), 2u);
  // Bad records do not hold the flag back, so they are not tried again at the next start.
  EXPECT_EQ(boxes->openBox("general").get(kLegacyCachesMigratedKey), true);
}

TEST_F(CacheMigrationTest, AnAccountAndUserWithoutEntitiesAreNotCarried) {
  legacy("account", "1", account("u1").toJson());
  legacy("user_data", "me", entity("u1", "Me").toJson());
  migrate();
  // Both records are readable; they stay behind because the "entities" box is empty.
  EXPECT_FALSE(storage->getJson("account"));
  EXPECT_FALSE(storage->getJson("user"));
}

}  // namespace
}  // namespace meridale
