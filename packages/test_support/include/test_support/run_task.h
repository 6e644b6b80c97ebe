#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "test_support/event_loop.h"

namespace meridale::testing {

// Runs a coroutine to its end on a nested event loop and returns its value or rethrows its
// exception (QCoro::waitFor loses exceptions).
template <typename T>
T runTask(QCoro::Task<T> task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
  auto await = [&]() -> QCoro::Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        result.emplace(co_await std::move(task));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto waiting = await();
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// What runTaskFor throws when the task has not ended in time.
class TaskTimedOut : public std::runtime_error {
 public:
  explicit TaskTimedOut(std::chrono::milliseconds timeout)
      : std::runtime_error("task did not end within " + std::to_string(timeout.count()) + " ms") {}
};

// As runTask, for a coroutine that waits on something outside the program (a bus, a socket, a
// timer of the system) and may never end: throws TaskTimedOut when it has not ended within
// `timeout` (10 s unless given). The task then runs on; when it ends later, its value is dropped.
template <typename T>
T runTaskFor(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  struct State {
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
  };
  auto state = std::make_shared<State>();
  auto await = [](QCoro::Task<T> task, std::shared_ptr<State> state) -> QCoro::Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        state->result.emplace(co_await std::move(task));
      }
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
  };
  auto waiting = await(std::move(task), state);
  if (!waitUntil([&] { return state->done; }, timeout)) throw TaskTimedOut(timeout);
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->result);
}

}  // namespace meridale::testing
