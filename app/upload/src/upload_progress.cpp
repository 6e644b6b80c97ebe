/*
 * Wraps one upload task: its snapshots are passed on as this object's own signal, and cancelling
 * goes straight to the task. The download address comes from the storage client, using the task's
 * path.
 */
#include "upload/upload_progress.h"

#include <firebase/firebase_storage.h>

namespace meridale {

StorageUploadProgress::StorageUploadProgress(FirebaseStorage& storage,
                                             std::unique_ptr<UploadTask> task, QObject* parent)
    : UploadProgress(parent), storage_(&storage), task_(std::move(task)) {
  connect(task_.get(), &UploadTask::snapshotChanged, this, &UploadProgress::snapshotEvent);
}

StorageUploadProgress::~StorageUploadProgress() = default;

bool StorageUploadProgress::cancel() {
  return task_->cancel();
}

QCoro::Task<QUrl> StorageUploadProgress::downloadUrl() {
  if (!storage_) throw StorageException("unknown", "The file storage client is gone");
  // A local copy lives in the coroutine frame until the awaited call ends.
  const std::string path = task_->path();
  QUrl url = co_await storage_->getDownloadUrl(path);
  co_return url;
}

}  // namespace meridale
