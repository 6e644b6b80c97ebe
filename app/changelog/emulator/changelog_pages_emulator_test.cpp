/*
 * Runs the Firestore changelog store, the list page and the security rules against the emulator.
 * Editor, reader and signed-out clients act as the program's users would, while the owner client
 * clears the collection, plants documents and reads them back raw. Each test begins with an empty
 * collection, so its counts and orderings depend on its own notes alone; nothing else may write to
 * that collection meanwhile. Results that reach the page through its listener are awaited with
 * waitUntil.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>

#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <chrono>

#include "changelog/changelog_pages.h"
#include "changelog/changelog_store.h"
#include "firestore_cloud.h"

namespace meridale {
namespace {

using testing::failureCode;
using testing::FirestoreCloud;
using testing::runTask;
using testing::uniqueUid;
using testing::waitUntil;

TimePoint at(long long ms) {
  return TimePoint{std::chrono::milliseconds(ms)};
}

// An emulator ID token for `uid`, with the claim that lets a maintainer publish notes.
std::string editorToken(const std::string& uid) {
  // A token is three parts joined by dots: header, claims, signature. For "h.c.s" the dots are at
  // 1 and 3, so substr(2, 1) cuts out "c", the claims to decode.
  const std::string plain = testing::emulatorIdToken(uid);
  const auto first = plain.find('.');
  const auto second = plain.find('.', first + 1);
  const QByteArray claims =
      QByteArray::fromBase64(QByteArray::fromStdString(plain.substr(first + 1, second - first - 1)),
                             QByteArray::Base64UrlEncoding);
  Json json = Json::parse(claims.toStdString());
  json["changelog_editor"] = true;
  // The header is kept along with its dot, and the changed claims are encoded again without "="
  // padding, as the token format demands. The text ends in a dot with an empty signature, since
  // the emulator takes unsigned tokens.
  return plain.substr(0, first + 1) +
         QByteArray::fromStdString(json.dump())
             .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
             .toStdString() +
         ".";
}

std::unique_ptr<FirebaseFirestore> editorClient() {
  auto client = FirestoreCloud::instance().clientAs(uniqueUid("editor"));
  const std::string token = editorToken(uniqueUid("editor"));
  // The source ignores its argument and hands out the same prepared token at each call, so the
  // claim stays with the client for its whole life.
  client->setTokenSource(
      [token](bool) -> QCoro::Task<std::optional<std::string>> { co_return token; });
  return client;
}

// One program, one emulator: the test owns the collection.
class ChangelogEmulatorTest : public ::testing::Test {
 protected:
  // Clearing before a test rather than after it also removes what an aborted run left behind. The
  // owner does it because the rules refuse a delete even to an editor.
  void SetUp() override {
    auto owner = FirestoreCloud::instance().ownerClient();
    const QuerySnapshot existing = runTask(owner->collection("changelogs").get());
    auto batch = owner->batch();
    for (const DocumentSnapshot& doc : existing.docs) batch.remove(owner->doc(doc.path));
    runTask(batch.commit());
  }
};

TEST_F(ChangelogEmulatorTest, TheListShowsTheCloudsNotesNewestFirst) {
  auto editor = editorClient();
  FirestoreChangelogStore publisher(editor.get());
  // The notes are published in an order that is neither ascending nor descending by date, so the
  // expected list can't come from insertion order.
  for (const auto& [version, date] :
       {std::pair{"2.0.0", 1000LL}, std::pair{"2.2.0", 3000LL}, std::pair{"2.1.0", 2000LL}}) {
    runTask(publisher.publish(Changelog(version, "Notes of " + std::string(version), at(date))));
  }

  auto reader = FirestoreCloud::instance().clientAs(uniqueUid("reader"));
  // A silent screen view keeps the test from posting a usage statistic.
  ChangelogPageEffects::setCurrent({.screenView = [](std::string, std::string) {}});
  ChangelogsPageState page;
  // The store has to be set before start(), which opens the stream; without one the page would
  // look for a store in its view scope.
  page.setStore(std::make_shared<FirestoreChangelogStore>(reader.get()));
  page.start();
  ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 3; }));
  QStringList versions;
  for (const QVariant& row : page.rows()) versions << row.toMap()["version"].toString();
  EXPECT_EQ(versions, (QStringList{"2.2.0", "2.1.0", "2.0.0"}));

  // A newer note published meanwhile comes first.
  runTask(publisher.publish(Changelog("2.3.0", "Latest", at(4000))));
  ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 4; }));
  EXPECT_EQ(page.rows()[0].toMap()["version"], "2.3.0");
  page.stop();
  // The effects are shared by the whole process. An empty value brings the default back, because
  // the setter fills in a missing screenView.
  ChangelogPageEffects::setCurrent({});
}

TEST_F(ChangelogEmulatorTest, PublishingReplacesTheWholeDocument) {
  auto owner = FirestoreCloud::instance().ownerClient();
  // The owner plants the extra field, which the rules would refuse from an editor.
  runTask(owner->doc("changelogs/2.4.0")
              .set({{"version", "2.4.0"}, {"body", "Old"}, {"date", 10}, {"stray", true}}));
  auto editor = editorClient();
  FirestoreChangelogStore store(editor.get());
  runTask(store.publish(Changelog("2.4.0", "New", at(20))));
  // Read raw, so that leftover fields would show: a merging write would leave "stray" behind and
  // make the count four.
  const DocumentSnapshot stored = runTask(owner->doc("changelogs/2.4.0").get());
  // No field of the old document is left.
  EXPECT_EQ(stored.data.size(), 3u);
  EXPECT_EQ(stored.data.value("body", ""), "New");
  EXPECT_EQ(stored.data.value("date", 0), 20);
  EXPECT_EQ(stored.data.value("version", ""), "2.4.0");
  const std::optional<Changelog> found = runTask(store.find("2.4.0"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->body(), "New");
  EXPECT_FALSE(runTask(store.find("9.9.9")).has_value());
}

// Everybody signed in reads the notes; only a maintainer writes them, and only well-formed ones
// under their own version.
TEST_F(ChangelogEmulatorTest, TheRulesLetOnlyMaintainersPublishWellFormedNotes) {
  auto editor = editorClient();
  auto user = FirestoreCloud::instance().clientAs(uniqueUid("user"));
  auto nobody = FirestoreCloud::instance().clientAs("");
  const Json note = {{"date", 1}, {"version", "5.0.0"}, {"body", "Fine"}};
  // User and editor send the same note, so the different answers come from who is writing and not
  // from the content.
  EXPECT_EQ(failureCode(user->doc("changelogs/5.0.0").set(note)), "permission-denied");
  EXPECT_EQ(failureCode(editor->doc("changelogs/5.0.0").set(note)), "ok");
  EXPECT_EQ(failureCode(user->doc("changelogs/5.0.0").get()), "ok");
  EXPECT_EQ(failureCode(nobody->doc("changelogs/5.0.0").get()), "permission-denied");
  EXPECT_EQ(failureCode(user->collection("changelogs").get()), "ok");
  struct Case {
    const char* name;
    const char* id;
    Json data;
  };
  // Each case breaks one rule. Apart from the first, id and version agree, so a refusal can't be
  // put down to a mismatch between them. They are written through the raw client because a
  // Changelog could not carry a numeric body or an extra field.
  const Case refused[] = {
      {"id is not the version", "5.0.1", note},
      {"not a semantic version", "5.0", {{"date", 1}, {"version", "5.0"}, {"body", ""}}},
      {"body not text", "5.0.2", {{"date", 1}, {"version", "5.0.2"}, {"body", 3}}},
      {"date not a number", "5.0.3", {{"date", "x"}, {"version", "5.0.3"}, {"body", ""}}},
      {"another field", "5.0.4", {{"date", 1}, {"version", "5.0.4"}, {"body", ""}, {"x", 1}}},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(failureCode(editor->doc(std::string("changelogs/") + c.id).set(c.data)),
              "permission-denied")
        << c.name;
  }
  // Even the editor who wrote a note can't delete it.
  EXPECT_EQ(failureCode(editor->doc("changelogs/5.0.0").remove()), "permission-denied");
}

}  // namespace
}  // namespace meridale
