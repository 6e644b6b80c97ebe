#include "clock_step_watcher.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include <sys/timerfd.h>
#include <unistd.h>

#include "tazel_logger/tazel_logger.h"
#include "utils/wall_clock/app_lifecycle.h"

namespace meridale {
namespace {

// Slewing by time sync moves the clock by well under a millisecond a second; a change this large
// within one check is a step.
constexpr std::chrono::milliseconds kStepThreshold{500};

bool visible(AppLifecycleState state) {
  return state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
}

}  // namespace

ClockStepWatcher::ClockStepWatcher(std::function<void()> onStep, AppLifecycle* lifecycle,
                                   QObject* parent)
    : QObject(parent), onStep_(std::move(onStep)) {
  if (!startKernelTimer()) startPolling(lifecycle);
}

void ClockStepWatcher::stepped() {
  if (onStep_) onStep_();
}

ClockStepWatcher::~ClockStepWatcher() {
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

bool ClockStepWatcher::startKernelTimer() {
  fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0 || !armKernelTimer()) {
    TazelLogger::warning<ClockStepWatcher>(
        "The wall clock's steps are checked once a second",
        {.data = Json{{"error", std::string(std::strerror(errno))}}, .method = "startKernelTimer"});
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  }
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { kernelTimerReady(); });
  return true;
}

// An aim a century away never fires by itself; the kernel cancels it on any set of the clock.
bool ClockStepWatcher::armKernelTimer() {
  itimerspec spec{};
  spec.it_value.tv_sec = std::time(nullptr) + std::time_t{100} * 365 * 24 * 3600;
  return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void ClockStepWatcher::kernelTimerReady() {
  std::uint64_t expirations = 0;
  const bool stepped = ::read(fd_, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
  // A cancelled timer stays disarmed until aimed again.
  armKernelTimer();
  if (stepped) this->stepped();
}

void ClockStepWatcher::startPolling(AppLifecycle* lifecycle) {
  poll_ = new QTimer(this);
  poll_->setInterval(std::chrono::seconds(1));
  QObject::connect(poll_, &QTimer::timeout, this, [this] { poll(); });
  baseline_ = wallLessMonotonic();
  if (lifecycle == nullptr) {
    poll_->start();
    return;
  }
  if (visible(lifecycle->state())) poll_->start();
  // Out of sight the clocks do not run, and they read the time afresh when they come back.
  QObject::connect(lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
    if (!visible(state)) {
      poll_->stop();
    } else if (!poll_->isActive()) {
      baseline_ = wallLessMonotonic();
      poll_->start();
    }
  });
}

void ClockStepWatcher::poll() {
  const auto now = wallLessMonotonic();
  const auto moved = now - baseline_;
  baseline_ = now;
  if (moved > kStepThreshold || moved < -kStepThreshold) stepped();
}

std::chrono::milliseconds ClockStepWatcher::wallLessMonotonic() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()) -
         duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
}

}  // namespace meridale
