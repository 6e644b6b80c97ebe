#include <firebase_testing/run_task.h>
#include <gtest/gtest.h>
#include <test_support/event_loop.h>

#include <places/cloud_configs_document.h>
#include <places/location_manager.h>
#include <services/fake_cloud_documents.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

namespace meridale {
namespace {

using testing::runTask;
using testing::waitUntil;

Json configs(const std::string& url) {
  return {{"liteId", "a"},
          {"allId", "a"},
          {"configs", {{"a", {{"url", url}, {"anonKey", "k"}, {"id", "a"}}}}},
          {"lastUpdated", 1700000000000}};
}

class CloudConfigsDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TazelStorage::close();
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
  }
  void TearDown() override { TazelStorage::close(); }
};

TEST_F(CloudConfigsDocumentTest, TheLiveDocumentReachesTheManager) {
  auto cloud = std::make_shared<cloud::FakeCloudDocuments>();
  std::vector<bool> switches;
  LocationManager manager(
      std::make_shared<CloudConfigsDocument>(cloud, [&](bool enabled) -> QCoro::Task<void> {
        switches.push_back(enabled);
        co_return;
      }));
  runTask(manager.init());
  cloud->setServerDocument("configs/database", configs("http://127.0.0.1:1"));
  ASSERT_TRUE(waitUntil([&] { return manager.serverConfigs().has_value(); }));
  manager.dispose();
  EXPECT_EQ(cloud->activeListenerCount(), 0);
}

TEST_F(CloudConfigsDocumentTest, AOneOffFetchCyclesTheNetworkAndReads) {
  auto cloud = std::make_shared<cloud::FakeCloudDocuments>();
  std::vector<bool> switches;
  LocationManager manager(
      std::make_shared<CloudConfigsDocument>(cloud, [&](bool enabled) -> QCoro::Task<void> {
        switches.push_back(enabled);
        co_return;
      }));
  EXPECT_FALSE(runTask(manager.fetchConfigsOnce()));
  cloud->setServerDocument("configs/database", configs("http://127.0.0.1:1"));
  EXPECT_TRUE(runTask(manager.fetchConfigsOnce()));
  EXPECT_EQ(switches, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace meridale
