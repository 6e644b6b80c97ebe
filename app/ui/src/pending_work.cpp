/*
 * Turns work that ends later, a coroutine task or a promise returned by a QML callback, into one
 * shared PendingWork record. The outcome is written before finish() runs, so the onDone callback
 * reads final values. Failure of such work is stored as a false result plus a message, while a
 * callback that fails at once reports through the outcome's thrown text.
 */
#include "ui/pending_work.h"

#include <QJSEngine>
#include <QObject>

#include <exception>

namespace meridale {
namespace {

QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown exception");
  }
}

// Receives a promise's outcome; its two methods are handed to `then`.
class PromiseListener : public QObject {
  Q_OBJECT

 public:
  explicit PromiseListener(PendingWorkPtr work) : work_(std::move(work)) {}

  Q_INVOKABLE void resolve(const QJSValue& value) {
    // A promise resolved with something other than a boolean leaves result as it was.
    if (value.isBool()) work_->result = value.toBool();
    work_->finish();
    // Deferred because the listener is still inside its own method here.
    deleteLater();
  }
  Q_INVOKABLE void reject(const QJSValue& reason) {
    work_->result = false;
    work_->error = reason.toString();
    work_->finish();
    deleteLater();
  }

 private:
  PendingWorkPtr work_;
};

}  // namespace

void PendingWork::finish() {
  done = true;
  // Emptying the member before the call means a second finish() does not repeat the callback, and
  // an onDone set from inside it survives.
  auto callback = std::move(onDone);
  onDone = nullptr;
  if (callback) callback();
}

PendingWorkPtr watchTask(QCoro::Task<void> task) {
  auto work = std::make_shared<PendingWork>();
  // Started here and never awaited: the frame owns the task and ends with it.
  [](QCoro::Task<void> task, PendingWorkPtr work) -> QCoro::Task<void> {
    try {
      co_await std::move(task);
    } catch (...) {
      work->result = false;
      work->error = describe(std::current_exception());
    }
    work->finish();
  }(std::move(task), work);
  return work;
}

PendingWorkPtr watchTask(QCoro::Task<std::optional<bool>> task) {
  auto work = std::make_shared<PendingWork>();
  // Both values are parameters, not captures: parameters live in the coroutine frame, while
  // captures would go with the temporary lambda.
  [](QCoro::Task<std::optional<bool>> task, PendingWorkPtr work) -> QCoro::Task<void> {
    try {
      std::optional<bool> result = co_await std::move(task);
      work->result = result;
    } catch (...) {
      work->result = false;
      work->error = describe(std::current_exception());
    }
    work->finish();
  }(std::move(task), work);
  return work;
}

CallOutcome callCallback(QJSValue callback, QJSEngine* engine) {
  CallOutcome out;
  if (!callback.isCallable()) return out;
  QJSValue value = callback.call();
  if (value.isError()) {
    out.thrown = value.toString();
    return out;
  }
  QJSValue then = value.isObject() ? value.property(QStringLiteral("then")) : QJSValue();
  if (then.isCallable() && engine != nullptr) {
    out.work = std::make_shared<PendingWork>();
    // Owned by the engine too, so a promise that never settles goes with it.
    auto* listener = new PromiseListener(out.work);
    listener->setParent(engine);
    // Keeps the JS garbage collector from deleting the listener, which frees itself once the
    // promise settles.
    QJSEngine::setObjectOwnership(listener, QJSEngine::CppOwnership);
    QJSValue handle = engine->newQObject(listener);
    then.callWithInstance(value, {handle.property(QStringLiteral("resolve")),
                                  handle.property(QStringLiteral("reject"))});
    return out;
  }
  out.value = value;
  return out;
}

}  // namespace meridale

#include "pending_work.moc"
