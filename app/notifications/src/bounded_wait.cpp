/*
 * Puts a time limit on a task. waitAtMost() lets the task and a timer report to one shared
 * Completer and awaits its future, so the caller gets the task's end, its exception or a
 * WaitTimeout.
 */
#include "notifications/bounded_wait.h"

#include <services/completer.h>

#include <exception>
#include <string>

namespace meridale {
namespace {

QCoro::Task<void> runInto(QCoro::Task<void> task, Completer<void> done) {
  try {
    co_await std::move(task);
    done.complete();
  } catch (...) {
    done.completeError(std::current_exception());
  }
}

}  // namespace

QCoro::Task<void> waitAtMost(QCoro::Task<void> task, std::chrono::milliseconds timeout,
                             TimerSource& timers) {
  Completer<void> done;
  auto timer = timers.start(timeout, [done, timeout]() mutable {
    done.completeError(std::make_exception_ptr(
        WaitTimeout("No answer within " + std::to_string(timeout.count()) + " ms")));
  });
  // Not awaited: after a timeout the task still runs on, detached from the caller.
  runInto(std::move(task), done);
  auto future = done.future();
  try {
    co_await std::move(future);
  } catch (...) {
    timer->cancel();
    throw;
  }
  timer->cancel();
}

}  // namespace meridale
