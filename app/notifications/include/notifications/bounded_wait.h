#pragma once

#include <QCoroTask>

#include <chrono>
#include <stdexcept>

#include <services/timer_source.h>

namespace meridale {

// The wait for an operation ran out of time; the operation itself may still finish.
class WaitTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Waits for `task` at most `timeout`: its result, its error, or WaitTimeout.
QCoro::Task<void> waitAtMost(QCoro::Task<void> task, std::chrono::milliseconds timeout,
                             TimerSource& timers);

}  // namespace meridale
