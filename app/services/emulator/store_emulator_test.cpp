#include <gtest/gtest.h>

#include <services/firestore_cloud_documents.h>

#include "firestore_cloud.h"
#include "store_fixture.h"

namespace meridale::testing {
namespace {

// The store over the real client and the emulator: acknowledged and refused writes.
class StoreOnEmulatorTest : public StoreTest {
 protected:
  void SetUp() override {
    uid = uniqueUid("store");
    client = FirestoreCloud::instance().clientAs(uid);
    owner = FirestoreCloud::instance().ownerClient();
    runTask(owner->doc("accounts/" + uid).set(makeAccount(uid, {}).toJson()));
    runTask(owner->doc("entities/" + uid).set(makeEntity(uid, "Me", {uid}).toJson()));
    StoreTest::SetUp();
    timers.reset();
    auth->user = SessionUser{uid, false};
    AppManager::Dependencies deps;
    deps.db = std::make_shared<FirestoreCloudDocuments>(client.get());
    deps.auth = auth;
    deps.system = system;
    deps.deviceTimezone = deviceZone;
    deps.timers = TimerSource::qt();
    deps.settings = settings;
    store = std::make_shared<AppManager>(std::move(deps));
  }
  void TearDown() override {
    finish(store->dispose());
    drainEvents();
    store.reset();
    TazelStorage::close();
  }
  Json read(const std::string& path) {
    const auto snapshot = runTask(owner->doc(path).get());
    return snapshot.exists ? snapshot.data : Json(nullptr);
  }

  std::string uid;
  std::unique_ptr<FirebaseFirestore> client;
  std::unique_ptr<FirebaseFirestore> owner;
};

TEST_F(StoreOnEmulatorTest, AcknowledgedAndRefusedWrites) {
  ASSERT_TRUE(finish(store->init(true)));
  ASSERT_TRUE(store->onboarded());

  // Acknowledged: the entity and its link reach the server.
  const auto mine = makeEntity("e-" + uid, "Alice", {uid});
  EXPECT_EQ(finish(store->saveEntityThenTags(mine, std::vector<std::string>{"work"})),
            EntitySaveResult::saved);
  EXPECT_EQ(read("accounts/" + uid)["entityIds"], Json::array({"e-" + uid}));
  EXPECT_EQ(read("accounts/" + uid)["tags"]["e-" + uid], Json::array({"work"}));

  // Refused by the rules (an entity must list its creator): the local copy goes again.
  const auto foreign = makeEntity("f-" + uid, "Nobody's", {"someone-else"});
  EXPECT_FALSE(finish(store->updateEntity(foreign, true)));
  const auto cached = cachedEntityIds();
  EXPECT_EQ(std::count(cached.begin(), cached.end(), "f-" + uid), 0);
  EXPECT_TRUE(read("entities/f-" + uid).is_null());
}

}  // namespace
}  // namespace meridale::testing
