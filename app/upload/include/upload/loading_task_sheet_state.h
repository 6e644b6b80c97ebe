#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include <firebase/storage_types.h>
#include <l10n/app_localizations.h>

#include "upload/result_completer.h"
#include "upload/upload_progress.h"

namespace meridale {

class BottomSheetRoute;

// The state of the upload sheet (LoadingTaskBottomSheet.qml): follows the upload's progress
// events, runs the follow-up once the upload has succeeded and closes the sheet with its result,
// or with none when the user cancels or closes it after a failed follow-up.
class LoadingTaskSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The upload sheet is shown through CloudStorageService::uploadDialog")
  Q_PROPERTY(Phase phase READ phase NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  // A Material icon name above the message; empty while the progress ring shows instead.
  Q_PROPERTY(QString icon READ icon NOTIFY changed)
  Q_PROPERTY(IconTone iconTone READ iconTone NOTIFY changed)
  // Bytes sent over total bytes; -1 while the total is not known (an indeterminate spinner).
  Q_PROPERTY(qreal progress READ progress NOTIFY changed)
  Q_PROPERTY(bool isTaskComplete READ isTaskComplete NOTIFY changed)
  // The upload succeeded but the follow-up failed: the sheet offers to close.
  Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
  Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
  Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
  Q_PROPERTY(QImage preview READ preview CONSTANT)

 public:
  // What the sheet shows, by the last progress event.
  enum class Phase {
    None,
    Paused,
    Running,
    Finishing,
    FollowUpFailed,
    Succeeded,
    Canceled,
    Failed
  };
  Q_ENUM(Phase)
  enum class IconTone { Plain, Error, Success };
  Q_ENUM(IconTone)

  // The follow-up after a successful upload: completes the completer with the result and also
  // returns it.
  using OnComplete = std::function<QCoro::Task<QVariant>(ResultCompleter& completer)>;

  // Subscribes to the task's progress events at once.
  LoadingTaskSheetState(std::shared_ptr<UploadProgress> task, QByteArray imageBytes,
                        OnComplete onComplete, AppLocalizations texts, QObject* parent = nullptr);
  ~LoadingTaskSheetState() override;

  // The sheet the state is shown in: it is mounted until the sheet has closed.
  void attach(BottomSheetRoute* route);
  bool mounted() const;

  void onSnapshotEvent(const TaskSnapshot& snapshot);
  // Stops the upload, completes the result with none and closes the sheet without a value.
  Q_INVOKABLE void cancel();
  // After a failed follow-up: closes the sheet without a value.
  Q_INVOKABLE void close();

  const std::optional<TaskSnapshot>& snapshot() const { return snapshot_; }
  bool isFinishing() const { return isFinishing_; }
  const std::optional<QString>& errorText() const { return errorText_; }
  ResultCompleter& completer() { return *completer_; }

  Phase phase() const;
  QString title() const;
  QString message() const;
  QString icon() const;
  IconTone iconTone() const;
  qreal progress() const;
  bool isTaskComplete() const { return snapshot_ && snapshot_->state == TaskState::success; }
  bool canClose() const { return phase() == Phase::FollowUpFailed; }
  QString cancelLabel() const { return texts_.commonCancel(); }
  QString closeLabel() const { return texts_.commonClose(); }
  QImage preview() const { return preview_; }

 signals:
  void changed();

 private:
  QCoro::Task<void> finishAfterSuccess();

  std::shared_ptr<UploadProgress> task_;
  QByteArray imageBytes_;
  OnComplete onComplete_;
  AppLocalizations texts_;
  QImage preview_;
  QMetaObject::Connection subscriber_;
  std::optional<TaskSnapshot> snapshot_;
  bool isFinishing_ = false;
  std::optional<QString> errorText_;
  // Shared so that a follow-up still running when the sheet goes away completes a live object.
  std::shared_ptr<ResultCompleter> completer_;
  QPointer<BottomSheetRoute> route_;
  bool followUpStarted_ = false;
};

}  // namespace meridale
