/*
 * Runs OnboardingManager against an in-memory document store and OnboardingInfo against plain
 * JSON. The fixture gives the manager two things a test can change while it runs: the store, whose
 * reads can be held or made to fail, and the user id, which a callback looks up anew at each call.
 * Loads and writes finish through the event loop, so tests wait for a future or a recorded write
 * before checking state, and drain events before checking that something did not happen.
 */
#include <QCoroFuture>
#include <QPromise>

#include <gtest/gtest.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <map>
#include <stdexcept>

#include <onboarding_store/onboarding_manager.h>

#include <tazel_logger_testing/log_recorder.h>

namespace meridale {
namespace {

using testing::runTask;
using testing::waitUntil;

// The collection in memory. Reads can be held until the test lets them go.
class FakeOnboardingDocuments final : public OnboardingDocuments {
 public:
  std::map<std::string, Json> documents;
  std::vector<std::pair<std::string, Json>> writes;
  int reads = 0;
  bool failReads = false;

  // Later reads suspend on this unfinished promise. releaseReads leaves the gate in place but
  // finished, so reads made after it pass straight through.
  void holdReads() {
    gate_ = std::make_shared<QPromise<void>>();
    gate_->start();
  }
  void releaseReads() { gate_->finish(); }

  // The read is counted before the gate, so a held read already shows in `reads`. failReads and
  // the map are looked at after it, so their values at release time decide the answer.
  QCoro::Task<std::optional<Json>> get(std::string uid) override {
    ++reads;
    if (gate_) co_await gate_->future();
    if (failReads) throw std::runtime_error("permission-denied");
    const auto found = documents.find(uid);
    if (found == documents.end()) co_return std::nullopt;
    co_return Json(found->second);  // a copy: the task would move from the map
  }
  // Merges top-level keys only: a stored ["home"] merged with ["home", "slider"] is replaced by
  // the new list, not joined to it. `writes` keeps the data as sent, before merging.
  QCoro::Task<void> setMerged(std::string uid, Json data) override {
    writes.emplace_back(uid, data);
    Json& document = documents[uid];
    if (!document.is_object()) document = Json::object();
    for (const auto& [key, value] : data.items()) document[key] = value;
    co_return;
  }

 private:
  std::shared_ptr<QPromise<void>> gate_;
};

class OnboardingManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { log = testing::LogRecorder::install(); }
  void TearDown() override { TazelLogger::resetForTesting(); }

  // A failed ASSERT here returns from this helper only; the calling test goes on.
  void load() {
    QFuture<void> done = manager.initialized();
    ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
  }

  // Declared before the manager because its initializer uses both cloud and uid; members are built
  // in declaration order.
  std::shared_ptr<FakeOnboardingDocuments> cloud = std::make_shared<FakeOnboardingDocuments>();
  std::optional<std::string> uid = "u1";
  OnboardingManager manager{cloud, [this] { return uid; }};
  std::shared_ptr<testing::LogRecorder> log;
};

TEST_F(OnboardingManagerTest, ANewUserSeesEverySignUntilItIsMarked) {
  load();
  EXPECT_TRUE(manager.shouldShowSign("slider"));
  EXPECT_TRUE(manager.shouldShowSign("tags"));

  manager.markSignAsShown("slider");
  waitUntil([&] { return !cloud->writes.empty(); });
  EXPECT_EQ(cloud->documents.at("u1"), (Json{{"signpostsShown", {"slider"}}}));
  EXPECT_FALSE(manager.shouldShowSign("slider"));
  EXPECT_TRUE(manager.shouldShowSign("tags"));
}

TEST_F(OnboardingManagerTest, MarkingTwiceKeepsOneEntryAndWritesEachTime) {
  cloud->documents["u1"] = {{"signpostsShown", {"home"}}};
  load();
  manager.markSignAsShown("slider");
  manager.markSignAsShown("slider");
  // Both writes must have arrived, since each is expected to carry the whole list and the second
  // mark must add no second "slider".
  ASSERT_TRUE(waitUntil([&] { return cloud->writes.size() == 2; }));
  for (const auto& [id, data] : cloud->writes) {
    EXPECT_EQ(id, "u1");
    EXPECT_EQ(data, (Json{{"signpostsShown", {"home", "slider"}}}));
  }
}

TEST_F(OnboardingManagerTest, OneSharedLoadAndSignsShowWhileItRuns) {
  cloud->documents["u1"] = {{"signpostsShown", {"slider"}}};
  cloud->holdReads();
  QFuture<void> first = manager.initialized();
  QFuture<void> second = manager.initialized();
  // Checked without running the event loop: the first call starts the read at once and the second
  // joins it.
  EXPECT_EQ(cloud->reads, 1);
  EXPECT_FALSE(first.isFinished());
  EXPECT_TRUE(manager.shouldShowSign("slider")) << "nothing is loaded yet";

  cloud->releaseReads();
  ASSERT_TRUE(waitUntil([&] { return first.isFinished() && second.isFinished(); }));
  EXPECT_FALSE(manager.shouldShowSign("slider"));
  EXPECT_TRUE(manager.shouldShowSign("tags"));
  // A call after a finished load must not read again.
  manager.initialized();
  EXPECT_EQ(cloud->reads, 1);
}

// After a restart the record is read once the restored session is back: the cloud refuses
// a read made before, and that would retire every sign of the run.
TEST_F(OnboardingManagerTest, TheReadWaitsForTheRestoredSession) {
  auto restored = std::make_shared<QPromise<void>>();
  restored->start();
  // The third argument supplies the future that the load must wait for before it reads.
  OnboardingManager restarted{cloud, [this] { return uid; },
                              [restored] { return restored->future(); }};
  cloud->documents["u1"] = {{"signpostsShown", {"slider"}}};
  cloud->failReads = true;  // no session yet
  QFuture<void> loaded = restarted.initialized();
  // Gives a read that wrongly ran ahead the chance to happen; with failReads set it would also
  // fail the load.
  testing::drainEvents();
  EXPECT_EQ(cloud->reads, 0);
  EXPECT_FALSE(loaded.isFinished());

  // Cleared before the promise finishes, because the read may start as soon as it does.
  cloud->failReads = false;
  restored->finish();
  ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
  EXPECT_EQ(cloud->reads, 1);
  EXPECT_FALSE(restarted.loadFailed());
  EXPECT_FALSE(restarted.shouldShowSign("slider")) << "a dismissed sign stays retired";
  EXPECT_TRUE(restarted.shouldShowSign("tags")) << "a sign not yet seen shows";
}

TEST_F(OnboardingManagerTest, AFailedLoadRetiresEverySign) {
  struct Case {
    const char* name;
    bool failReads;
    Json document;
  };
  const Case cases[] = {
      {"refused read", true, Json()},
      {"not a list", false, Json{{"signpostsShown", "slider"}}},
      {"not texts", false, Json{{"signpostsShown", {1, 2}}}},
  };
  for (const Case& c : cases) {
    // Forgets the previous case's outcome, so that load() below really reads again.
    manager.dispose();
    log->entries.clear();
    cloud->writes.clear();
    cloud->failReads = c.failReads;
    // A null document means none is stored. The refused read throws before the lookup anyway.
    if (c.document.is_null()) {
      cloud->documents.erase("u1");
    } else {
      cloud->documents["u1"] = c.document;
    }
    load();
    EXPECT_TRUE(manager.loadFailed()) << c.name;
    // This sign is in none of the documents, so hiding it can only come from the failed load.
    EXPECT_FALSE(manager.shouldShowSign("never-shown")) << c.name;
    manager.markSignAsShown("slider");
    // A missing write cannot be waited for, so pending events are run before checking.
    testing::drainEvents();
    EXPECT_TRUE(cloud->writes.empty()) << c.name << ": nothing is recorded after a failed load";
    const auto errors = log->messages(LogLevel::error);
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(errors[0], "Error loading onboarding info");
    EXPECT_EQ(log->entries.back().loggerName, "OnboardingManager");
  }
}

TEST_F(OnboardingManagerTest, DisposeStartsOverAndDropsALateAnswer) {
  cloud->holdReads();
  // This read is suspended at the gate when dispose() is called. It resumes after the document is
  // stored, so it does find "slider", yet that answer must not reach the manager.
  QFuture<void> stale = manager.initialized();
  manager.dispose();
  cloud->documents["u1"] = {{"signpostsShown", {"slider"}}};
  cloud->releaseReads();
  ASSERT_TRUE(waitUntil([&] { return stale.isFinished(); }));
  EXPECT_FALSE(manager.info()) << "the disposed load's answer is dropped";

  load();
  // One read from the disposed load and one from the new load.
  EXPECT_EQ(cloud->reads, 2);
  EXPECT_FALSE(manager.shouldShowSign("slider"));
  manager.dispose();
  EXPECT_FALSE(manager.info());
  // Without loaded info a sign shows again, even though the stored document lists it.
  EXPECT_TRUE(manager.shouldShowSign("slider"));
}

TEST_F(OnboardingManagerTest, WithoutASignedInUserNothingIsReadOrWritten) {
  uid.reset();
  load();
  EXPECT_EQ(cloud->reads, 0);
  EXPECT_FALSE(manager.loadFailed());
  // The save must run to its end without writing, not fail.
  runTask(manager.save(OnboardingInfo({"slider"})));
  EXPECT_TRUE(cloud->writes.empty());
  EXPECT_TRUE(cloud->documents.empty()) << "no document under an empty id";

  // Once someone signs in, the next wait loads their document.
  uid = "u2";
  cloud->documents["u2"] = {{"signpostsShown", {"tags"}}};
  load();
  // The load that finished without a user did not count as the final one, so this wait reads.
  EXPECT_EQ(cloud->reads, 1);
  EXPECT_FALSE(manager.shouldShowSign("tags"));
}

// A missing or null list reads as empty and is written back as an empty list. Duplicates keep
// their first position: b, a, b becomes b, a.
TEST(OnboardingInfoTest, ReadsAndWritesItsForm) {
  struct Case {
    Json json;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {Json::object(), {}},
      {Json{{"signpostsShown", nullptr}}, {}},
      {Json{{"signpostsShown", {"b", "a", "b"}}}, {"b", "a"}},
  };
  for (const Case& c : cases) {
    const OnboardingInfo info = OnboardingInfo::fromJson(c.json);
    EXPECT_EQ(info.signpostsShown.values(), c.expected) << c.json.dump();
    EXPECT_EQ(info.toJson(), (Json{{"signpostsShown", c.expected}})) << c.json.dump();
  }
  // Wrong type for the list, wrong type for an entry, and a document that is not an object: each
  // must throw a DecodingError naming the class.
  for (const Json& bad :
       {Json{{"signpostsShown", "a"}}, Json{{"signpostsShown", {true}}}, Json::array()}) {
    try {
      OnboardingInfo::fromJson(bad);
      ADD_FAILURE() << bad.dump();
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.className(), "OnboardingInfo") << bad.dump();
    }
  }
}

}  // namespace
}  // namespace meridale
