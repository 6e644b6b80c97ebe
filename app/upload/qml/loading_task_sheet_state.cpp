/*
 * Holds what the upload sheet shows and decides when it closes. Each snapshot event is stored and
 * announced with changed, and phase() derives one state from the snapshot and the follow-up flags;
 * title, message, icon and tone all follow from that phase. The first success event starts the
 * follow-up, whose result closes the sheet. cancel() and close() may end the wait earlier, and
 * since the completer keeps its first value, a late follow-up cannot replace theirs. attach must
 * be called before the sheet can be closed from here.
 */
#include "upload/loading_task_sheet_state.h"

#include <tazel_logger/tazel_logger.h>

#include "sheets/bottom_sheet_route.h"
#include "upload/picture_preparation.h"

namespace meridale {

LoadingTaskSheetState::LoadingTaskSheetState(std::shared_ptr<UploadProgress> task,
                                             QByteArray imageBytes, OnComplete onComplete,
                                             AppLocalizations texts, QObject* parent)
    : QObject(parent),
      task_(std::move(task)),
      imageBytes_(std::move(imageBytes)),
      onComplete_(std::move(onComplete)),
      texts_(texts),
      completer_(std::make_shared<ResultCompleter>()) {
  // Bytes that cannot be decoded leave the preview as it was; the upload itself does not depend on
  // it.
  if (auto picture = decodePicture(imageBytes_)) preview_ = *picture;
  subscriber_ = connect(task_.get(), &UploadProgress::snapshotEvent, this,
                        &LoadingTaskSheetState::onSnapshotEvent);
}

// The route's end may have dropped the subscription already; disconnecting it again does nothing.
LoadingTaskSheetState::~LoadingTaskSheetState() {
  disconnect(subscriber_);
}

void LoadingTaskSheetState::attach(BottomSheetRoute* route) {
  route_ = route;
  // The sheet's end is the view's end: no more events.
  connect(route, &BottomSheetRoute::finished, this, [this] { disconnect(subscriber_); });
}

// Still shown, its closing motion included.
bool LoadingTaskSheetState::mounted() const {
  // False until attach has set the route, so a follow-up that ends before then sets its result but
  // closes nothing.
  return route_ && !route_->isFinished();
}

void LoadingTaskSheetState::onSnapshotEvent(const TaskSnapshot& snapshot) {
  snapshot_ = snapshot;
  // Progress and repeated success events just refresh the view; the flag keeps the follow-up from
  // running twice.
  if (snapshot.state != TaskState::success || followUpStarted_) {
    emit changed();
    return;
  }
  followUpStarted_ = true;
  // Set before changed is emitted, so that the view goes straight to Finishing and does not flash
  // Succeeded.
  isFinishing_ = true;
  emit changed();
  // Nobody waits for this task. It runs on by itself after its first suspension and handles its
  // exceptions inside.
  finishAfterSuccess();
}

QCoro::Task<void> LoadingTaskSheetState::finishAfterSuccess() {
  // The state can be deleted during either wait. The completer and the follow-up are therefore
  // copied into the coroutine, and members are touched after a wait only once self has been
  // checked.
  QPointer<LoadingTaskSheetState> self(this);
  const std::shared_ptr<ResultCompleter> completer = completer_;
  const OnComplete onComplete = onComplete_;
  try {
    QVariant returned;
    if (onComplete) {
      QCoro::Task<QVariant> running = onComplete(*completer);
      returned = co_await std::move(running);
    }
    // A follow-up that returned its result without completing still ends the wait.
    completer->complete(returned);
    // Already set by now, so this reads back the value that won: after a cancel during the
    // follow-up it is the empty one, not what the follow-up returned.
    QCoro::Task<QVariant> waiting = completer->future();
    const QVariant result = co_await std::move(waiting);
    if (self && self->mounted()) self->route_->close(result);
  } catch (...) {
    // The completer stays unset and the sheet stays open. The snapshot still says success, so it
    // is errorText_ that makes phase() report FollowUpFailed.
    const LogError error = LogError::of(std::current_exception());
    TazelLogger::error<LoadingTaskSheetState>(
        "Additional action failed during upload",
        {.error = error, .stackTrace = StackTrace::current(), .method = "onSnapshotEvent"});
    if (self && self->mounted()) {
      self->isFinishing_ = false;
      self->errorText_ = QString::fromStdString(error.message);
      emit self->changed();
    }
  }
  // Reached with the flag still set when close() has not finished the route at once. After a
  // failure the flag is already cleared, so changed is not emitted twice.
  if (self && self->mounted() && self->isFinishing_) {
    self->isFinishing_ = false;
    emit self->changed();
  }
}

void LoadingTaskSheetState::cancel() {
  task_->cancel();
  // Completed before the route closes, so that a follow-up still running cannot put its URL in
  // place of the empty result.
  completer_->complete();
  if (mounted()) route_->close();
}

// Unlike cancel(), this leaves the upload task alone.
void LoadingTaskSheetState::close() {
  completer_->complete();
  if (mounted()) route_->close();
}

LoadingTaskSheetState::Phase LoadingTaskSheetState::phase() const {
  if (!snapshot_) return Phase::None;
  switch (snapshot_->state) {
    case TaskState::paused:
      return Phase::Paused;
    case TaskState::running:
      return Phase::Running;
    case TaskState::success:
      // Success covers three phases, tested in this order: the follow-up is running, it has
      // failed, or nothing is left to do.
      if (isFinishing_) return Phase::Finishing;
      if (errorText_) return Phase::FollowUpFailed;
      return Phase::Succeeded;
    case TaskState::canceled:
      return Phase::Canceled;
    case TaskState::error:
      return Phase::Failed;
  }
  return Phase::None;
}

QString LoadingTaskSheetState::title() const {
  switch (phase()) {
    case Phase::None:
      return texts_.shellUploadStateUnknown();
    case Phase::Paused:
      return texts_.shellUploadStatePaused();
    case Phase::Running:
    case Phase::Finishing:
      return texts_.servicesUiUploading();
    case Phase::FollowUpFailed:
    case Phase::Failed:
      return texts_.servicesUiError();
    case Phase::Succeeded:
      return texts_.shellUploadStateWaiting();
    case Phase::Canceled:
      return texts_.shellUploadStateCanceled();
  }
  return {};
}

QString LoadingTaskSheetState::message() const {
  switch (phase()) {
    case Phase::None:
      return texts_.servicesUiUnknownError();
    case Phase::Paused:
      return texts_.servicesUiUploadPaused();
    case Phase::Running:
    case Phase::Finishing:
      return texts_.shellUploadWaitMessage();
    case Phase::FollowUpFailed:
      // phase() gives FollowUpFailed only when errorText_ is set, so the empty fallback is never
      // shown.
      return texts_.shellUploadErrorWithDetails(errorText_.value_or(QString()));
    case Phase::Succeeded:
      return texts_.servicesUiUploadComplete();
    case Phase::Canceled:
      return texts_.servicesUiUploadCanceled();
    case Phase::Failed:
      return texts_.servicesUiUploadError();
  }
  return {};
}

QString LoadingTaskSheetState::icon() const {
  switch (phase()) {
    case Phase::None:
    case Phase::FollowUpFailed:
    case Phase::Failed:
      return QStringLiteral("error");
    case Phase::Paused:
      return QStringLiteral("pause");
    case Phase::Running:
    case Phase::Finishing:
      return {};
    case Phase::Succeeded:
      return QStringLiteral("check_circle");
    case Phase::Canceled:
      return QStringLiteral("cancel");
  }
  return {};
}

LoadingTaskSheetState::IconTone LoadingTaskSheetState::iconTone() const {
  switch (phase()) {
    case Phase::FollowUpFailed:
      return IconTone::Error;
    case Phase::Succeeded:
      return IconTone::Success;
    default:
      return IconTone::Plain;
  }
}

qreal LoadingTaskSheetState::progress() const {
  // A missing snapshot or a total below one byte gives -1, which also avoids dividing by zero;
  // UploadProgressRing draws no arc for a negative value. With 256 of 1024 bytes sent the result
  // is 0.25.
  if (!snapshot_ || snapshot_->totalBytes < 1) return -1;
  return static_cast<qreal>(snapshot_->bytesTransferred) /
         static_cast<qreal>(snapshot_->totalBytes);
}

}  // namespace meridale
