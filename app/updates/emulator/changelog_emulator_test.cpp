#include <gtest/gtest.h>

#include <test_support/run_task.h>

#include "firestore_cloud.h"
#include "updates/firestore_changelog_source.h"

namespace meridale {
namespace {

using testing::FirestoreCloud;
using testing::runTask;

// The collection as the cloud holds it; one program, one emulator, so the test owns it.
TEST(FirestoreChangelogSourceTest, ReadsTheNewestNoteByDate) {
  auto owner = FirestoreCloud::instance().ownerClient();
  auto reader = FirestoreCloud::instance().clientAs(testing::uniqueUid("reader"));
  FirestoreChangelogSource source(reader.get());
  EXPECT_FALSE(runTask(source.latest()).has_value());

  for (const auto& [version, date] :
       {std::pair{"2.0.0", 1000}, std::pair{"2.2.0", 3000}, std::pair{"2.1.0", 2000}}) {
    const Json note = {{"version", version}, {"body", "Notes"}, {"date", date}};
    runTask(owner->doc(std::string("changelogs/") + version).set(note));
  }
  const std::optional<Changelog> latest = runTask(source.latest());
  ASSERT_TRUE(latest.has_value());
  EXPECT_EQ(latest->version(), "2.2.0");

  // The newest document is no release note: the read fails rather than showing an older one.
  const Json broken = {{"version", 7}, {"date", 4000}};
  runTask(owner->doc("changelogs/broken").set(broken));
  EXPECT_ANY_THROW(runTask(source.latest()));
}

}  // namespace
}  // namespace meridale
