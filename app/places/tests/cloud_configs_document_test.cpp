/*
 * Runs CloudConfigsDocument under a real LocationManager, with an in-memory fake in place of the
 * cloud documents. One test lets a server document arrive through the live listener; the other
 * uses the one-off fetch and records the network switches it asks for. Storage starts out empty in
 * memory for each test.
 */
#include <gtest/gtest.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <places/cloud_configs_document.h>
#include <places/location_manager.h>
#include <services_testing/fake_cloud_documents.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

namespace meridale {
namespace {

using testing::runTask;
using testing::waitUntil;

// Both ids name the single entry "a", because a configuration whose id has no entry is refused.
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
    manager = std::make_unique<LocationManager>(
        std::make_shared<CloudConfigsDocument>(cloud, [this](bool enabled) -> QCoro::Task<void> {
          switches.push_back(enabled);
          co_return;
        }));
  }
  void TearDown() override {
    // The manager goes first, while the storage is still open.
    manager.reset();
    TazelStorage::close();
  }

  std::shared_ptr<cloud::FakeCloudDocuments> cloud = std::make_shared<cloud::FakeCloudDocuments>();
  // The network switches the one-off fetches asked for, in order.
  std::vector<bool> switches;
  std::unique_ptr<LocationManager> manager;
};

TEST_F(CloudConfigsDocumentTest, TheLiveDocumentReachesTheManager) {
  runTask(manager->init());
  cloud->setServerDocument("configs/database", configs("http://127.0.0.1:1"));
  ASSERT_TRUE(waitUntil([&] { return manager->serverConfigs().has_value(); }));
  manager->dispose();
  // A count above zero would mean that dispose left the manager's subscription running.
  EXPECT_EQ(cloud->activeListenerCount(), 0);
}

TEST_F(CloudConfigsDocumentTest, AOneOffFetchCyclesTheNetworkAndReads) {
  EXPECT_FALSE(runTask(manager->fetchConfigsOnce()));
  cloud->setServerDocument("configs/database", configs("http://127.0.0.1:1"));
  EXPECT_TRUE(runTask(manager->fetchConfigsOnce()));
  // Two fetches, each off and then on, give four entries; the first found no document, so the
  // second still had to ask.
  EXPECT_EQ(switches, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace meridale
