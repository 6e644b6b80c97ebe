/*
 * Drives the avatar from tap to stored photo URL over real HTTP on the loopback interface and
 * checks when it counts as busy. A tap asks the fake picker for a file, the upload sheet sends it
 * through FirebaseStorage to FakeStorage, and the resulting URL ends up in the avatar's state and
 * the store. FakeStorage keeps the upload's answer back, which gives a test a stable moment to
 * look at the busy state. Picker, preloader, store and view services are set process-wide in SetUp
 * and have to be undone in TearDown.
 */
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <entity/image_picker.h>
#include <firebase/firebase_storage.h>
#include <services/app_manager_object.h>
#include <upload/cloud_storage_service.h>
#include <upload/loading_task_sheet_state.h>

#include "account_context.h"
#include "account_views_state.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/sheet_host_scene.h"
#include "qml_testing/test_view_scope.h"
#include "store_fixture.h"

namespace meridale::testing {
namespace {

using namespace std::chrono_literals;

// A loopback file storage: opens an upload session, holds the answer to the last piece until
// `release`, and gives the object's metadata with a download token. With `refuse` it turns the
// upload away as the rules would.
class FakeStorage {
 public:
  FakeStorage() {
    // No routes are registered, so every request lands in this handler and is told apart by its
    // upload command header and its query.
    server_.setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
          // Requests outside an upload have no such header; the value is then empty and the query
          // decides.
          const QByteArray command = request.value("X-Goog-Upload-Command");
          if (command == "start") {
            if (refuse) {
              responder.write(QHttpServerResponder::StatusCode::Forbidden);
              return;
            }
            const QByteArray session = origin().toUtf8() + "/upload/session";
            responder.write({{"x-goog-upload-url", session}});
          } else if (command.startsWith("upload")) {
            // Moving the responder out keeps the request open after the handler returns. The
            // client goes on waiting until release() answers.
            held_ = std::make_unique<QHttpServerResponder>(std::move(responder));
          } else if (request.query().hasQueryItem(QStringLiteral("alt"))) {
            // A request for the object's contents gets 404, since only metadata is served here.
            responder.write(QHttpServerResponder::StatusCode::NotFound);
          } else {
            responder.write(metadata(), "application/json");
          }
        });
    // Port 0 lets the system pick a free port. The handler calls origin() only when a request
    // arrives, by which time port_ is set.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  bool holding() const { return held_ != nullptr; }
  // Call only while holding() is true, as the held responder is used unchecked. Moving it out
  // first makes holding() false again, so a later upload can be waited for in the same way.
  void release() {
    auto answer = std::move(held_);
    answer->write(metadata(), "application/json");
  }

  // Read at the start of each upload session, so a test can change it between two uploads.
  bool refuse = false;

 private:
  // The token "t1" is what the finished photo URL is expected to end with.
  static QByteArray metadata() {
    return R"({"name":"profilePictures/u1/u1.png","bucket":"b","contentType":"image/png",)"
           R"("size":"10","downloadTokens":"t1"})";
  }
  QHttpServer server_;
  std::unique_ptr<QHttpServerResponder> held_;
  quint16 port_ = 0;
};

// Hands out a fixed path in place of a file dialog and counts how often it was asked, which shows
// whether a tap got as far as picking.
class PickedFile final : public ImagePicker {
 public:
  QString path;
  int picks = 0;
  QCoro::Task<std::optional<QString>> pickImageFile() override {
    ++picks;
    co_return QString(path);  // a copy: co_return would move from the member
  }
};

// The account page's avatar over a signed-in store, its uploads going to the loopback storage
// through the upload sheet.
class AvatarBusyTest : public StoreTest {
 protected:
  // The order matters: the store is signed in and initialised, and the storage, picker and
  // preloader are in place, before the avatar is created and can use them.
  void SetUp() override {
    StoreTest::SetUp();
    auth->user = SessionUser{"u1", false};
    seedServer("u1", makeAccount("u1", {}), makeEntity("u1", "Me", {"u1"}), {});
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
    AppManagerObject::instance()->setStore(store);

    FirebaseOptions options;
    options.storageBucket = "b";
    // Sends the storage client to the loopback server, which has been listening since the fixture
    // was constructed.
    options.storageEmulatorHost = files.host();
    storage = std::make_unique<FirebaseStorage>(options, nullptr);
    testing::testViewScope().provide(
        UploadViewServices{.storage = [this] { return storage.get(); }});
    // Completes at once, so the flow does not wait for an image that the fake storage would answer
    // with 404.
    CloudStorageService::setImagePreloader(
        [](QQuickItem*, QUrl) -> QCoro::Task<void> { co_return; });
    QImage face(64, 64, QImage::Format_RGB32);
    face.fill(QColor(200, 120, 40));
    ASSERT_TRUE(face.save(folder.filePath(QStringLiteral("face.png"))));
    picker->path = folder.filePath(QStringLiteral("face.png"));
    ImagePicker::setInstance(picker);

    // A fatal assertion inside show() would only return from show(); this wrapper makes it end
    // SetUp as well.
    ASSERT_NO_FATAL_FAILURE(scene.show());
    QQmlComponent component(&scene.engine);
    component.setData("import QtQuick\nimport Meridale\nTazelUserAvatar {}",
                      QUrl(QStringLiteral("avatar.qml")));
    avatar = qobject_cast<QQuickItem*>(testing::createUnder(component, scene.page));
    ASSERT_NE(avatar, nullptr) << component.errorString().toStdString();
    avatar->setParentItem(scene.page);
    state = avatar->property("state").value<TazelUserAvatarState*>();
    ASSERT_NE(state, nullptr);
  }
  // The avatar goes first, while its scene still exists, and the shared hooks are reset before the
  // fixture members they refer to are destroyed.
  void TearDown() override {
    delete avatar;
    scene.tearDown();
    ImagePicker::setInstance(nullptr);
    CloudStorageService::setImagePreloader({});
    testing::restoreInertViewServices();
    AppManagerObject::instance()->setStore(nullptr);
    StoreTest::TearDown();
  }

  // Runs the sheet's motion on the test's frames until `done`.
  bool waitFor(const std::function<bool()>& done) {
    // Each poll moves the animations on by 50 ms, so one second of motion takes 20 polls. Between
    // polls the event loop runs, which lets the HTTP traffic proceed. False means ten seconds
    // passed without success.
    return QTest::qWaitFor(
        [&] {
          scene.frames.advanceFrames(50ms);
          return done();
        },
        10000);
  }
  // An overlay that does not exist counts as not shown.
  bool overlayShown() {
    auto* overlay = avatar->findChild<QQuickItem*>(QStringLiteral("busyOverlay"));
    return overlay != nullptr && overlay->isVisible();
  }
  void tap() { QMetaObject::invokeMethod(avatar, "decide"); }

  FakeStorage files;
  std::unique_ptr<FirebaseStorage> storage;
  QTemporaryDir folder;
  std::shared_ptr<PickedFile> picker = std::make_shared<PickedFile>();
  SheetHostScene scene;
  QQuickItem* avatar = nullptr;
  TazelUserAvatarState* state = nullptr;
};

TEST_F(AvatarBusyTest, BusyWhileThePictureUploadsAndTurnsAwayAnotherUntilItShows) {
  EXPECT_FALSE(state->busy());
  EXPECT_FALSE(overlayShown());
  tap();
  ASSERT_TRUE(waitFor([&] { return files.holding(); }));
  EXPECT_TRUE(state->busy());
  EXPECT_TRUE(overlayShown());
  // A second picture while the first uploads is not even picked.
  tap();
  // The same attempt past the tap handler, straight on the state, so the guard must hold there
  // too.
  state->pickImage(avatar);
  QCoreApplication::processEvents();
  EXPECT_EQ(picker->picks, 1);

  files.release();
  ASSERT_TRUE(waitFor([&] { return !state->busy(); }));
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(state->photoUrl().startsWith(files.origin())) << state->photoUrl().toStdString();
  EXPECT_TRUE(state->photoUrl().endsWith(QStringLiteral("token=t1")));
  // Waited for separately, because the store's entity may receive the URL after the busy state has
  // ended.
  EXPECT_TRUE(waitFor([&] { return store->user() && store->user()->photoUrl(); }));
}

TEST_F(AvatarBusyTest, ARefusedUploadStaysBusyUntilItsSheetClosesThenReportsAndTakesAnother) {
  files.refuse = true;
  QSignalSpy failed(state, &TazelUserAvatarState::failed);
  tap();
  LoadingTaskSheetState* sheet = nullptr;
  ASSERT_TRUE(waitFor([&] {
    // Looked up again on each poll, because the sheet exists only once the tap has opened it.
    sheet = scene.root->findChild<LoadingTaskSheetState*>();
    return sheet != nullptr && sheet->phase() == LoadingTaskSheetState::Phase::Failed;
  }));
  // The upload has already failed here, yet neither the end of the busy state nor the failed
  // signal may come before the sheet is closed.
  EXPECT_TRUE(state->busy());
  EXPECT_TRUE(failed.isEmpty());

  sheet->cancel();
  ASSERT_TRUE(waitFor([&] { return !state->busy(); }));
  EXPECT_FALSE(overlayShown());
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.first().first().toString(),
            AccountContext::instance()->texts().value("entityUiUploadImageError").toString());
  EXPECT_TRUE(state->photoUrl().isEmpty());

  // The failure left nothing behind: the next tap picks and uploads again.
  files.refuse = false;
  tap();
  ASSERT_TRUE(waitFor([&] { return files.holding(); }));
  // Two picks in total: the refused attempt counted as one.
  EXPECT_EQ(picker->picks, 2);
  EXPECT_TRUE(state->busy());
  files.release();
  EXPECT_TRUE(waitFor([&] { return !state->busy(); }));
}

}  // namespace
}  // namespace meridale::testing
