/*
 * Drives the upload sheet with a fake upload and checks its texts, icons and buttons, and the
 * value its caller receives. The fixture starts a coroutine that awaits
 * CloudStorageService::uploadDialog and stores the answer in a shared Outcome, so the tests
 * themselves stay synchronous. A test sends snapshots, opens the gate when the follow-up may go
 * on, and calls settle before it reads the outcome. The last test skips the fixture's show and
 * calls the dialog from an item that has no sheet host.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QCoroSignal>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <optional>

#include <l10n/localization_scope.h>
#include <l10n/localizations_delegate.h>
#include <tazel_logger_testing/log_recorder.h>

#include "qml_testing/sheet_host_scene.h"
#include "upload/cloud_storage_service.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// An upload whose events the test sends.
class FakeUpload final : public UploadProgress {
 public:
  // Tells a cancel that reached the upload (1) from a sheet that closed by itself (0). Cancelling
  // here sends no canceled snapshot; a test that wants one sends it.
  int cancels = 0;
  bool cancel() override {
    ++cancels;
    return true;
  }
  void send(TaskState state, std::int64_t sent = 0, std::int64_t total = 0) {
    emit snapshotEvent(TaskSnapshot{.state = state, .bytesTransferred = sent, .totalBytes = total});
  }
};

// Holds a follow-up until the test opens it.
class Gate : public QObject {
  Q_OBJECT
 public:
  // The waiting follow-up resumes from the event loop.
  void open() {
    emit opened();
    QCoreApplication::processEvents();
  }
 signals:
  void opened();
};

QByteArray pngBytes() {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return bytes;
}

class LoadingTaskSheetTest : public ::testing::Test {
 public:
  // A cancelled sheet also answers nullopt, so done is needed to tell that answer from a wait that
  // is still going on.
  struct Outcome {
    std::optional<QString> result;
    bool done = false;
  };

  void SetUp() override {
    scope.setLocale(AppLocale("en"));
    // The catalogue is found up the views' object parents.
    ASSERT_NO_FATAL_FAILURE(scene.show(&scope));
  }
  // Runs before the members are destroyed, so the scene comes down while the scope, gate and
  // upload still exist.
  void TearDown() override { scene.tearDown(); }

  // Shows the sheet; the follow-up answers `url` once the gate opens, or throws when asked.
  void show(bool failFollowUp = false) {
    // The lambda is not a coroutine itself. It hands its captures to followUp as arguments, which
    // live in that coroutine's frame, so nothing is read from the lambda after the follow-up
    // suspends.
    std::function<QCoro::Task<QString>(ResultCompleter&)> onComplete =
        [this, failFollowUp](ResultCompleter& completer) {
          return followUp(&gate, &completer, failFollowUp);
        };
    // The outcome outlives the test: a sheet torn down with the test still ends the wait.
    auto wrapper =
        [](std::shared_ptr<Outcome> outcome, QQuickItem* context,
           std::shared_ptr<FakeUpload> upload,
           std::function<QCoro::Task<QString>(ResultCompleter&)> onComplete) -> QCoro::Task<void> {
      // What is used after the suspension comes in as by-value parameters. The lambda object is
      // local to show and gone when the wait resumes, so captures would dangle.
      QCoro::Task<std::optional<QString>> showing = CloudStorageService::uploadDialog<QString>(
          context, upload, pngBytes(), std::move(onComplete));
      outcome->result = co_await std::move(showing);
      outcome->done = true;
    };
    // A QCoro task starts at once, so the sheet is asked for before this call returns. Dropping
    // the returned task does not cancel the coroutine.
    wrapper(outcome, scene.page, upload, std::move(onComplete));
    scene.frames.advanceFrames(2s);
  }
  static QCoro::Task<QString> followUp(Gate* gate, ResultCompleter* completer, bool fail) {
    // The signal is not remembered: a gate opened before the follow-up waits here would leave it
    // waiting. Tests therefore send success first and open the gate afterwards.
    co_await qCoro(gate, &Gate::opened);
    // Throws before the completer is touched, so a failed follow-up gives the sheet no result.
    if (fail) throw std::runtime_error("download URL refused");
    const QString url = QStringLiteral("https://files.example/picture.png");
    completer->complete(url);
    co_return url;
  }

  BottomSheetRoute* route() const {
    return scene.host->routes().isEmpty() ? nullptr : scene.host->routes().back();
  }
  // Dereferences route(), so it needs an open sheet.
  LoadingTaskSheetState* state() const { return route()->findChild<LoadingTaskSheetState*>(); }
  // Searches by objectName and finds hidden items too, which lets shown answer false for them. The
  // name must exist, since text and shown dereference the result.
  QQuickItem* item(const char* name) const { return scene.root->findChild<QQuickItem*>(name); }
  QString text(const char* name) const { return item(name)->property("text").toString(); }
  bool shown(const char* name) const { return item(name)->isVisible(); }
  // Runs the closing motion to its end and lets the waiting caller resume.
  void settle() {
    scene.frames.advanceFrames(2s);
    // processEvents alone does not deliver deferred deletions here, so objects released with
    // deleteLater are flushed explicitly, for every receiver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // Declared before the scene so that it is destroyed after it; the scene is shown with a pointer
  // to this scope.
  LocalizationScope scope{appLocalizationsDelegates()};
  testing::SheetHostScene scene;
  std::shared_ptr<FakeUpload> upload = std::make_shared<FakeUpload>();
  Gate gate;
  std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

TEST_F(LoadingTaskSheetTest, TitleBodyAndButtonFollowTheLastEvent) {
  show();
  ASSERT_TRUE(route());
  EXPECT_FALSE(route()->barrierDismissible());
  EXPECT_FALSE(route()->draggable());

  struct Case {
    std::optional<TaskState> event;
    std::int64_t sent, total;
    const char* title;
    const char* message;
    const char* icon;  // "" while the ring shows
    bool spinner;
  };
  // The rows run in order on one sheet, so each also checks that the previous state's texts are
  // replaced. The row without an event must stay first, as it describes the sheet before any
  // snapshot. With a total of 0 there is no fraction to show, and the spinner is expected; 50 of
  // 200 hides it.
  const Case cases[] = {
      {std::nullopt, 0, 0, "Unknown state", "An unknown error occurred.", "error", false},
      {TaskState::running, 0, 0, "Uploading", "Please wait while your file uploads.", "", true},
      {TaskState::running, 50, 200, "Uploading", "Please wait while your file uploads.", "", false},
      {TaskState::paused, 50, 200, "Paused", "Upload is paused.", "pause", false},
      {TaskState::error, 50, 200, "Error", "An error occurred while uploading.", "error", false},
      {TaskState::canceled, 50, 200, "Canceled", "Upload canceled.", "cancel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.event) upload->send(*c.event, c.sent, c.total);
    EXPECT_EQ(text("title"), c.title);
    EXPECT_EQ(text("message"), c.message);
    // Icon and ring exclude each other. The std::string makes this a comparison of characters
    // rather than of pointers.
    EXPECT_EQ(shown("stateIcon"), std::string(c.icon) != "");
    if (std::string(c.icon) != "") {
      EXPECT_EQ(item("stateIcon")->property("name"), c.icon);
    }
    EXPECT_EQ(shown("progressRing"), std::string(c.icon) == "");
    EXPECT_EQ(shown("spinner"), c.spinner);
    // An upload that failed or was canceled is still left through Cancel; the close button is
    // expected after a failed follow-up.
    EXPECT_TRUE(shown("cancelButton"));
    EXPECT_FALSE(shown("closeButton"));
  }
  // Going back to running after canceled brings the ring back, at 50 / 200 = 0.25.
  upload->send(TaskState::running, 50, 200);
  EXPECT_DOUBLE_EQ(item("progressRing")->property("value").toDouble(), 0.25);
  EXPECT_EQ(item("stateIcon")->property("color").value<QColor>(),
            item("title")->property("color").value<QColor>());
}

TEST_F(LoadingTaskSheetTest, SuccessRunsTheFollowUpAndClosesWithItsResult) {
  show();
  upload->send(TaskState::running, 200, 200);
  // The follow-up now waits at the gate, which holds the sheet between success and closing so that
  // this stage can be checked.
  upload->send(TaskState::success, 200, 200);
  // Finishing: still "Uploading" with a full ring, and nothing to cancel any more.
  EXPECT_TRUE(state()->isFinishing());
  EXPECT_EQ(text("title"), "Uploading");
  EXPECT_DOUBLE_EQ(item("progressRing")->property("value").toDouble(), 1.0);
  EXPECT_FALSE(shown("cancelButton"));
  EXPECT_FALSE(route()->closing());

  gate.open();
  // Closing with the URL; while the sheet slides away it shows the upload complete.
  EXPECT_TRUE(route()->closing());
  EXPECT_EQ(text("title"), "Waiting");
  EXPECT_EQ(text("message"), "Upload complete!");
  EXPECT_EQ(item("stateIcon")->property("name"), "check_circle");
  EXPECT_EQ(item("stateIcon")->property("color").value<QColor>(), QColor("#4CAF50"));
  EXPECT_FALSE(shown("cancelButton"));
  settle();
  ASSERT_TRUE(outcome->done);
  EXPECT_EQ(outcome->result, QStringLiteral("https://files.example/picture.png"));
  EXPECT_EQ(scene.host->count(), 0);
  // Closing after a success must not cancel the upload.
  EXPECT_EQ(upload->cancels, 0);
}

TEST_F(LoadingTaskSheetTest, CancelBeforeTheFirstEventGivesNone) {
  show();
  QMetaObject::invokeMethod(item("cancelButton"), "simulateTap");
  EXPECT_EQ(upload->cancels, 1);
  // The completer is done as soon as the tap returns, before the closing motion has run.
  EXPECT_TRUE(state()->completer().isCompleted());
  settle();
  ASSERT_TRUE(outcome->done);
  EXPECT_EQ(outcome->result, std::nullopt);
  // Events after closing change nothing.
  upload->send(TaskState::canceled);
}

TEST_F(LoadingTaskSheetTest, AFailedUploadIsClosedWithCancel) {
  show();
  upload->send(TaskState::running, 10, 200);
  upload->send(TaskState::error, 10, 200);
  route()->dismiss();  // a tap on the barrier
  // The route is not barrier-dismissible, so even after an error the sheet stays until Cancel is
  // tapped.
  EXPECT_FALSE(route()->closing());
  QMetaObject::invokeMethod(item("cancelButton"), "simulateTap");
  settle();
  ASSERT_TRUE(outcome->done);
  EXPECT_EQ(outcome->result, std::nullopt);
}

TEST_F(LoadingTaskSheetTest, AFailedFollowUpShowsItsErrorAndCanBeClosed) {
  // Installed before the sheet is shown, so that the follow-up's error is recorded.
  const auto log = testing::LogRecorder::install();
  show(/*failFollowUp=*/true);
  upload->send(TaskState::success, 200, 200);
  gate.open();

  EXPECT_FALSE(route()->closing());
  EXPECT_EQ(text("title"), "Error");
  // The general error text, a line break, then the what() text of the exception thrown in
  // followUp.
  EXPECT_EQ(text("message"), "An error occurred while uploading.\ndownload URL refused");
  EXPECT_EQ(item("stateIcon")->property("name"), "error");
  EXPECT_EQ(item("stateIcon")->property("color").value<QColor>(), QColor("#F44336"));
  EXPECT_FALSE(shown("cancelButton"));
  ASSERT_TRUE(shown("closeButton"));
  EXPECT_EQ(text("closeButton"), "Close");
  EXPECT_EQ(log->messages(LogLevel::error),
            std::vector<std::string>{"Additional action failed during upload"});
  // The failure is shown in the sheet, and the caller keeps waiting until the user closes it.
  EXPECT_FALSE(outcome->done);

  QMetaObject::invokeMethod(item("closeButton"), "simulateTap");
  settle();
  ASSERT_TRUE(outcome->done);
  EXPECT_EQ(outcome->result, std::nullopt);
}

TEST_F(LoadingTaskSheetTest, WithoutASheetHostTheUploadStopsAndGivesNone) {
  QQuickItem orphan;  // in no window and under no host, in the scene's language
  orphan.setParent(&scope);
  // An item created in C++ has no QML context of its own, and so no engine; this lends it the
  // scene's.
  QQmlEngine::setContextForObject(&orphan, scene.engine.rootContext());
  auto wrapper = [](std::shared_ptr<Outcome> outcome, QQuickItem* context,
                    std::shared_ptr<FakeUpload> upload) -> QCoro::Task<void> {
    QCoro::Task<QVariant> showing =
        CloudStorageService::uploadDialog(context, upload, QByteArray(), {});
    const QVariant value = co_await std::move(showing);
    // In the untyped overload an invalid QVariant means no result, so done becomes true just for
    // that answer.
    outcome->done = !value.isValid();
  };
  wrapper(outcome, &orphan, upload);
  // No frames or events run after the call, so the dialog must have answered before wrapper
  // returned.
  EXPECT_TRUE(outcome->done);
  EXPECT_EQ(upload->cancels, 1);
}

}  // namespace
}  // namespace meridale

#include "loading_task_sheet_test.moc"
