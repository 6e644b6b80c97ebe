#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoroTask>

#include <memory>

#include <firebase/storage_types.h>

namespace meridale {

class FirebaseStorage;
class UploadTask;

// A running upload as its sheet follows it: progress events and a way to stop it.
class UploadProgress : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Stops the upload; false when it had already finished.
  virtual bool cancel() = 0;

 signals:
  // Every progress event: running with the bytes sent, paused, success, canceled or error.
  void snapshotEvent(const meridale::TaskSnapshot& snapshot);
};

// An upload of the file storage client.
class StorageUploadProgress : public UploadProgress {
  Q_OBJECT

 public:
  StorageUploadProgress(FirebaseStorage& storage, std::unique_ptr<UploadTask> task,
                        QObject* parent = nullptr);
  ~StorageUploadProgress() override;

  bool cancel() override;
  UploadTask& task() const { return *task_; }
  // The stored object's public download URL; for an upload that has succeeded.
  QCoro::Task<QUrl> downloadUrl();

 private:
  QPointer<FirebaseStorage> storage_;
  std::unique_ptr<UploadTask> task_;
};

}  // namespace meridale
