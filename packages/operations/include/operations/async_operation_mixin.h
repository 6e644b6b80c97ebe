#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

#include "operations/operation_notifier.h"

namespace meridale {

// Drives an operation state from one asynchronous fetch of the host. Only the latest load may
// change the state once its fetch is done, and only while the host is mounted; results of
// superseded loads are dropped.
template <typename T>
class AsyncOperationMixin : public OperationNotifier<T> {
 public:
  AsyncOperationMixin() : OperationNotifier<T>("AsyncOperationMixin") {}

  // What the host supplies.
  virtual QCoro::Task<T> fetch() = 0;
  virtual bool loadOnInit() const = 0;
  virtual bool mounted() const { return !this->disposed(); }

  // Starts idle, or loading with a load queued right after the host's own set-up.
  void initState() {
    const bool load = loadOnInit();
    this->createNotifier(load ? OperationState<T>(LoadingOperation<T>{})
                              : OperationState<T>(IdleOperation<T>{}));
    if (!load) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = this->aliveToken()] {
          if (!alive.expired()) this->load(true);
        },
        Qt::QueuedConnection);
  }

  void dispose() { this->markDisposed(); }

  // A load for a screen's start and retry: while one runs, another press waits for nothing and
  // changes nothing, where `load` would start over.
  QCoro::Task<void> loadUnlessLoading(bool cached = true) {
    if (this->operation().isLoading()) co_return;
    co_await load(cached);
  }

  // Never throws: a failed fetch becomes an error state.
  QCoro::Task<void> load(bool cached = true) {
    const int run = ++this->runCounter_;
    this->setLoading(cached);
    this->newMessageCell();
    const auto alive = this->aliveToken();
    std::optional<T> result;
    std::exception_ptr error;
    try {
      result = co_await fetch();
    } catch (...) {
      error = std::current_exception();
    }
    // The host may be gone: touch nothing of it before this test.
    if (alive.expired() || !mounted() || run != this->runCounter_) co_return;
    if (error) {
      this->setError(error, std::nullopt, cached, this->errorMessage(error));
    } else {
      this->setSuccess(std::move(*result));
    }
  }
};

}  // namespace meridale
