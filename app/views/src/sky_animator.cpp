/*
 * Moves the sky from one target to the next over time, either by fading between two frames or by
 * sweeping the hour along one day's timeline. A call to apply picks an immediate commit, a sweep
 * or a fade, and start then sets the length of the run. tick ends a run whose time is up, and
 * frame works out the sky for the latest time seen. That time is kept in now_ and does not go
 * backwards, so a late or repeated stamp cannot rewind a run.
 */
#include "views/sky_animator.h"

#include <algorithm>
#include <cmath>

namespace meridale {

using std::chrono::milliseconds;

SkyTransition SkyTransition::animated(milliseconds duration, Curve curve,
                                      double retargetThreshold) {
  SkyTransition t;
  t.kind = Kind::animated;
  t.duration = duration;
  t.curve = std::move(curve);
  t.retargetThreshold = retargetThreshold;
  return t;
}

SkyTransition SkyTransition::interpolated() {
  SkyTransition t;
  t.kind = Kind::interpolated;
  t.duration = milliseconds(300);
  t.curve = Curve::easeInOut();
  t.retargetThreshold = 2.0;
  t.minDuration = milliseconds(50);
  t.maxSweepHours = 4;
  t.overflow = SkySweepOverflow::crossfade;
  return t;
}

SkyFrame skyFrameFor(const SkyTarget& target) {
  if (const auto* hour = std::get_if<SkyHourTarget>(&target)) {
    return SkyTimeline::of(hour->events)->frameAt(hour->hour);
  }
  return SkyFrame::forPhase(std::get<SkyPhaseTarget>(target).phase);
}

SkyAnimator::SkyAnimator(SkyTarget initial, SkyTransition transition)
    : transition_(std::move(transition)),
      target_(initial),
      targetFrame_(skyFrameFor(initial)),
      fadeFrom_(targetFrame_) {}

void SkyAnimator::setTransition(SkyTransition transition) {
  transition_ = std::move(transition);
  if (transition_.kind == SkyTransition::Kind::none && running()) settle();
}

double SkyAnimator::progress() const {
  // A run without length counts as finished, which also avoids a division by zero.
  if (runDuration_.count() <= 0) return 1;
  const double t = double((now_ - runStart_).count()) / double(runDuration_.count());
  return transition_.curve.transform(std::clamp(t, 0.0, 1.0));
}

double SkyAnimator::liveHour() const {
  if (run_ == Run::sweep) return wrap24(sweepFrom_ + sweepArc_ * progress());
  return std::get<SkyHourTarget>(target_).hour;
}

SkyFrame SkyAnimator::frame() const {
  switch (run_) {
    case Run::idle:
      return targetFrame_;
    case Run::fade:
      return SkyFrame::lerp(fadeFrom_, targetFrame_, progress());
    case Run::sweep:
      return sweepTimeline_->frameAt(liveHour());
  }
  return targetFrame_;
}

void SkyAnimator::apply(const SkyTarget& target, Stamp now) {
  now_ = std::max(now_, now);
  tick(now_);
  if (target == target_) return;
  const SkyFrame next = skyFrameFor(target);
  const SkyFrame current = frame();
  // Below the threshold the sky jumps to the target and any run under way ends. With a threshold
  // of 2.0, a largest channel difference of 1 in 255 is committed at once.
  if (current.deltaTo(next) < transition_.retargetThreshold) {
    commit(target, next);
    return;
  }
  const auto* from = std::get_if<SkyHourTarget>(&target_);
  const auto* to = std::get_if<SkyHourTarget>(&target);
  // A sweep needs two hours under the same sun. During a fade the shown colours belong to no hour,
  // so a new target fades on from them.
  const bool canSweep = transition_.kind == SkyTransition::Kind::interpolated && from && to &&
                        from->events == to->events && run_ != Run::fade;
  bool sweep = false;
  if (canSweep) {
    const double start = liveHour();
    const double arc = signedArc(start, to->hour);
    // With a limit of 4 hours, 23 to 2 is an arc of 3 and sweeps, while 8 to 14 is an arc of 6 and
    // goes by the overflow setting.
    if (std::abs(arc) < transition_.maxSweepHours ||
        transition_.overflow == SkySweepOverflow::sweep) {
      sweep = true;
      sweepFrom_ = start;
      sweepArc_ = arc;
    } else if (transition_.overflow == SkySweepOverflow::commit) {
      commit(target, next);
      return;
    }
  }
  if (sweep) {
    sweepTimeline_ = SkyTimeline::of(to->events);
    run_ = Run::sweep;
  } else {
    fadeFrom_ = current;
    run_ = Run::fade;
  }
  // The target changes after frame() and liveHour() have been read, because both depend on the old
  // one.
  target_ = target;
  targetFrame_ = next;
  start(now_);
}

void SkyAnimator::start(Stamp now) {
  const std::optional<Stamp> last = lastRunStart_;
  lastRunStart_ = now;
  switch (transition_.kind) {
    case SkyTransition::Kind::none:
      runDuration_ = milliseconds(0);
      break;
    case SkyTransition::Kind::animated:
      runDuration_ = transition_.duration;
      break;
    case SkyTransition::Kind::interpolated:
      if (!last) {
        runDuration_ = transition_.duration;
      } else {
        // Runs last as long as the gap between their starts, within bounds: with 50 and 300 ms, a
        // gap of 120 ms gives 120 and a gap of 10 ms gives 50. The min keeps the clamp's bounds in
        // order when the duration is below the minimum.
        const milliseconds low = std::min(transition_.minDuration, transition_.duration);
        runDuration_ = std::clamp(now - *last, low, transition_.duration);
      }
      break;
  }
  runStart_ = now;
  if (runDuration_.count() <= 0) run_ = Run::idle;
}

void SkyAnimator::tick(Stamp now) {
  now_ = std::max(now_, now);
  if (running() && now_ - runStart_ >= runDuration_) run_ = Run::idle;
}

void SkyAnimator::settle() {
  run_ = Run::idle;
}

void SkyAnimator::commit(const SkyTarget& target, const SkyFrame& frame) {
  target_ = target;
  targetFrame_ = frame;
  run_ = Run::idle;
}

}  // namespace meridale
