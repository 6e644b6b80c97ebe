/*
 * Drives FirebaseStorage uploads against the running emulators, to success, cancellation and
 * refusal. Each test gets its own FirebaseAuth and a FirebaseStorage built on it, so signIn() has
 * to come before an upload that is meant to be accepted. finish() then runs the task and collects
 * its snapshots, while failureCode() turns a metadata lookup into a string that tells whether the
 * object exists.
 */
#include <firebase/firebase_auth.h>
#include <firebase/firebase_storage.h>
#include <gtest/gtest.h>
#include <QNetworkAccessManager>
#include <QRandomGenerator>

#include "local_cloud.h"

namespace meridale {
namespace {

using testing::LocalCloud;
using testing::run;

QByteArray randomBytes(qsizetype size) {
  // Uninitialized skips the zero fill, since the loop writes each byte; bounded(256) excludes its
  // limit and so gives 0 to 255.
  QByteArray bytes(size, Qt::Uninitialized);
  auto* generator = QRandomGenerator::global();
  for (auto& byte : bytes) byte = static_cast<char>(generator->bounded(256));
  return bytes;
}

class StorageEmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auth_ = std::make_unique<FirebaseAuth>(LocalCloud::instance().options(),
                                           std::make_shared<MemorySessionStore>());
    storage_ = std::make_unique<FirebaseStorage>(LocalCloud::instance().options(), auth_.get());
  }

  std::string signIn() { return run(auth_->signInAnonymously()).user.uid; }

  // Runs the task to its end and gives every snapshot it reported.
  std::vector<TaskSnapshot> finish(
      UploadTask& task, std::function<void(UploadTask&, const TaskSnapshot&)> onEvent = {}) {
    std::vector<TaskSnapshot> events;
    // Connected before run(), so that the opening snapshot at 0 bytes is caught as well.
    QObject::connect(&task, &UploadTask::snapshotChanged, &task, [&](const TaskSnapshot& snapshot) {
      // Recorded before the callback, so a snapshot set off by a cancel() inside it would land
      // after this one.
      events.push_back(snapshot);
      if (onEvent) onEvent(task, snapshot);
    });
    try {
      // A failed or cancelled task throws StorageException, dropped here because callers read the
      // outcome from the task and its snapshots. Other exceptions still fail the test.
      run(task.result());
    } catch (const StorageException&) {
    }
    return events;
  }

  std::string failureCode(QCoro::Task<FullMetadata> task) {
    try {
      run(std::move(task));
    } catch (const StorageException& error) {
      return error.code();
    }
    return "succeeded";
  }

  // Declared before storage_, which is given a raw pointer to it: members are destroyed in reverse
  // order, so the storage goes first.
  std::unique_ptr<FirebaseAuth> auth_;
  std::unique_ptr<FirebaseStorage> storage_;
};

TEST_F(StorageEmulatorTest, UploadsWithMetadataAndDownloadsTheSameBytes) {
  const std::string uid = signIn();
  // Chunks of 262144 bytes cut the 716800 bytes into 262144 + 262144 + 192512, hence the running
  // totals 0, 262144, 524288 and 716800 below. Success comes with the last total, not as a fifth
  // snapshot.
  storage_->setChunkSize(256 * 1024);
  const QByteArray data = randomBytes(700 * 1024);
  const std::string path = "profilePictures/" + uid + "/" + uid + ".png";
  auto task = storage_->putData(
      path, data, {.contentType = "image/png", .customMetadata = {{"uploaded_by", uid}}});
  const auto events = finish(*task);

  ASSERT_EQ(task->snapshot().state, TaskState::success)
      << (task->failure() ? task->failure()->what() : "");
  std::vector<std::int64_t> progress;
  for (const auto& event : events) progress.push_back(event.bytesTransferred);
  EXPECT_EQ(progress, (std::vector<std::int64_t>{0, 262144, 524288, 716800}));
  EXPECT_EQ(events.back().state, TaskState::success);
  EXPECT_EQ(events.front().totalBytes, data.size());

  const FullMetadata stored = run(storage_->getMetadata(path));
  EXPECT_EQ(stored.fullPath, path);
  EXPECT_EQ(stored.contentType, "image/png");
  EXPECT_EQ(stored.size, data.size());
  ASSERT_TRUE(stored.customMetadata.find("uploaded_by"));
  EXPECT_EQ(*stored.customMetadata.find("uploaded_by"), uid);

  // The download URL works without any credentials, as image caches fetch it.
  const QUrl url = run(storage_->getDownloadUrl(path));
  const auto answer = testing::httpRequest("GET", url);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, data);
  EXPECT_EQ(run(storage_->getData(path, data.size())), data);
}

TEST_F(StorageEmulatorTest, CancelledUploadStoresNothing) {
  signIn();
  storage_->setChunkSize(64 * 1024);
  const QByteArray data = randomBytes(1024 * 1024);
  auto task =
      storage_->putData("uploads/cancelled.bin", data, {.contentType = "application/octet-stream"});
  // Cancels from inside the callback at the first progress above 0 bytes. With 64 KiB chunks the 1
  // MiB upload has 16 of them, so most of the data is still unsent then.
  const auto events = finish(*task, [](UploadTask& running, const TaskSnapshot& snapshot) {
    if (snapshot.state == TaskState::running && snapshot.bytesTransferred > 0) running.cancel();
  });
  EXPECT_EQ(task->snapshot().state, TaskState::canceled);
  ASSERT_TRUE(task->failure());
  EXPECT_EQ(task->failure()->code(), "canceled");
  EXPECT_LT(task->snapshot().bytesTransferred, data.size());
  EXPECT_EQ(events.back().state, TaskState::canceled);
  EXPECT_FALSE(task->cancel()) << "a finished task cannot be cancelled again";
  EXPECT_EQ(failureCode(storage_->getMetadata("uploads/cancelled.bin")), "object-not-found");
}

TEST_F(StorageEmulatorTest, CancelBeforeStartSendsNothing) {
  signIn();
  auto task = storage_->putData("uploads/never.bin", "bytes", {.contentType = "text/plain"});
  // The task has not run yet, so the canceled snapshot is the only one finish() sees, with no
  // 0-byte report ahead of it.
  EXPECT_TRUE(task->cancel());
  const auto events = finish(*task);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].state, TaskState::canceled);
  EXPECT_EQ(failureCode(storage_->getMetadata("uploads/never.bin")), "object-not-found");
}

TEST_F(StorageEmulatorTest, UploadWithoutASignedInUserIsRefused) {
  auto task = storage_->putData("uploads/anonymous.txt", "bytes", {.contentType = "text/plain"});
  finish(*task);
  EXPECT_EQ(task->snapshot().state, TaskState::error);
  ASSERT_TRUE(task->failure());
  EXPECT_EQ(task->failure()->code(), "unauthorized");
  // Asking a finished task for its result again throws the same kind of failure, although finish()
  // already consumed it once.
  EXPECT_THROW(run(task->result()), StorageException);
}

}  // namespace
}  // namespace meridale
