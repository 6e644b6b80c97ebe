/*
 * Adds up the real time between timer ticks, with each step clamped, into the time shown, from
 * which the day fraction is computed; starting, stopping or changing the interval begins the
 * measuring anew.
 */
#include "day_cycle_clock.h"

#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace meridale {

double DayCycleClock::fractionAt(double elapsedMs) {
  // An elapsed time of 10000.7 ms gives 10000 / 8000 = 1.25 and so the fraction 0.25; subtracting
  // the floor keeps a negative time in [0, 1) too, -2000 ms giving 0.75.
  const double day = std::floor(elapsedMs) / kDayMs;
  return day - std::floor(day);
}

void DayCycleClock::setRunning(bool value) {
  if (running_ == value) return;
  running_ = value;
  restart();
  emit runningChanged();
}

void DayCycleClock::setInterval(int value) {
  value = std::max(1, value);
  if (interval_ == value) return;
  interval_ = value;
  // A running timer keeps its old interval until it is started again.
  if (running_) restart();
  emit intervalChanged();
}

void DayCycleClock::setElapsed(double value) {
  if (elapsed_ == value) return;
  elapsed_ = value;
  emit elapsedChanged();
}

void DayCycleClock::advance(double ms) {
  const double step = std::clamp(ms, 0.0, kLongestStepMs);
  if (step == 0) return;
  elapsed_ += step;
  emit elapsedChanged();
}

void DayCycleClock::restart() {
  // Time out of sight is not shown: the first step after a start only sets the mark.
  steppedAt_.invalidate();
  if (running_) {
    timer_.start(interval_, Qt::PreciseTimer, this);
  } else {
    timer_.stop();
  }
}

void DayCycleClock::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  if (steppedAt_.isValid()) {
    advance(static_cast<double>(steppedAt_.restart()));
  } else {
    steppedAt_.start();
  }
}

}  // namespace meridale
