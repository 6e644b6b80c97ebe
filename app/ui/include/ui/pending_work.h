#pragma once

#include <QJSValue>

class QJSEngine;
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace meridale {

// Where a control's asynchronous work stands, shared between the control and the task that
// watches the work, so the control can look at it and let go of it at any time.
struct PendingWork {
  bool done = false;
  // What the work answered (none: no value); false means it failed.
  std::optional<bool> result;
  // What it threw, for the unhandled-async-error hook.
  std::optional<QString> error;
  // Called once when the work ends, unless the control let go (cleared it) before.
  std::function<void()> onDone;

  void finish();
};
using PendingWorkPtr = std::shared_ptr<PendingWork>;

// Watches a task that is already running; the task keeps running if nobody holds the result.
PendingWorkPtr watchTask(QCoro::Task<void> task);
PendingWorkPtr watchTask(QCoro::Task<std::optional<bool>> task);

// What calling a QML callback gave: work when it returned a promise (anything with a callable
// `then`), an error when it threw, else its plain value. `engine` is the one that runs it.
struct CallOutcome {
  PendingWorkPtr work;
  std::optional<QString> thrown;
  QJSValue value;
};
CallOutcome callCallback(QJSValue callback, QJSEngine* engine);

}  // namespace meridale
