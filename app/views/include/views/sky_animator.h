#pragma once

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include <tazel_effects/curve.h>

#include "views/sky_timeline.h"

namespace meridale {

enum class SkySweepOverflow { crossfade, commit, sweep };

// How a sky moves to a new target. `none` applies every change at once, `animated` crossfades
// each visible change over `duration`, `interpolated` sweeps along the timeline or fades with a
// run length that follows the rate of change.
struct SkyTransition {
  enum class Kind { none, animated, interpolated };
  Kind kind = Kind::none;
  std::chrono::milliseconds duration{0};
  Curve curve;
  double retargetThreshold = std::numeric_limits<double>::infinity();  // 0..255 colour units
  std::chrono::milliseconds minDuration{0};
  double maxSweepHours = 0;
  SkySweepOverflow overflow = SkySweepOverflow::crossfade;

  static SkyTransition none() { return {}; }
  static SkyTransition animated(std::chrono::milliseconds duration, Curve curve,
                                double retargetThreshold);
  // 300 ms ease-in-out, threshold 2, runs of 50 to 300 ms, sweeps up to 4 hours.
  static SkyTransition interpolated();

  friend bool operator==(const SkyTransition&, const SkyTransition&) = default;
};

struct SkyHourTarget {
  double hour = 0;
  SkySolarEvents events;
  friend bool operator==(const SkyHourTarget&, const SkyHourTarget&) = default;
};
struct SkyPhaseTarget {
  SkyPhase phase = SkyPhase::night;
  friend bool operator==(const SkyPhaseTarget&, const SkyPhaseTarget&) = default;
};
using SkyTarget = std::variant<SkyHourTarget, SkyPhaseTarget>;

SkyFrame skyFrameFor(const SkyTarget& target);

// The moving part of a sky, without painting: where it is going, the run in progress, and the
// frame to show at a frame time stamp. Time comes only from the stamps the caller passes (the
// frame scheduler's), so tests step it by hand.
class SkyAnimator {
 public:
  using Stamp = std::chrono::milliseconds;
  enum class Run { idle, fade, sweep };

  SkyAnimator(SkyTarget initial, SkyTransition transition);

  void setTransition(SkyTransition transition);
  const SkyTransition& transition() const { return transition_; }

  // A new target at frame time `now`: ignored when equal, committed at once when the change
  // is below the threshold, else faded or swept from what is on screen.
  void apply(const SkyTarget& target, Stamp now);
  // Advances the run to `now`; the run ends (idle) once its duration has passed.
  void tick(Stamp now);
  // Ends any run on the target frame.
  void settle();

  Run run() const { return run_; }
  bool running() const { return run_ != Run::idle; }
  std::chrono::milliseconds runDuration() const { return runDuration_; }
  const SkyTarget& target() const { return target_; }
  // The frame to paint now.
  SkyFrame frame() const;

 private:
  double progress() const;
  double liveHour() const;
  void start(Stamp now);
  void commit(const SkyTarget& target, const SkyFrame& frame);

  SkyTransition transition_;
  SkyTarget target_;
  SkyFrame targetFrame_;
  Run run_ = Run::idle;
  SkyFrame fadeFrom_;
  std::shared_ptr<const SkyTimeline> sweepTimeline_;
  double sweepFrom_ = 0;
  double sweepArc_ = 0;
  Stamp runStart_{0};
  Stamp now_{0};
  std::chrono::milliseconds runDuration_{0};
  std::optional<Stamp> lastRunStart_;
};

}  // namespace meridale
