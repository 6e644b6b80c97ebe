#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace meridale {

// Logs an exception that escaped a task nobody awaits (QCoro would drop it silently).
void logDetachedTaskFailure(const std::string& label, std::exception_ptr error);

// Runs `task` with nobody waiting for it. The task itself holds only a weak reference to its
// owner and checks it after every wait; this helper adds the two things such a task cannot do
// for itself: an exception that escapes it is logged under `label`, and the continuation `then`
// is dropped when the owner is gone by the time the task ends.
template <typename Owner>
void detachTask(std::weak_ptr<Owner> owner, std::string label, QCoro::Task<void> task,
                std::function<void()> then = {}) {
  [](std::weak_ptr<Owner> owner, std::string label, QCoro::Task<void> task,
     std::function<void()> then) -> QCoro::Task<void> {
    try {
      co_await std::move(task);
    } catch (...) {
      logDetachedTaskFailure(label, std::current_exception());
      co_return;
    }
    if (then && !owner.expired()) then();
  }(std::move(owner), std::move(label), std::move(task), std::move(then));
}

template <typename Owner, typename T>
void detachTask(std::weak_ptr<Owner> owner, std::string label, QCoro::Task<T> task,
                std::function<void(T)> then = {}) {
  [](std::weak_ptr<Owner> owner, std::string label, QCoro::Task<T> task,
     std::function<void(T)> then) -> QCoro::Task<void> {
    try {
      T result = co_await std::move(task);
      if (then && !owner.expired()) then(std::move(result));
    } catch (...) {
      logDetachedTaskFailure(label, std::current_exception());
    }
  }(std::move(owner), std::move(label), std::move(task), std::move(then));
}

}  // namespace meridale
