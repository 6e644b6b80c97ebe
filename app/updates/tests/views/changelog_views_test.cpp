/*
 * Drives the real changelog presenter and its QML views in a window, with the update service on
 * top and a fake changelog source below. The source's note or failure passes through the service
 * to the presenter, which opens a sheet in the host or an error dialog. Sheet animations move when
 * a test advances the frames by hand, while the dialog is awaited through the event loop.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <frames/frame_scheduler.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <chrono>
#include <memory>

#include "qml_testing/qml_window.h"
#include "sheets/bottom_sheet_host.h"
#include "ui/tazel_well_surface.h"
#include "updates/quick_changelog_presenter.h"
#include "updates/update_service.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

class OneChangelog final : public ChangelogSource {
 public:
  std::optional<Changelog> note;
  bool fail = false;
  QCoro::Task<std::optional<Changelog>> latest() override {
    if (fail) throw std::runtime_error("offline");
    co_return note;
  }
};

// A root view with the sheet host over its pages, in a window.
class ChangelogViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = testing::LogRecorder::install();
    root = ui.create(R"(Rectangle {
  width: 400; height: 640
  color: Theme.colors.surfaceContainerLow
  property alias host: host
  BottomSheetHost { id: host; anchors.fill: parent; toolbarHeight: 32 }
})");
    ASSERT_TRUE(root);
    host = root->property("host").value<BottomSheetHost*>();
    // Set before a sheet can open, so that its animation follows the test's frames and not real
    // time.
    host->setScheduler(&frames);
    ASSERT_TRUE(ui.show(root));
    // Until the presenter has a root it has nowhere to show anything.
    presenter->setRoot(root);
  }
  void TearDown() override {
    // Clears the views while the scheduler the host points to still exists: as a member declared
    // later, `frames` is destroyed before `ui`.
    ui.clear();
    TazelLogger::resetForTesting();
  }

  QQuickItem* find(const char* name) const {
    return testing::findItem(ui.window.contentItem(), QString::fromLatin1(name));
  }
  // A missing item reads as empty text, so a comparison fails with a message instead of crashing.
  QString textOf(const char* name) const {
    QQuickItem* item = find(name);
    return item ? item->property("text").toString() : QString();
  }

  testing::QmlWindow ui{QSize(400, 640)};
  QQuickItem* root = nullptr;
  BottomSheetHost* host = nullptr;
  FrameScheduler frames{FrameScheduler::Manual{}};
  std::shared_ptr<OneChangelog> changelogs = std::make_shared<OneChangelog>();
  std::shared_ptr<QuickChangelogPresenter> presenter = std::make_shared<QuickChangelogPresenter>();
  // These tests neither initialize the updater nor check for updates, so the service needs no
  // facility or feed.
  UpdateService service{{.facility = nullptr,
                         .minAppVersion = [] { return std::nullopt; },
                         .installedVersion = [] { return std::string("2.1.0+73"); },
                         .changelogs = changelogs,
                         .presenter = presenter,
                         .quitForUpdate = [] {}}};
  std::shared_ptr<testing::LogRecorder> log;
};

TEST_F(ChangelogViewsTest, TheLatestChangelogRisesInASheet) {
  // The time is 20792 whole days after the epoch, so it is midnight UTC on the day the release
  // line must name.
  changelogs->note.emplace("2.2.0", "## Faster\n\n- Cards open **twice** as fast.",
                           TimePoint(std::chrono::milliseconds(1796428800000)));  // 2026-12-05
  // Gives true before any frame has advanced: the service does not wait for the sheet to be
  // closed.
  EXPECT_TRUE(testing::runTask(service.fetchAndShowLatestChangelog()));
  frames.advanceFrames(2s);

  ASSERT_EQ(host->count(), 1);
  EXPECT_EQ(textOf("whatsNewTitle"), "What's New");
  EXPECT_EQ(textOf("whatsNewVersion"), "v2.2.0");
  EXPECT_EQ(textOf("whatsNewReleaseNotes"), "RELEASE NOTES");
  QQuickItem* body = find("whatsNewBody");
  ASSERT_TRUE(body);
  // The property keeps the Markdown source, so the asterisks are still there.
  EXPECT_TRUE(body->property("markdown").toString().contains("**twice**"));
  QQuickItem* sheet = find("whatsNewSheet");
  ASSERT_TRUE(sheet);
  EXPECT_GT(sheet->height(), 100);
  EXPECT_EQ(textOf("whatsNewReleased"), "Released on December 5, 2026.");
  testing::saveScreenshot(ui.window, "whats_new.png");
}

TEST_F(ChangelogViewsTest, NoChangelogShowsNothing) {
  EXPECT_TRUE(testing::runTask(service.fetchAndShowLatestChangelog()));
  // Gives a sheet opened by mistake the time to appear.
  frames.advanceFrames(1s);
  EXPECT_EQ(host->count(), 0);
}

TEST_F(ChangelogViewsTest, AFailedReadShowsTheErrorDialogUntilItIsClosed) {
  changelogs->fail = true;
  bool done = false;
  // Starts as true, so the false expected at the end must come from the coroutine.
  bool result = true;
  // Parameters, not captures: they live in the coroutine's frame.
  auto waiting = [](UpdateService* service, bool* result, bool* done) -> QCoro::Task<void> {
    *result = co_await service->fetchAndShowLatestChangelog();
    *done = true;
  }(&service, &result, &done);
  // The dialog appears while the event loop runs, so the test polls for its button.
  ASSERT_TRUE(testing::waitUntil([&] { return find("changelogErrorClose") != nullptr; }));
  EXPECT_FALSE(done);  // waits for the dialog
  if (qEnvironmentVariableIsSet("MERIDALE_SCREENSHOT_DIR")) {
    QTest::qWait(300);
    testing::saveScreenshot(ui.window, "changelog_error.png");
  }
  auto* close = qobject_cast<TazelWellSurface*>(find("changelogErrorClose"));
  ASSERT_TRUE(close);
  close->simulateTap();
  // The tap lets the awaiting fetch continue, which may take further turns of the event loop.
  ASSERT_TRUE(testing::waitUntil([&] { return done; }));
  EXPECT_FALSE(result);
}

}  // namespace
}  // namespace meridale
