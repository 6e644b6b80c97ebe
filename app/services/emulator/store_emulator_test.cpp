/*
 * Runs the store against a Firestore emulator and compares three views after each action: the
 * documents on the server, the store's own entity list and the local cache. Each test starts with
 * one entity, `shared`, already linked to the account, so expected id lists are built around it.
 * The last test leaves the store's actions aside and reads through the document layer directly,
 * online and then offline.
 */
#include <gtest/gtest.h>

#include <services/firestore_cloud_documents.h>

#include "emulator_store_fixture.h"

namespace meridale::testing {
namespace {

// The store's actions end to end: what they write reaches the server, and the store keeps the
// server's state.
class StoreOnEmulatorTest : public EmulatorStoreTest {
 protected:
  void SetUp() override {
    EmulatorStoreTest::SetUp();
    startStore(ClientMode::memory);
  }
};

TEST_F(StoreOnEmulatorTest, SaveWithTagsAndReorder) {
  if (HasFatalFailure()) return;
  const auto mine = makeEntity("e-" + uid, "Alice", {uid});
  EXPECT_EQ(await(store->saveEntityThenTags(mine, std::vector<std::string>{"work", "work"})),
            EntitySaveResult::saved);
  EXPECT_EQ(Entity::fromJson(read("entities/" + mine.id())), mine);
  EXPECT_EQ(serverEntityIds(), (std::vector<std::string>{shared.id(), mine.id()}));
  // The tag was passed twice but is stored once: {"work", "work"} becomes ["work"].
  EXPECT_EQ(read("accounts/" + uid)["tags"][mine.id()], Json::array({"work"}));
  // Both entities must be in the store before the reorder, or the order checked below could lack
  // one.
  ASSERT_TRUE(waitUntil([&] { return store->entities().size() == 2; }, kServerWait));

  EXPECT_TRUE(await(store->setEntityIdsOrder({mine.id(), shared.id()})));
  EXPECT_EQ(serverEntityIds(), (std::vector<std::string>{mine.id(), shared.id()}));
  EXPECT_EQ(storeEntityIds(), (std::vector<std::string>{mine.id(), shared.id()}));
  EXPECT_EQ(cachedAccount()->entityIds(), (std::vector<std::string>{mine.id(), shared.id()}));
}

TEST_F(StoreOnEmulatorTest, DeleteReachesTheServer) {
  if (HasFatalFailure()) return;
  const auto mine = makeEntity("e-" + uid, "Alice", {uid});
  EXPECT_EQ(await(store->saveEntityThenTags(mine, std::vector<std::string>{"work"})),
            EntitySaveResult::saved);
  // Without this wait the store might never have held the entity, and its absence at the end would
  // prove nothing about the delete.
  ASSERT_TRUE(waitUntil([&] { return store->entities().size() == 2; }, kServerWait));

  // With `true` the delete waits for the server, so the reads that follow can check the result at
  // once.
  EXPECT_TRUE(await(store->deleteEntity(mine, true)));
  EXPECT_TRUE(read("entities/" + mine.id()).is_null());
  EXPECT_EQ(serverEntityIds(), std::vector<std::string>{shared.id()});
  EXPECT_FALSE(read("accounts/" + uid)["tags"].contains(mine.id()));
  // Whatever the listeners bring afterwards, the entity stays gone.
  waitUntil([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(storeEntityIds(), std::vector<std::string>{shared.id()});
  EXPECT_FALSE(cachedEntity(mine.id()).has_value());
}

TEST_F(StoreOnEmulatorTest, ASaveRefusedByTheRulesIsReverted) {
  if (HasFatalFailure()) return;
  // An entity must list its creator.
  const auto foreign = makeEntity("f-" + uid, "Nobody's", {"someone-else"});
  // The creator list lacks `uid`, so the entity write itself is refused and the result is
  // entityFailed, not tagsFailed.
  EXPECT_EQ(await(store->saveEntityThenTags(foreign, std::vector<std::string>{"work"})),
            EntitySaveResult::entityFailed);
  EXPECT_FALSE(cachedEntity(foreign.id()).has_value());
  EXPECT_TRUE(read("entities/" + foreign.id()).is_null());
  EXPECT_EQ(storeEntityIds(), std::vector<std::string>{shared.id()});
}

// Reads keep to the source asked for: a read from the server only never answers from the
// cache (the tag-slot pruner decides on it).
TEST_F(StoreOnEmulatorTest, ReadsKeepToTheirSource) {
  if (HasFatalFailure()) return;
  FirestoreCloudDocuments documents(client.get());
  const auto path = std::string("entities");
  // Succeeding online first shows that the document exists, so the failure below comes from being
  // offline.
  EXPECT_TRUE(await(documents.get(path, shared.id(), cloud::ReadSource::server)).exists());
  offline();
  EXPECT_THROW(await(documents.get(path, shared.id(), cloud::ReadSource::server)),
               FirestoreException);
  for (const auto source : {cloud::ReadSource::cache, cloud::ReadSource::defaultSource}) {
    const auto cached = await(documents.get(path, shared.id(), source));
    // Stops here if nothing was found, because the next line dereferences the data.
    ASSERT_TRUE(cached.exists());
    EXPECT_EQ(Entity::fromJson(*cached.data), shared);
  }
}

}  // namespace
}  // namespace meridale::testing
