/*
 * Runs a button's operation and presents it as a state: loading, then success or error, then idle
 * again after a delay. trigger() starts the C++ operation if there is one, otherwise the QML
 * callback, and finish() records the outcome and arms the reset timer. Both a new operation and an
 * accepted trigger raise generation_, so results and timers of older runs no longer change the
 * state.
 */
#include "ui/tazel_async_button_state.h"

#include <QQmlEngine>

#include "ui/async_errors.h"
#include "ui/pending_work.h"

namespace meridale {

TazelAsyncButtonState::TazelAsyncButtonState(QObject* parent) : QObject(parent) {}

TazelAsyncButtonState::~TazelAsyncButtonState() {
  ++generation_;
  // The waiting calls capture this object, so none may outlive it.
  for (auto id : timers_) scheduler().cancelCall(id);
}

FrameScheduler& TazelAsyncButtonState::scheduler() const {
  return scheduler_ ? *scheduler_ : FrameScheduler::shared();
}

void TazelAsyncButtonState::setOperation(Operation operation) {
  operation_ = std::move(operation);
  newOperation();
  emit actionChanged();
}

void TazelAsyncButtonState::setAction(const QJSValue& action) {
  if (action.strictlyEquals(action_)) return;
  action_ = action;
  newOperation();
  emit actionChanged();
}

void TazelAsyncButtonState::newOperation() {
  // Whatever the old operation still has running or waiting belongs to an older generation.
  ++generation_;
  setState(State::Idle);
}

void TazelAsyncButtonState::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  emit stateChanged();
}

void TazelAsyncButtonState::trigger() {
  // Triggers are dropped while a run is loading and while its outcome is still showing.
  if (state_ != State::Idle || !hasOperation()) return;
  const unsigned generation = ++generation_;
  setState(State::Loading);
  PendingWorkPtr work;
  if (operation_) {
    try {
      work = watchTask(operation_());
    } catch (...) {
      // An exception thrown by the operation itself becomes finished work with an error, so the
      // code below handles it like a task that failed.
      work = std::make_shared<PendingWork>();
      work->result = false;
      try {
        throw;
      } catch (const std::exception& e) {
        work->error = QString::fromUtf8(e.what());
      } catch (...) {
        work->error = QStringLiteral("unknown exception");
      }
      work->done = true;
    }
  } else {
    CallOutcome outcome = callCallback(action_, qmlEngine(this));
    if (outcome.thrown) {
      finish(generation, false, outcome.thrown);
      return;
    }
    if (!outcome.work) {
      // A plain value stands for a finished run.
      std::optional<bool> result;
      if (outcome.value.isBool()) result = outcome.value.toBool();
      finish(generation, result, std::nullopt);
      return;
    }
    work = outcome.work;
  }
  QPointer<TazelAsyncButtonState> self(this);
  // The work stores this callback, so a shared pointer here would make the work keep itself alive.
  std::weak_ptr<PendingWork> weak = work;
  auto ended = [self, weak, generation] {
    auto done = weak.lock();
    if (!done) return;
    if (self) {
      self->finish(generation, done->result, done->error);
    } else if (done->error) {
      reportUnhandledAsyncError(*done->error);
    }
  };
  if (work->done) {
    ended();
  } else {
    work->onDone = ended;
  }
}

void TazelAsyncButtonState::finish(unsigned generation, std::optional<bool> result,
                                   std::optional<QString> error) {
  if (generation == generation_) {
    // Only an error or an explicit false counts as failure; a run without a result is a success.
    setState(error || result == false ? State::Error : State::Success);
    resetTimer(generation);
  }
  // The error goes on whether or not the run still counts.
  if (error) reportUnhandledAsyncError(*error);
}

void TazelAsyncButtonState::resetTimer(unsigned generation) {
  // The id is known only after callAfter() returns, so the callback reads it through a shared
  // holder.
  auto id = std::make_shared<FrameScheduler::CallbackId>(0);
  *id = scheduler().callAfter(kResetDelay, [this, generation, id] {
    std::erase(timers_, *id);
    if (generation == generation_) setState(State::Idle);
  });
  timers_.push_back(*id);
}

}  // namespace meridale
