#pragma once

#include <QVariant>

#include <memory>

#include "tazel_effects/animated_effect_state.h"
#include "tazel_effects/effect_query_provider.h"
#include "tazel_effects/single_child_widget.h"

namespace meridale {

// The driver view: runs its controller on the frame scheduler and publishes the curved value to
// the effect views below it. It starts when first shown (one-shot, or play at once), whenever its
// trigger changes, or when the driver inside it has finished (after last).
class AnimatedEffect : public SingleChildWidget, public EffectQueryProvider {
 public:
  // Without a scheduler the application's shared one drives it.
  AnimatedEffect(QWidget* child, AnimatedEffectConfig config, FrameScheduler* scheduler = nullptr,
                 QWidget* parent = nullptr);
  ~AnimatedEffect() override;

  // The view rebuilt with new settings; a changed trigger starts a run.
  void rebuild(AnimatedEffectConfig config);
  void setTrigger(QVariant trigger);

  AnimatedEffectState& state() { return *state_; }
  EffectQuery effectQuery() override { return published_; }
  FrameScheduler& frameScheduler() override { return state_->scheduler(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void stateChanged();

  std::unique_ptr<AnimatedEffectState> state_;
  EffectQuery published_;
};

// Above a chain of drivers: when the chain has finished, every driver below goes back to 0 and
// the innermost one starts again if it is one-shot.
class ResetAllAnimationsEffect : public SingleChildWidget {
 public:
  explicit ResetAllAnimationsEffect(AnimatedEffect* child, QWidget* parent = nullptr);

  ResetAllAnimationsEffectState& state() { return state_; }

 private:
  ResetAllAnimationsEffectState state_;
};

}  // namespace meridale
