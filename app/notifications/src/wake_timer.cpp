/*
 * Calls back at a wall-clock instant, through a kernel timer watched by the event loop or, in the
 * manual variant, when its caller fires it. Both clear the aim before onWake runs, so the callback
 * may aim again from inside.
 */
#include "notifications/wake_timer.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace meridale {

RealtimeWakeTimer::RealtimeWakeTimer(QObject* parent) : QObject(parent) {
  fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) {
    qWarning("Reminder timer unavailable: %s", std::strerror(errno));
    return;
  }
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { ready(); });
}

RealtimeWakeTimer::~RealtimeWakeTimer() {
  // The notifier watches the descriptor, so it goes before the descriptor is closed.
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

void RealtimeWakeTimer::aimAt(TimePoint due) {
  aim_ = due;
  if (fd_ < 0) return;
  // Milliseconds since the epoch: 1500 becomes 1 s and 500000000 ns.
  const auto ms = due.time_since_epoch().count();
  itimerspec spec{};
  // An instant in the past fires at once; 0 would disarm, so aim at least at 1 ns.
  spec.it_value.tv_sec = ms > 0 ? ms / 1000 : 0;
  spec.it_value.tv_nsec = ms > 0 ? (ms % 1000) * 1000000 : 1;
  // The instant is absolute, and setting the system clock cancels the timer, which ready() sees as
  // ECANCELED.
  if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
    qWarning("Reminder timer not set: %s", std::strerror(errno));
  }
}

void RealtimeWakeTimer::disarm() {
  aim_.reset();
  if (fd_ < 0) return;
  itimerspec spec{};
  ::timerfd_settime(fd_, 0, &spec, nullptr);
}

void RealtimeWakeTimer::ready() {
  std::uint64_t expirations = 0;
  // ECANCELED: the wall clock was set; the caller aims again from the new time.
  if (::read(fd_, &expirations, sizeof expirations) < 0 && errno != ECANCELED) return;
  aim_.reset();
  if (onWake) onWake();
}

bool ManualWakeTimer::fireIfDue() {
  // An aim of exactly now is due; without an aim nothing fires.
  if (!aim_ || clock_.now() < *aim_) return false;
  wake();
  return true;
}

void ManualWakeTimer::wake() {
  aim_.reset();
  ++wakes_;
  if (onWake) onWake();
}

}  // namespace meridale
