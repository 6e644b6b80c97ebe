/*
 * Runs the state classes behind the changelog list, detail and editor pages without any views,
 * over a store in memory. The usual path is to give a page its store and args, start it, let the
 * event loop deliver the store's answer, then compare status, texts and rows. The fixture seeds
 * three notes and collects the reported screen views. The store's failure switches and listener
 * calls drive the error paths, and the editor's writes are read back from the same store.
 */
#include <gtest/gtest.h>

#include <records_testing/fake_clock.h>
#include <shell/page_args.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <memory>
#include <string>
#include <vector>

#include "changelog/changelog_pages.h"
#include "changelog/changelog_store.h"

namespace meridale {
namespace {

using testing::runTask;
using testing::waitUntil;

// Day 0 is midnight UTC on January 1, 2026, so day(20) is January 21, the date the list test
// expects. The LL factor keeps the product in 64 bits.
TimePoint day(int n) {
  return TimePoint{std::chrono::milliseconds(1'767'225'600'000LL + n * 86'400'000LL)};
}

QVariant argsFor(std::optional<std::string> version) {
  ChangelogPageArgs args;
  args.version = std::move(version);
  return QVariant::fromValue(args);
}

// The effects are global to the process and their callback captures this fixture, so TearDown must
// replace them before `views` is destroyed.
class ChangelogPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ChangelogPageEffects::setCurrent(
        {.screenView = [this](std::string c, std::string n) { views.push_back(c + "/" + n); }});
  }
  void TearDown() override { ChangelogPageEffects::setCurrent({}); }

  // Seeded out of date order on purpose: a list that merely kept the store's order would show
  // 2.0.0 first and fail.
  std::shared_ptr<MemoryChangelogStore> store = std::make_shared<MemoryChangelogStore>(
      std::vector<Changelog>{Changelog("2.0.0", "Old", day(0)), Changelog("2.2.0", "New", day(20)),
                             Changelog("2.1.0", "Middle", day(10))});
  std::vector<std::string> views;
};

TEST_F(ChangelogPagesTest, TheListShowsNewestFirstAndFollowsTheCloud) {
  ChangelogsPageState page;
  page.setStore(store);
  page.start();
  EXPECT_EQ(views, std::vector<std::string>{"ChangelogsPage/Changelogs"});
  // The page is still loading when start() returns; the rows arrive once the event loop runs,
  // hence the wait.
  EXPECT_EQ(page.status(), "loading");
  ASSERT_TRUE(waitUntil([&] { return page.status() == "list"; }));
  const QVariantList rows = page.rows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toMap()["version"], "2.2.0");
  EXPECT_EQ(rows[0].toMap()["title"], "v2.2.0");
  EXPECT_EQ(rows[0].toMap()["date"], "Jan 21, 2026");
  EXPECT_EQ(rows[1].toMap()["version"], "2.1.0");
  EXPECT_EQ(rows[2].toMap()["version"], "2.0.0");

  // An unchanged snapshot changes nothing; a new note shows at the top.
  int changes = 0;
  // Connected after the first snapshot, so loading is not counted. The counter is not reset
  // between the two steps: a change caused by the resend would turn the later 1 into 2.
  QObject::connect(&page, &ChangelogsPageState::changed, [&] { ++changes; });
  store->resend();
  EXPECT_EQ(changes, 0);
  runTask(store->publish(Changelog("3.0.0", "Next", day(30))));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(page.rows()[0].toMap()["version"], "3.0.0");

  store->failListeners("permission-denied: Missing or insufficient permissions.");
  EXPECT_EQ(page.status(), "error");
  // The catalogue's text, never the cloud client's.
  EXPECT_EQ(page.error(),
            "An error occurred while fetching the latest changelog. Please try again later.");
}

TEST_F(ChangelogPagesTest, AnEmptyCollectionShowsTheEmptyView) {
  ChangelogsPageState page;
  page.setStore(std::make_shared<MemoryChangelogStore>());
  page.start();
  // Waits for any end of loading, so a page that ends in "error" fails on the next line with its
  // status shown instead of running into the timeout.
  ASSERT_TRUE(waitUntil([&] { return page.status() != "loading"; }));
  EXPECT_EQ(page.status(), "empty");
  EXPECT_EQ(page.texts()["empty"], "No changelogs available.");
}

TEST_F(ChangelogPagesTest, TheDetailShowsOneNoteOrThatItIsMissing) {
  ChangelogDetailState page;
  page.setStore(store);
  page.setArgs(argsFor("2.1.0"));
  page.start();
  EXPECT_EQ(views, std::vector<std::string>{"ChangelogDetailView/Changelog detail"});
  // Checked before the wait: the title has to be right from the version in the args, without the
  // note.
  EXPECT_EQ(page.title(), "Changelog v2.1.0");
  ASSERT_TRUE(waitUntil([&] { return page.status() == "shown"; }));
  EXPECT_EQ(page.body(), "Middle");

  ChangelogDetailState missing;
  missing.setStore(store);
  missing.setArgs(argsFor("9.9.9"));
  missing.start();
  ASSERT_TRUE(waitUntil([&] { return missing.status() == "error"; }));
  EXPECT_EQ(missing.error(), "This page seems to have drifted into another time zone.");
  // The retry shows loading without the old state, then the note once it exists.
  runTask(store->publish(Changelog("9.9.9", "Found", day(40))));
  // Connected only after the error has settled, so the list holds just what the retry emits: one
  // change to loading with an empty body, then one with the note. An extra or merged signal would
  // fail the comparison.
  QStringList seen;
  QObject::connect(&missing, &ChangelogDetailState::changed,
                   [&] { seen << missing.status() + ":" + missing.body(); });
  missing.retry();
  ASSERT_TRUE(waitUntil([&] { return missing.status() == "shown"; }));
  EXPECT_EQ(seen, (QStringList{"loading:", "shown:Found"}));
  EXPECT_EQ(missing.body(), "Found");
}

TEST_F(ChangelogPagesTest, TheEditorAsksForASemanticVersion) {
  ChangelogEditState page;
  page.setStore(store);
  page.setArgs(argsFor(std::nullopt));
  runTask(page.initTask());
  EXPECT_FALSE(page.loading());
  EXPECT_FALSE(page.editing());
  EXPECT_EQ(page.barTitle(), "New Changelog");
  EXPECT_EQ(page.systemTitle(), "New Changelog");
  // Nothing, only spaces, two texts with a slash, and two numbers where a version such as 2.1.0
  // has three. One message answers all five.
  for (const char* typed : {"", "   ", "1.2/3", "../meta", "1.2"}) {
    page.setVersionText(QString::fromUtf8(typed));
    EXPECT_FALSE(runTask(page.publishTask())) << typed;
    EXPECT_EQ(page.versionError(), "Please enter a version") << typed;
  }
  // Checked after the loop, so it covers all five attempts: no publish was counted and the three
  // seeded notes are still the only ones.
  EXPECT_EQ(store->publishCount, 0);
  EXPECT_EQ(store->stored().size(), 3u);
}

TEST_F(ChangelogPagesTest, PublishingWritesTheWholeNoteUnderTheTrimmedVersionStampedNow) {
  // Declared before the page, which is given its address: locals are destroyed in reverse order,
  // so the clock outlives the page.
  const FakeClock clock(day(50));
  ChangelogEditState page;
  page.setStore(store);
  page.setClock(&clock);
  page.setArgs(argsFor("2.1.0"));
  runTask(page.initTask());
  EXPECT_TRUE(page.editing());
  // The two titles differ when editing: the bar's is general, the system's names the version. For
  // a new note they are the same.
  EXPECT_EQ(page.barTitle(), "Edit Changelog");
  EXPECT_EQ(page.systemTitle(), "Changelog v2.1.0");
  EXPECT_EQ(page.versionText(), "2.1.0");
  EXPECT_EQ(page.bodyText(), "Middle");

  int published = 0;
  QObject::connect(&page, &ChangelogEditState::published, [&] { ++published; });
  page.setVersionText("  2.1.1 ");
  page.setBodyText("Patched");
  EXPECT_TRUE(runTask(page.publishTask()));
  EXPECT_EQ(published, 1);
  EXPECT_EQ(page.versionError(), "");
  // A new version is a new document; the old one stays.
  std::optional<Changelog> written = runTask(store->find("2.1.1"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->version(), "2.1.1");
  EXPECT_EQ(written->body(), "Patched");
  // The date comes from the clock at publishing, not from the loaded note, which was dated
  // day(10).
  EXPECT_EQ(written->date(), day(50));
  EXPECT_TRUE(runTask(store->find("2.1.0")));
}

TEST_F(ChangelogPagesTest, AFailedPublishKeepsWhatWasTyped) {
  ChangelogEditState page;
  page.setStore(store);
  page.setArgs(argsFor("2.0.0"));
  runTask(page.initTask());
  page.setBodyText("Typed, not stored");
  store->failPublish = true;
  EXPECT_FALSE(runTask(page.publishTask()));
  EXPECT_EQ(page.error(), "Failed to publish changelog.");
  EXPECT_FALSE(page.loading());
  // After a failed publish, retry only clears the message. It neither loads, which would replace
  // the typed body with "Old", nor publishes again, which would fail anew since failPublish is
  // still set.
  page.retry();
  EXPECT_EQ(page.error(), "");
  EXPECT_FALSE(page.loading());
  EXPECT_EQ(page.bodyText(), "Typed, not stored");
  EXPECT_EQ(runTask(store->find("2.0.0"))->body(), "Old");
}

TEST_F(ChangelogPagesTest, AFailedLoadSaysSoAndItsRetryLoadsAgain) {
  ChangelogEditState page;
  page.setStore(store);
  page.setArgs(argsFor("2.2.0"));
  store->failReads = true;
  runTask(page.initTask());
  EXPECT_EQ(page.error(), "Failed to load changelog.");
  // A version in the args is not enough to be editing; the note must also have loaded.
  EXPECT_FALSE(page.editing());
  store->failReads = false;
  page.retry();
  // This relies on retry() setting loading before it returns. Otherwise the wait would end at once
  // and the next line would still see the old error.
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  EXPECT_EQ(page.error(), "");
  EXPECT_EQ(page.bodyText(), "New");

  ChangelogEditState missing;
  missing.setStore(store);
  missing.setArgs(argsFor("8.0.0"));
  runTask(missing.initTask());
  // A version that does not exist gives the same message as a failed read, unlike the detail page,
  // which has its own text for a missing note.
  EXPECT_EQ(missing.error(), "Failed to load changelog.");
}

}  // namespace
}  // namespace meridale
