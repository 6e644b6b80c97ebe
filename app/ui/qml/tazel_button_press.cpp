/*
 * Runs a button's action and tracks whether it is still going. handlePress() starts the task
 * action or, without one, the QML callback, and then watches the pending work from two sides.
 * Completion reports an error and clears busy_, while a delayed call sets busy_ only if the work
 * is still running, so work that ends before kSpinnerDelay shows no loading state.
 */
#include "ui/tazel_button_press.h"

#include <QQmlEngine>

#include "services_system/haptics.h"
#include "ui/async_errors.h"
#include "ui/pending_work.h"

namespace meridale {

TazelButtonPress::TazelButtonPress(QObject* parent) : QObject(parent) {}

TazelButtonPress::~TazelButtonPress() {
  // A button that is gone stops watching; the work goes on unobserved.
  for (auto id : delays_) scheduler().cancelCall(id);
}

FrameScheduler& TazelButtonPress::scheduler() const {
  return scheduler_ ? *scheduler_ : FrameScheduler::shared();
}

void TazelButtonPress::setTaskAction(TaskAction action) {
  taskAction_ = std::move(action);
  emit actionChanged();
}

void TazelButtonPress::setAction(const QJSValue& action) {
  action_ = action;
  emit actionChanged();
}

void TazelButtonPress::setLoading(const QVariant& loading) {
  if (loading_ == loading && loading_.isValid() == loading.isValid()) return;
  loading_ = loading;
  emit loadingChanged();
}

void TazelButtonPress::setHapticFeedback(bool on) {
  if (haptic_ == on) return;
  haptic_ = on;
  emit hapticFeedbackChanged();
}

// A value set from outside wins over busy_, so an explicit false reports idle even while work
// runs. Null or undefined hands the answer back to busy_.
bool TazelButtonPress::isLoading() const {
  if (loading_.isValid() && !loading_.isNull()) return loading_.toBool();
  return busy_;
}

void TazelButtonPress::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit loadingChanged();
}

void TazelButtonPress::handlePress() {
  if (isLoading() || !enabled()) return;
  if (haptic_) {
    feedback(HapticFeedbackType::click);
    emit hapticGiven();
  }
  PendingWorkPtr work;
  if (taskAction_) {
    try {
      auto task = taskAction_();
      // No task means the action had nothing to wait for, so there is nothing to watch.
      if (!task) return;
      work = watchTask(std::move(*task));
    } catch (...) {
      reportUnhandledAsyncError(std::current_exception());
      return;
    }
  } else {
    CallOutcome outcome = callCallback(action_, qmlEngine(this));
    if (outcome.thrown) {
      reportUnhandledAsyncError(*outcome.thrown);
      return;
    }
    work = outcome.work;
  }
  if (!work) return;

  QPointer<TazelButtonPress> self(this);
  std::weak_ptr<PendingWork> weak = work;
  auto ended = [self, weak] {
    auto ended = weak.lock();
    // The error is reported even if the button has been destroyed; only the busy flag needs the
    // living object.
    if (ended && ended->error) reportUnhandledAsyncError(*ended->error);
    if (self) self->setBusy(false);
  };
  if (work->done) {
    ended();
  } else {
    work->onDone = ended;
  }
  auto id = std::make_shared<FrameScheduler::CallbackId>(0);
  *id = scheduler().callAfter(kSpinnerDelay, [this, weak, id] {
    std::erase(delays_, *id);
    auto running = weak.lock();
    // Work that has finished or been freed gives false here.
    setBusy(running && !running->done);
  });
  delays_.push_back(*id);
}

}  // namespace meridale
