/*
 * Checks the cloud-backed documents against a fake database, once through the manager with writes
 * acknowledged by themselves and once directly with a write that is refused.
 */
#include <gtest/gtest.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <onboarding_store/cloud_onboarding_documents.h>
#include <onboarding_store/onboarding_manager.h>
#include <services_testing/fake_cloud_documents.h>

namespace meridale {
namespace {

using testing::runTask;
using testing::waitUntil;

TEST(CloudOnboardingDocumentsTest, SignPostsLiveInTheUsersOwnDocument) {
  auto cloud = std::make_shared<cloud::FakeCloudDocuments>();
  cloud->autoAck = true;
  cloud->setServerDocument("onboarding/u1", {{"signpostsShown", {"home"}}});
  OnboardingManager manager(std::make_shared<CloudOnboardingDocuments>(cloud),
                            [] { return std::optional<std::string>("u1"); });
  QFuture<void> loaded = manager.initialized();
  ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
  EXPECT_FALSE(manager.shouldShowSign("home"));

  manager.markSignAsShown("slider");
  ASSERT_TRUE(waitUntil([&] {
    // The save is not awaited by markSignAsShown, so the test polls the server's copy. The new id
    // comes after the loaded one, in insertion order.
    return cloud->serverDocument("onboarding/u1") == Json{{"signpostsShown", {"home", "slider"}}};
  }));
}

TEST(CloudOnboardingDocumentsTest, ARefusedWriteFailsTheSave) {
  auto cloud = std::make_shared<cloud::FakeCloudDocuments>();
  CloudOnboardingDocuments documents(cloud);
  // The task runs up to its first wait as soon as it is made, so the write is already pending on
  // the next line.
  auto saving = documents.setMerged("u1", Json{{"signpostsShown", {"slider"}}});
  ASSERT_EQ(cloud->pending().size(), 1u);
  EXPECT_EQ(cloud->pending()[0].kind, "merge");
  cloud->refuse(cloud->pending()[0].number);
  // The refusal has arrived by now; awaiting the task brings it out as an exception.
  EXPECT_THROW(runTask(std::move(saving)), cloud::CloudRefusal);
}

}  // namespace
}  // namespace meridale
