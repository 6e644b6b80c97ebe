#pragma once

#include <QProperty>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <tazel_logger/log_error.h>

#include "operations/message_cell.h"
#include "operations/operation_state.h"

namespace meridale {

// Writes one entry to the developer diagnostics log (the logging category `name`).
void logOperationError(std::string_view name, const std::string& message,
                       const std::exception_ptr& error,
                       const std::optional<StackTrace>& stackTrace);

// The state half shared by the operation helpers: the notifier holding the current state, and
// the state changes, each made only when the new state differs from the current one.
template <typename T>
class OperationNotifier {
 public:
  virtual ~OperationNotifier() { alive_.reset(); }

  // The host's view listens to this; it holds a value once `initState` has run.
  QProperty<OperationState<T>>& operationNotifier() {
    if (!notifier_) throw std::logic_error("operationNotifier is not set: call initState first");
    return *notifier_;
  }
  const OperationState<T>& operation() const {
    if (!notifier_) throw std::logic_error("operationNotifier is not set: call initState first");
    return notifier_->value();
  }

  void setLoading(bool cached) {
    replace(LoadingOperation<T>{cached ? currentData() : std::nullopt});
  }
  void setSuccess(T data) {
    if (auto* success = operation().template as<SuccessOperation<T>>()) {
      if (success->data == data) return;
    }
    notifier_->setValue(SuccessOperation<T>{std::move(data), std::nullopt});
  }
  void setError(std::exception_ptr error, std::optional<StackTrace> stackTrace, bool cached,
                std::string message) {
    OperationState<T> next =
        ErrorOperation<T>{message, error, stackTrace, cached ? currentData() : std::nullopt};
    if (next == operation()) return;
    notifier_->setValue(std::move(next));
    logOperationError(logName_, message, error, stackTrace);
  }
  void setIdle() { replace(IdleOperation<T>{}); }

  static std::string errorMessage(const std::exception_ptr& error) { return describeError(error); }

 protected:
  explicit OperationNotifier(std::string_view logName) : logName_(logName) {}

  void createNotifier(OperationState<T> initial) {
    if (notifier_) throw std::logic_error("operationNotifier is already set");
    notifier_ = std::make_unique<QProperty<OperationState<T>>>(std::move(initial));
  }
  bool hasNotifier() const { return notifier_ != nullptr; }
  // Expires when the host is disposed or destroyed; work that waited checks it first.
  std::weak_ptr<bool> aliveToken() const { return alive_; }
  bool disposed() const { return !alive_; }
  void markDisposed() { alive_.reset(); }

  // The current run's message cell.
  const std::shared_ptr<MessageCell>& messageCell() const { return messageCell_; }
  std::shared_ptr<MessageCell> newMessageCell() {
    messageCell_ = std::make_shared<MessageCell>();
    return messageCell_;
  }

  int runCounter_ = 0;

 private:
  std::optional<T> currentData() const {
    const T* data = operation().data();
    return data ? std::optional<T>(*data) : std::nullopt;
  }
  void replace(OperationState<T> next) {
    if (next == operation()) return;
    notifier_->setValue(std::move(next));
  }

  std::string_view logName_;
  std::unique_ptr<QProperty<OperationState<T>>> notifier_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<MessageCell> messageCell_;
};

}  // namespace meridale
