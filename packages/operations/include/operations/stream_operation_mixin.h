#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>

#include "operations/operation_notifier.h"
#include "operations/stream.h"

namespace meridale {

// Drives an operation state from a stream of the host. A new `listen` cancels the previous
// subscription; events of superseded subscriptions change nothing. Errors turn the state into
// an error state, and later data turn it back into a success.
template <typename T>
class StreamOperationMixin : public OperationNotifier<T> {
 public:
  StreamOperationMixin() : OperationNotifier<T>("StreamOperationMixin") {}
  ~StreamOperationMixin() override { subscription.cancel(); }

  // What the host supplies.
  virtual Stream<T>& stream() = 0;
  virtual bool mounted() const { return !this->disposed(); }
  // Called when the host's stream ends; the state stays as it is.
  virtual void onDone() {}

  void initState() {
    this->createNotifier(LoadingOperation<T>{});
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = this->aliveToken()] {
          if (!alive.expired()) listen(true);
        },
        Qt::QueuedConnection);
  }

  void dispose() {
    subscription.cancel();
    this->markDisposed();
  }

  void listen(bool cached = true) {
    const int run = ++this->runCounter_;
    this->setLoading(cached);
    subscription.cancel();
    auto cell = this->newMessageCell();
    const auto alive = this->aliveToken();
    try {
      subscription = stream().listen(
          [this, alive, run, cell](const T& data) {
            if (alive.expired() || !mounted() || run != this->runCounter_) return;
            cell->message.reset();
            this->setData(data);
          },
          [this, alive, run, cached](std::exception_ptr error) {
            if (alive.expired() || !mounted() || run != this->runCounter_) return;
            this->setError(error, std::nullopt, cached, this->errorMessage(error));
          },
          [this, alive] {
            if (!alive.expired()) onDone();
          },
          /*cancelOnError=*/false);
    } catch (...) {
      if (!mounted() || run != this->runCounter_) return;
      const auto error = std::current_exception();
      this->setError(error, std::nullopt, cached, this->errorMessage(error));
    }
  }

  void setData(T data) { this->setSuccess(std::move(data)); }

  Subscription subscription;
};

}  // namespace meridale
