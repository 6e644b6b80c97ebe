#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace meridale {

// An awaited step did not finish within its limit.
class TimeoutException : public std::runtime_error {
 public:
  explicit TimeoutException(std::chrono::milliseconds limit)
      : std::runtime_error("TimeoutException after " + std::to_string(limit.count()) +
                           " ms: Future not completed") {}
};

// Awaits `task` for at most `limit`: its value or its failure, or TimeoutException when the
// limit passes first. A task that loses the race runs on and its outcome is dropped.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit) {
  struct Race {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QTimer wake;
  };
  auto race = std::make_shared<Race>();
  race->wake.setSingleShot(true);
  race->wake.start(limit);
  // Eager: runs until the task's first suspension right here.
  [](QCoro::Task<T> inner, std::weak_ptr<Race> weak) -> QCoro::Task<void> {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(inner);
      } else {
        value.emplace(co_await std::move(inner));
      }
    } catch (...) {
      error = std::current_exception();
    }
    if (auto race = weak.lock(); race && race->wake.isActive()) {
      race->value = std::move(value);
      race->error = error;
      race->done = true;
      race->wake.start(0);
    }
  }(std::move(task), race);

  co_await race->wake;
  if (!race->done) throw TimeoutException(limit);
  if (race->error) std::rethrow_exception(race->error);
  if constexpr (!std::is_void_v<T>) co_return std::move(*race->value);
}

}  // namespace meridale
