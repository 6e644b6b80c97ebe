#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "upload/loading_task_sheet_state.h"
#include "upload/result_completer.h"
#include "upload/upload_progress.h"

class QQuickItem;

namespace meridale {

class FirebaseStorage;

// The uploads' file storage client in the program's view scope, read when an upload starts;
// none when the program has none (the upload then fails before any request).
struct UploadViewServices {
  std::function<FirebaseStorage*()> storage;

  const char* missing() const { return storage ? nullptr : "storage"; }
};

// Uploads the pictures users choose for entities and their avatar: resized to 512 pixels on the
// long side, re-encoded in the format the file name names, with a sheet that shows the
// progress and lets the user cancel.
class CloudStorageService {
 public:
  CloudStorageService() = delete;

  // Loads the uploaded picture so that it shows at once wherever it is used next. By default
  // through the view's QML engine (its network access, and so its cache).
  using ImagePreloader = std::function<QCoro::Task<void>(QQuickItem* context, QUrl url)>;
  static void setImagePreloader(ImagePreloader preloader);

  // Stores the picture at "<folder>/<file name without extension>.<encoding>" with the content
  // type "image/<encoding>" and {"uploaded_by": uid} as custom metadata, while the sheet shows
  // the progress. Gives the download URL, or none when the user cancelled or closed the sheet.
  // Throws, before any request: UnsupportedImageExtension, UnreadablePicture, UnsafeStoragePath.
  static QCoro::Task<std::optional<QString>> uploadLocallyResized(QQuickItem* context,
                                                                  QByteArray bytes,
                                                                  QString fileName, QString folder,
                                                                  QString uid);

  // Shows the upload sheet for `task` and gives the value it was closed with: the follow-up's
  // result, or none when the user cancelled or closed it. The sheet cannot be dismissed by a
  // tap outside it or by dragging. Without a sheet host the upload is cancelled and none given.
  static QCoro::Task<QVariant> uploadDialog(QQuickItem* context,
                                            std::shared_ptr<UploadProgress> task,
                                            QByteArray imageBytes,
                                            LoadingTaskSheetState::OnComplete onComplete);

  template <typename T>
  static QCoro::Task<std::optional<T>> uploadDialog(
      QQuickItem* context, std::shared_ptr<UploadProgress> task, QByteArray imageBytes,
      std::function<QCoro::Task<T>(ResultCompleter&)> onComplete) {
    LoadingTaskSheetState::OnComplete erased = [onComplete](ResultCompleter& completer) {
      return eraseType<T>(onComplete, completer);
    };
    QCoro::Task<QVariant> showing =
        uploadDialog(context, std::move(task), std::move(imageBytes), std::move(erased));
    const QVariant result = co_await std::move(showing);
    if (!result.isValid()) co_return std::nullopt;
    co_return result.value<T>();
  }

 private:
  template <typename T>
  static QCoro::Task<QVariant> eraseType(std::function<QCoro::Task<T>(ResultCompleter&)> run,
                                         ResultCompleter& completer) {
    QCoro::Task<T> running = run(completer);
    T value = co_await std::move(running);
    co_return QVariant::fromValue(value);
  }
};

}  // namespace meridale
