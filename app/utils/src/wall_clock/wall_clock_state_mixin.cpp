#include "utils/wall_clock/wall_clock_state_mixin.h"

#include <QEvent>

namespace meridale {

// Shown and hidden are the widget's ticker mode: a hidden subtree stops listening.
class WallClockStateMixin::VisibilityWatcher : public QObject {
 public:
  explicit VisibilityWatcher(WallClockStateMixin& owner) : owner_(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == owner_.host_) {
      if (event->type() == QEvent::Show) owner_.setTickerModeOff(false);
      if (event->type() == QEvent::Hide) owner_.setTickerModeOff(true);
    }
    return false;
  }

 private:
  WallClockStateMixin& owner_;
};

WallClockStateMixin::WallClockStateMixin(QWidget* host, WallClocks& clocks)
    : host_(host),
      clocks_(clocks),
      tickerModeOff_(!host->isVisible()),
      watcher_(std::make_unique<VisibilityWatcher>(*this)) {
  host_->installEventFilter(watcher_.get());
}

// The watcher goes first; Qt drops a deleted event filter by itself, so the host (possibly half
// destroyed already) is not touched here.
WallClockStateMixin::~WallClockStateMixin() {
  watcher_.reset();
  detach();
}

const ZonedDateTime& WallClockStateMixin::wallClockTime() const {
  // Taken on first need: the host's mode is not known while this base is being built.
  if (!currentTime_) currentTime_ = clocks_.nowAt(wallClockMode());
  return *currentTime_;
}

void WallClockStateMixin::wallClockTimeChanged() {
  host_->update();
}

void WallClockStateMixin::setTickerModeOff(bool off) {
  if (off == tickerModeOff_) return;
  tickerModeOff_ = off;
  sync();
}

void WallClockStateMixin::sync() {
  const WallClockMode mode = wallClockMode();
  const bool active = wallClockEnabled() && !tickerModeOff_;
  if (active && attached_ != nullptr && attached_->mode() == mode) return;
  detach();
  if (!active) return;
  WallClock& clock = clocks_.of(mode);
  listenerId_ = clock.addListener([this] { onTick(); });
  attached_ = &clock;
  currentTime_ = clock.value();
  seenRefreshes_ = clock.refreshes();
}

void WallClockStateMixin::detach() {
  if (attached_ == nullptr) return;
  attached_->removeListener(listenerId_);
  attached_ = nullptr;
  listenerId_ = 0;
}

void WallClockStateMixin::onTick() {
  if (attached_ == nullptr) return;
  const ZonedDateTime& value = attached_->value();
  if (currentTime_ && currentTime_->instant == value.instant &&
      currentTime_->zone.offset == value.zone.offset && seenRefreshes_ == attached_->refreshes()) {
    return;
  }
  currentTime_ = value;
  seenRefreshes_ = attached_->refreshes();
  wallClockTimeChanged();
}

void WallClockStateMixin::refreshWallClock() {
  const ZonedDateTime before = wallClockTime();
  sync();
  const ZonedDateTime& after = wallClockTime();
  if (before.instant != after.instant || before.zone.offset != after.zone.offset) {
    wallClockTimeChanged();
  }
}

}  // namespace meridale
