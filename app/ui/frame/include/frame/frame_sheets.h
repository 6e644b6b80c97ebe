#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "frames/frame_scheduler.h"

namespace meridale {

class BottomSheetRoute;

// The operation a loading sheet waits for, as its content sees it: `done` lets the sheet close.
class LoadingSheetOperation : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool done READ done NOTIFY doneChanged)

 public:
  using QObject::QObject;
  bool done() const { return done_; }
  void setDone() {
    if (done_) return;
    done_ = true;
    emit doneChanged();
  }

 signals:
  void doneChanged();

 private:
  bool done_ = false;
};

namespace loading_sheet_detail {

inline constexpr std::chrono::milliseconds kDelay{2};

// Completes when `delay` has passed on the scheduler's clock.
QFuture<void> after(FrameScheduler& scheduler, FrameScheduler::Duration delay);
// Completes when the route has finished, or is gone.
QFuture<void> whenClosed(BottomSheetRoute* route);
// The loading sheet in the sheet host above `context`, neither draggable nor dismissible by the
// barrier; none without a host.
BottomSheetRoute* open(QQuickItem* context, const QString& message,
                       LoadingSheetOperation* operation);
// Marks the operation done, then closes the sheet's own route after the next frame.
void finish(BottomSheetRoute* route, LoadingSheetOperation* operation, FrameScheduler& scheduler);
void print(const char* line);
void printError(const std::exception_ptr& error);
bool inTree(const QPointer<QQuickItem>& item);

}  // namespace loading_sheet_detail

// What a loading sheet gives back: (value, none) on success, (none, error) on failure, (none,
// none) when the caller left the view tree before the sheet could show.
template <typename T>
using LoadingSheetResult = std::pair<std::optional<T>, std::exception_ptr>;

// Runs alongside the started `operation`: unless it ends within 2 ms (on the scheduler's clock),
// shows a sheet with a spinner and `message` that cannot be closed until the operation ends,
// then closes that sheet (never another page) and gives the operation's outcome. The error is
// printed, never rethrown.
template <typename T>
QCoro::Task<LoadingSheetResult<T>> showLoadingBottomSheet(QQuickItem* context, QFuture<T> operation,
                                                          QString message,
                                                          FrameScheduler* scheduler = nullptr) {
  namespace detail = loading_sheet_detail;
  struct State {
    bool done = false;
    LoadingSheetResult<T> result;
    QPointer<BottomSheetRoute> route;
    QPointer<LoadingSheetOperation> operation;
  };
  const QPointer<QQuickItem> caller(context);
  FrameScheduler& frames = scheduler ? *scheduler : FrameScheduler::shared();
  auto state = std::make_shared<State>();
  detail::print("Delaying display of loading bottom sheet by 0:00:00.002000");
  FrameScheduler* clock = &frames;
  operation.then(clock, [state, clock](QFuture<T> finished) {
    try {
      // A stored error is thrown here; a future cancelled without one is an error too.
      finished.waitForFinished();
      if (finished.resultCount() == 0)
        throw std::runtime_error("The operation ended without a value");
      T value = finished.result();
      state->result = {std::optional<T>(std::move(value)), nullptr};
    } catch (...) {
      detail::printError(std::current_exception());
      state->result = {std::nullopt, std::current_exception()};
    }
    state->done = true;
    if (state->route) detail::finish(state->route, state->operation, *clock);
  });
  QFuture<void> delay = detail::after(frames, detail::kDelay);
  co_await delay;
  if (state->done) {
    detail::print(
        "Future finished before given delay for showing loading bottom sheet. Skipping...");
    LoadingSheetResult<T> result = state->result;
    co_return result;
  }
  if (!detail::inTree(caller)) co_return LoadingSheetResult<T>{};
  detail::print("Showing loading bottom sheet");
  auto* sheetOperation = new LoadingSheetOperation();
  state->operation = sheetOperation;
  BottomSheetRoute* route = detail::open(caller.data(), message, sheetOperation);
  if (route == nullptr) {
    delete sheetOperation;
    co_return LoadingSheetResult<T>{};
  }
  state->route = route;
  QFuture<void> closed = detail::whenClosed(route);
  co_await closed;
  delete sheetOperation;
  LoadingSheetResult<T> result = state->result;
  co_return result;
}

// Asks to confirm the account's deletion in a bottom sheet: true after the confirm button,
// false after cancel, none when the sheet was dismissed (barrier tap, drag down).
QCoro::Task<std::optional<bool>> showDeleteAccountConfirmationSheet(QQuickItem* context);

}  // namespace meridale
