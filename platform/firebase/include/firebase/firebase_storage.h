#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "firebase/firebase_options.h"
#include "firebase/storage_types.h"

class QNetworkAccessManager;

namespace meridale {

namespace detail {
struct HttpResult;
}  // namespace detail

class FirebaseAuth;
class UploadTask;

// Client of the file storage (Storage REST API) for one bucket. Requests carry the signed-in
// user's ID token when an authentication client is given.
class FirebaseStorage : public QObject {
  Q_OBJECT

 public:
  FirebaseStorage(FirebaseOptions options, FirebaseAuth* auth, QObject* parent = nullptr);
  ~FirebaseStorage() override;

  const std::string& bucket() const { return options_.storageBucket; }

  // Upload in pieces of this many bytes; each piece reports progress. Default 256 KiB.
  void setChunkSize(std::int64_t bytes);
  std::int64_t chunkSize() const { return chunkSize_; }

  // Starts uploading `data` to `path` (after the caller's current event handler returns, so
  // the caller can connect to the task first). The task belongs to the caller.
  std::unique_ptr<UploadTask> putData(std::string path, QByteArray data, SettableMetadata metadata);

  QCoro::Task<FullMetadata> getMetadata(std::string path);
  // The object's public download URL (with its download token).
  QCoro::Task<QUrl> getDownloadUrl(std::string path);
  // The object's bytes; fails with "invalid-argument" when it is larger than `maxSize`.
  QCoro::Task<QByteArray> getData(std::string path, std::int64_t maxSize);
  QCoro::Task<void> deleteObject(std::string path);
  // The full paths of every object under the folder `prefix` and its sub-folders, page by page.
  QCoro::Task<std::vector<std::string>> listAll(std::string prefix);

  // "a//b/" → "a/b"; throws "invalid-argument" for an empty path.
  static std::string normalizedPath(const std::string& path);

 private:
  friend class UploadTask;
  QUrl objectUrl(const std::string& path) const;
  QUrl bucketUrl() const;
  QCoro::Task<std::optional<std::string>> authorization();
  // One request without a body, carrying the signed-in user's token.
  QCoro::Task<detail::HttpResult> authorizedCall(QUrl url, const char* verb);

  FirebaseOptions options_;
  QPointer<FirebaseAuth> auth_;
  QNetworkAccessManager* network_;
  std::int64_t chunkSize_ = 256 * 1024;
};

// A running upload. Emits a snapshot when it starts, after every piece and when it ends
// (success, canceled or error).
class UploadTask : public QObject {
  Q_OBJECT

 public:
  ~UploadTask() override;

  const TaskSnapshot& snapshot() const { return snapshot_; }
  const std::string& path() const { return path_; }
  bool isFinished() const;
  // The failure of an upload that ended in error or was canceled.
  const std::optional<StorageException>& failure() const { return failure_; }

  // Stops the upload; nothing is stored. False when it had already finished.
  bool cancel();

  // Waits for the end: the final snapshot on success, else throws the StorageException.
  QCoro::Task<TaskSnapshot> result();

 signals:
  void snapshotChanged(const meridale::TaskSnapshot& snapshot);
  void finished();

 private:
  friend class FirebaseStorage;
  UploadTask(FirebaseStorage* storage, std::string path, QByteArray data,
             SettableMetadata metadata);
  QCoro::Task<void> run();
  QCoro::Task<void> upload();
  void emitSnapshot(TaskState state, std::optional<FullMetadata> metadata = std::nullopt);
  void fail(const StorageException& error);

  QPointer<FirebaseStorage> storage_;
  std::string path_;
  QByteArray data_;
  SettableMetadata metadata_;
  TaskSnapshot snapshot_;
  std::optional<StorageException> failure_;
  bool cancelRequested_ = false;
  bool started_ = false;
  QPointer<QNetworkReply> inFlight_;
};

}  // namespace meridale

Q_DECLARE_METATYPE(meridale::TaskSnapshot)
