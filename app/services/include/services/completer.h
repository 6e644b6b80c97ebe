#pragma once

#include <QCoroTask>

#include <state/action.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace meridale {

// A one-shot result that any number of coroutines can wait for. Completing it resumes the
// waiters on the completing call's stack, but never inside an open action scope: there they
// resume once the scope has closed, so that they read current derived values. A second
// completion is ignored.
template <typename T = void>
class Completer {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  struct State {
    bool done = false;
    std::optional<Stored> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
  };

  // Trivially destructible on purpose: g++ 12 may destroy a co_await operand twice. The
  // awaiting frame keeps the state alive.
  struct Awaiter {
    State* state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
    void await_resume() const noexcept {}
  };

 public:
  Completer() : state_(std::make_shared<State>()) {}

  bool isCompleted() const { return state_->done; }

  template <typename U = T>
  requires(!std::is_void_v<U>) bool complete(U value) {
    if (state_->done) return false;
    state_->value = std::move(value);
    return finish();
  }
  template <typename U = T>
  requires std::is_void_v<U>
  bool complete() {
    if (state_->done) return false;
    state_->value = std::monostate{};
    return finish();
  }
  bool completeError(std::exception_ptr error) {
    if (state_->done) return false;
    state_->error = std::move(error);
    return finish();
  }

  // Waits for the completion; rethrows its error.
  QCoro::Task<T> future() const {
    auto state = state_;
    co_await Awaiter{state.get()};
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) co_return *state->value;
  }

 private:
  bool finish() {
    // The state may lose its last owner while the waiters run.
    auto state = state_;
    state->done = true;
    ActionScope::afterGroup([state] {
      auto waiters = std::move(state->waiters);
      state->waiters.clear();
      for (auto handle : waiters) handle.resume();
    });
    return true;
  }

  std::shared_ptr<State> state_;
};

}  // namespace meridale
