#pragma once

#include <QLoggingCategory>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace meridale::testing {

// A value that a test hands to a waiting coroutine by hand; the coroutine resumes inside
// `complete` or `fail`.
template <typename T>
class Completer {
 public:
  void complete(T value) {
    value_ = std::move(value);
    resume();
  }
  void fail(std::exception_ptr error) {
    error_ = error;
    resume();
  }

  // The awaiter refers back to the completer: the coroutine machinery may copy it.
  struct Awaiter {
    Completer* completer;
    bool await_ready() const { return completer->value_ || completer->error_; }
    void await_suspend(std::coroutine_handle<> waiter) { completer->waiter_ = waiter; }
    T await_resume() {
      if (completer->error_) std::rethrow_exception(completer->error_);
      return *completer->value_;
    }
  };
  Awaiter operator co_await() { return Awaiter{this}; }

 private:
  void resume() {
    if (auto waiter = std::exchange(waiter_, {})) waiter.resume();
  }
  std::optional<T> value_;
  std::exception_ptr error_;
  std::coroutine_handle<> waiter_;
};

// Collects the developer-log lines of the operation helpers while alive.
class DeveloperLog {
 public:
  DeveloperLog() {
    lines().clear();
    previous_ = qInstallMessageHandler(&DeveloperLog::handle);
  }
  ~DeveloperLog() { qInstallMessageHandler(previous_); }
  const std::vector<std::string>& entries() const { return lines(); }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> collected;
    return collected;
  }
  static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const std::string category = context.category ? context.category : "";
    if (category == "AsyncOperationMixin" || category == "StreamOperationMixin") {
      lines().push_back(category + ": " + message.toStdString());
    }
  }
  QtMessageHandler previous_;
};

}  // namespace meridale::testing
