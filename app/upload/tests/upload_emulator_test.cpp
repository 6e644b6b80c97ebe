/*
 * Sends pictures through the whole upload to local auth and storage emulators, then reads the
 * stored objects back. One global environment runs the emulators for the program, while each test
 * signs in anonymously and offers its own storage client to the views. The upload helper starts
 * the coroutine and advances frames until it ends, as the sheet needs frames and the transfer
 * needs the event loop. Refused input is run directly with runTask, so that its exception reaches
 * the test.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <optional>

#include <firebase/firebase_auth.h>
#include <firebase/firebase_storage.h>
#include <firebase/session_store.h>
#include <firebase_testing/emulators.h>
#include <test_support/run_task.h>

#include "qml_testing/sheet_host_scene.h"
#include "qml_testing/test_view_scope.h"
#include "upload/cloud_storage_service.h"
#include "upload/image_encoding.h"
#include "upload/picture_preparation.h"
#include "upload/storage_paths.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// The auth and storage emulators, once for this program.
class LocalStorageCloud : public ::testing::Environment {
 public:
  // An exception from a start becomes a fatal failure, and GoogleTest then runs none of the tests.
  void SetUp() override {
    try {
      auth.start();
      storage.start();
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }
  void TearDown() override {
    storage.stop();
    auth.stop();
  }
  testing::AuthEmulator auth;
  testing::StorageEmulator storage;
};
// Registered during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it, so this pointer only gives access to the emulators.
LocalStorageCloud* const cloud =
    static_cast<LocalStorageCloud*>(::testing::AddGlobalTestEnvironment(new LocalStorageCloud));

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, format).write(image);
  return bytes;
}

// Always JPEG, whatever file name a test gives it, so a stored PNG, GIF or BMP proves that the
// picture was encoded anew.
QByteArray picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(30, 120, 200));
  return encoded(image, "jpeg");
}

class UploadEmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const FirebaseOptions options = testing::emulatorOptions(&cloud->auth, &cloud->storage);
    // The session is kept in memory, so each test begins signed out and its sign-in leaves nothing
    // for the next.
    auth = std::make_unique<FirebaseAuth>(options, std::make_shared<MemorySessionStore>());
    storage = std::make_unique<FirebaseStorage>(options, auth.get());
    testing::testViewScope().provide(
        UploadViewServices{.storage = [this] { return storage.get(); }});
    uid = QString::fromStdString(runTask(auth->signInAnonymously()).user.uid);

    ASSERT_NO_FATAL_FAILURE(scene.show());
  }
  void TearDown() override {
    // The provided service captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    testing::restoreInertViewServices();
    // Drops a preloader set by a test, which may refer to that test's local variables.
    CloudStorageService::setImagePreloader({});
    scene.tearDown();
  }

  // Uploads and waits for the sheet to close on its own; the URL, or none.
  std::optional<QString> upload(QByteArray bytes, QString fileName, QString folder) {
    bool done = false;
    std::optional<QString> url;
    auto run = [](QQuickItem* context, QByteArray bytes, QString fileName, QString folder,
                  QString uid, bool* done, std::optional<QString>* url) -> QCoro::Task<void> {
      QCoro::Task<std::optional<QString>> uploading = CloudStorageService::uploadLocallyResized(
          context, std::move(bytes), std::move(fileName), std::move(folder), std::move(uid));
      *url = co_await std::move(uploading);
      *done = true;
    };
    // Returns at the first suspension, and the loop below carries the upload on. An exception
    // would leave done false until the time limit, so this helper is for uploads expected to end
    // normally. The uid is copied because tests use it again afterwards.
    run(scene.page, std::move(bytes), std::move(fileName), std::move(folder), uid, &done, &url);
    // The sheet's motion runs on the test's frames; the upload on the network.
    const bool ended = QTest::qWaitFor(
        [&] {
          // Each poll moves the sheet's motion on by 100 ms, and qWaitFor processes events between
          // polls, for at most 60 seconds.
          scene.frames.advanceFrames(100ms);
          return done;
        },
        60000);
    EXPECT_TRUE(ended) << "the upload did not end";
    return url;
  }

  // Turns the outcome into one comparable string: the storage error's code, or "stored" when the
  // object exists. Other exceptions pass through.
  std::string failureCode(QCoro::Task<FullMetadata> task) {
    try {
      runTask(std::move(task));
    } catch (const StorageException& error) {
      return error.code();
    }
    return "stored";
  }

  // Declared before storage, which holds a plain pointer to it, so that it is destroyed later.
  std::unique_ptr<FirebaseAuth> auth;
  std::unique_ptr<FirebaseStorage> storage;
  QString uid;
  testing::SheetHostScene scene;
};

TEST_F(UploadEmulatorTest, StoresTheResizedPictureWithItsPathTypeAndUploader) {
  struct Case {
    const char* fileName;
    const char* storedName;
    const char* contentType;
    const char* format;  // as Qt reads the stored bytes
  };
  // The file name decides the stored format, although every input is JPEG. Extensions are
  // normalised: "jpg" becomes "jpeg", and "PNG" and "Bmp" become lower case.
  const Case cases[] = {
      {"entity_custom_a.jpg", "entity_custom_a.jpeg", "image/jpeg", "jpeg"},
      {"entity_custom_b.PNG", "entity_custom_b.png", "image/png", "png"},
      {"entity_custom_c.gif", "entity_custom_c.gif", "image/gif", "gif"},
      {"entity_custom_d.Bmp", "entity_custom_d.bmp", "image/bmp", "bmp"},
  };
  const QString folder = entityPictureFolder(uid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    std::vector<QUrl> preloaded;
    // Set again for each case, because it refers to that case's own vector.
    CloudStorageService::setImagePreloader([&](QQuickItem*, QUrl url) -> QCoro::Task<void> {
      preloaded.push_back(url);
      co_return;
    });
    const std::optional<QString> url = upload(picture(1024, 512), c.fileName, folder);
    ASSERT_TRUE(url.has_value());

    const std::string path = folder.toStdString() + "/" + c.storedName;
    const FullMetadata stored = runTask(storage->getMetadata(path));
    EXPECT_EQ(stored.fullPath, path);
    EXPECT_EQ(stored.contentType, c.contentType);
    // Exactly one entry, so an extra metadata key fails the test as well.
    ASSERT_EQ(stored.customMetadata.size(), 1u);
    EXPECT_EQ(stored.customMetadata.at("uploaded_by"), uid.toStdString());
    EXPECT_EQ(*url, runTask(storage->getDownloadUrl(path)).toString(QUrl::FullyEncoded));
    // One element means the picture was preloaded once, with the same URL the caller received.
    EXPECT_EQ(preloaded, std::vector<QUrl>{QUrl(*url)});

    QBuffer buffer;
    // The limit, 4 << 20, is 4,194,304 bytes.
    buffer.setData(runTask(storage->getData(path, 4 << 20)));
    QImageReader reader(&buffer);
    // A buffer has no file name, so the format is detected from the stored bytes themselves.
    EXPECT_EQ(reader.format(), c.format);
    // 1024 by 512 is halved to 512 by 256, which keeps the 2:1 shape.
    EXPECT_EQ(reader.size(), QSize(512, 256));
  }
  EXPECT_EQ(scene.host->count(), 0);
}

TEST_F(UploadEmulatorTest, ThePictureIsLoadedThroughTheViewsEngineBeforeTheSheetCloses) {
  const std::optional<QString> url =
      upload(picture(300, 600), avatarFileName(uid, ".png"), avatarFolder(uid));
  ASSERT_TRUE(url.has_value());
  // The object path is one encoded segment of the URL, so the slash between the uid folder and the
  // uid file name appears as %2F.
  EXPECT_TRUE(url->contains(uid + QStringLiteral("%2F") + uid + QStringLiteral(".png")))
      << url->toStdString();
}

TEST_F(UploadEmulatorTest, RefusedPicturesAndPathsUploadNothing) {
  const QString folder = entityPictureFolder(uid);
  struct Case {
    const char* name;
    QByteArray bytes;
    QString fileName;
    QString folder;
    QString uid;
    const char* error;
  };
  // Each row breaks one rule and keeps the rest valid, so the expected exception points to that
  // rule. The first row has a good extension but unreadable bytes, the second a readable picture
  // but an unsupported extension.
  const Case cases[] = {
      {"not a picture", QByteArray("%PDF-1.4 not a picture"), "entity_custom_x.png", folder, uid,
       "UnreadablePicture"},
      {"unsupported extension", picture(20, 20), "entity_custom_x.webp", folder, uid,
       "UnsupportedImageExtension"},
      {"folder climbs out", picture(20, 20), "entity_custom_x.png",
       QStringLiteral("profilePictures/") + uid + QStringLiteral("/../other"), uid,
       "UnsafeStoragePath"},
      {"separator in the name", picture(20, 20), "other/entity_custom_x.png", folder, uid,
       "UnsafeStoragePath"},
      {"uid with a separator", picture(20, 20), "entity_custom_x.png", folder, "a/b",
       "UnsafeStoragePath"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays "none" when nothing is thrown, which matches no row and so fails the comparison.
    std::string error = "none";
    try {
      runTask(CloudStorageService::uploadLocallyResized(scene.page, c.bytes, c.fileName, c.folder,
                                                        c.uid));
    } catch (const UnreadablePicture&) {
      error = "UnreadablePicture";
    } catch (const UnsupportedImageExtension&) {
      error = "UnsupportedImageExtension";
    } catch (const UnsafeStoragePath&) {
      error = "UnsafeStoragePath";
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(scene.host->count(), 0);
  }
  // Looks in the storage too, since an exception alone would not show that nothing had been
  // written under these names.
  for (const char* name : {"entity_custom_x.png", "entity_custom_x.webp"}) {
    EXPECT_EQ(failureCode(storage->getMetadata(folder.toStdString() + "/" + name)),
              "object-not-found");
  }
}

}  // namespace
}  // namespace meridale
