/*
 * Loads the real QML changelog pages into an offscreen window and drives them with mouse clicks,
 * key presses and simulated taps. The fixture hands the views a store in memory through the shared
 * view scope and replaces the link opener with one that records addresses. Tests find items by
 * name, wait for the state they need, act, then check the items, the page state, the store or the
 * recorded links. Scope, effects and opener are shared by the whole process, so each test sets
 * them up and puts them back.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <shell/page_args.h>
#include <test_support/event_loop.h>
#include <ui/tazel_well_surface.h>

#include <memory>
#include <vector>

#include "changelog/changelog_pages.h"
#include "changelog/changelog_store.h"
#include "changelog/markdown_links.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"

namespace meridale {
namespace {

using testing::drainEvents;
using testing::findItem;
using testing::saveScreenshot;
using testing::waitUntil;

// The changelog pages over a store in memory, offscreen. Each test leaves a picture of what it
// shows when MERIDALE_SCREENSHOT_DIR is set.
class ChangelogViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testViewScope().provide(ChangelogViewServices{store});
    ChangelogPageEffects::setCurrent({.screenView = [](std::string, std::string) {}});
    setMarkdownLinkOpener([this](const QUrl& url) {
      opened.push_back(url.toString());
      return true;
    });
  }
  // The views go first, while the opener and services they were built with are still in place. The
  // opener captures this fixture, so it must be cleared before `opened` is destroyed.
  void TearDown() override {
    ui.clear();
    setMarkdownLinkOpener({});
    ChangelogPageEffects::setCurrent({});
    testing::restoreInertViewServices();
  }

  // Draining runs what loading has queued; whatever takes longer still needs waitUntil in the
  // test.
  QQuickItem* load(const QString& type, const QVariantMap& properties = {}) {
    QQuickItem* item = ui.loadType(type, properties);
    drainEvents();
    return item;
  }
  QQuickItem* find(const char* name) const {
    return findItem(ui.window.contentItem(), QString::fromLatin1(name));
  }
  static QVariant argsFor(std::optional<std::string> version) {
    ChangelogPageArgs args;
    args.version = std::move(version);
    return QVariant::fromValue(args);
  }

  // One note with three kinds of link, of which only the https one may open. Its time is midnight
  // UTC on December 5, 2026, the date the list test reads. The store is declared before the window
  // and so outlives it.
  std::shared_ptr<MemoryChangelogStore> store =
      std::make_shared<MemoryChangelogStore>(std::vector<Changelog>{
          Changelog("2.2.0",
                    "## Faster\n\nOpen [the notes](https://meridale.app/notes), not "
                    "[a script](javascript:alert(1)) nor [a file](file:///etc/passwd).",
                    TimePoint(std::chrono::milliseconds(1796428800000)))});
  testing::QmlWindow ui{QSize(420, 700)};
  std::vector<QString> opened;
};

TEST_F(ChangelogViewsTest, OnlyTheHttpsLinkOfANoteOpens) {
  load("ChangelogDetailView", {{"args", argsFor("2.2.0")}});
  QQuickItem* body = nullptr;
  // The item is looked up anew on each try, as it may not exist yet, and the && chain keeps a null
  // body or styler from being used. A revision above 0 is required as well as visibility, so the
  // clicks do not start on a body that is not ready.
  ASSERT_TRUE(waitUntil([&] {
    body = find("changelogBody");
    return body && body->isVisible() && body->property("styler").value<QObject*>() &&
           body->property("styler").value<QObject*>()->property("revision").toInt() > 0;
  }));
  QTest::qWait(400);  // the entrance has ended
  saveScreenshot(ui.window, "changelog_detail.png");
  auto* document = body->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  ASSERT_TRUE(document);
  // Each link clicked in its middle, as a user would.
  for (const char* words : {"the notes", "a script", "a file"}) {
    // The document holds the rendered text, so the search is for a link's words, not its Markdown
    // source. The found cursor selects those words.
    const QTextCursor found = document->find(QString::fromLatin1(words));
    ASSERT_FALSE(found.isNull()) << words;
    QRectF rect;
    // Two characters past the start lies inside even the shortest link: in "a file" it is just
    // before the "f". The rectangle is in the body's own coordinates and has to be mapped to the
    // scene before the click.
    QMetaObject::invokeMethod(body, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                              Q_ARG(int, found.selectionStart() + 2));
    const QPointF point = body->mapToScene(rect.center());
    QTest::mouseClick(&ui.window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
    drainEvents();
  }
  // The one expected entry also proves that the clicks hit their targets: had they all missed, the
  // list would be empty, not merely free of the other two links.
  EXPECT_EQ(opened, std::vector<QString>{"https://meridale.app/notes"});
}

TEST_F(ChangelogViewsTest, AVersionOfSpacesIsAskedForAgain) {
  QQuickItem* page = load("ChangelogEditPage", {{"args", argsFor(std::nullopt)}});
  ASSERT_TRUE(waitUntil([&] { return find("versionField") != nullptr; }));
  QQuickItem* input = findItem(find("versionField"), "input");
  ASSERT_TRUE(input);
  // Key events go to the item with active focus, so without this the spaces would not reach the
  // field.
  input->forceActiveFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(&ui.window, Qt::Key_Space);
  drainEvents();
  auto* state = page->property("pageState").value<ChangelogEditState*>();
  ASSERT_TRUE(state);
  // The state keeps the spaces as typed; trimming happens only when publishing.
  EXPECT_EQ(state->versionText(), "   ");
  // qobject_cast gives null both for a missing item and for one of another type, so the assertion
  // below covers both.
  auto* publish = qobject_cast<TazelWellSurface*>(find("publishButton"));
  ASSERT_TRUE(publish);
  publish->simulateTap();
  ASSERT_TRUE(waitUntil([&] { return state->versionError() != ""; }));
  QQuickItem* message = findItem(find("versionField"), "errorMessage");
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->property("text").toString(), "Please enter a version");
  saveScreenshot(ui.window, "changelog_editor_error.png");

  // "1.2/3" is refused the same way; a semantic version is published under its trimmed text.
  state->setVersionText("1.2/3");
  publish->simulateTap();
  drainEvents();
  // Covers both refused taps, the spaces and "1.2/3", since the count starts at zero and is not
  // reset.
  EXPECT_EQ(store->publishCount, 0);
  state->setVersionText(" 2.3.0 ");
  publish->simulateTap();
  ASSERT_TRUE(waitUntil([&] { return store->publishCount == 1; }));
  EXPECT_EQ(store->stored().back().version(), "2.3.0");
}

TEST_F(ChangelogViewsTest, TheListShowsItsRows) {
  load("ChangelogsPage");
  // Waits for the text and not just the item, since a row can exist before its title is filled in.
  // With a single seeded note, the name can only match that note's row.
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* row = find("rowTitle");
    return row && row->property("text").toString() == "v2.2.0";
  }));
  EXPECT_EQ(find("rowDate")->property("text").toString(), "Dec 5, 2026");
  // The checks are already done; this pause only lets the page settle for the picture.
  QTest::qWait(400);
  saveScreenshot(ui.window, "changelog_list.png");
}

}  // namespace
}  // namespace meridale
