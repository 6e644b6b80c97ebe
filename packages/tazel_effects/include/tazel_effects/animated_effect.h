#pragma once

#include <QString>
#include <QVariant>

#include <memory>

#include "tazel_effects/animated_effect_state.h"
#include "tazel_effects/effect_query_provider.h"
#include "tazel_effects/single_child_item.h"

namespace meridale {

// The driver view: runs its controller on the frame scheduler and publishes the curved value to
// the effect views below it. It starts when first shown (one-shot, or play at once), whenever its
// trigger changes, or when the driver inside it has finished (after last).
//
// In QML the settings are properties (durations in milliseconds, the curve by its name); a
// change after the driver is made is a rebuild with the new settings.
class AnimatedEffect : public SingleChildItem, public EffectQueryProvider {
  Q_OBJECT
  Q_PROPERTY(QVariant trigger READ trigger WRITE setTrigger NOTIFY settingsChanged)
  Q_PROPERTY(TriggerType type READ type WRITE setType NOTIFY settingsChanged)
  Q_PROPERTY(StartState startState READ startState WRITE setStartState NOTIFY settingsChanged)
  Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY settingsChanged)
  Q_PROPERTY(QString curve READ curve WRITE setCurve NOTIFY settingsChanged)
  Q_PROPERTY(qint64 repeat READ repeat WRITE setRepeat NOTIFY settingsChanged)
  Q_PROPERTY(bool reverse READ reverse WRITE setReverse NOTIFY settingsChanged)
  Q_PROPERTY(bool resetValues READ resetValues WRITE setResetValues NOTIFY settingsChanged)
  Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY settingsChanged)
  Q_PROPERTY(double value READ value NOTIFY valueChanged)

 public:
  enum TriggerType { OneShot, Trigger, AfterLast };
  Q_ENUM(TriggerType)
  enum StartState { Idle, PlayImmediately, UseCurrentValues };
  Q_ENUM(StartState)

  // For QML: a one-shot driver of no length on the shared scheduler until its settings are given.
  explicit AnimatedEffect(QQuickItem* parent = nullptr);
  // Without a scheduler the application's shared one drives it.
  AnimatedEffect(QQuickItem* child, AnimatedEffectConfig config,
                 FrameScheduler* scheduler = nullptr, QQuickItem* parent = nullptr);
  ~AnimatedEffect() override;

  // The view rebuilt with new settings; a changed trigger starts a run.
  void rebuild(AnimatedEffectConfig config);

  AnimatedEffectState& state() { return *state_; }
  EffectQuery effectQuery() override { return published_; }
  FrameScheduler& frameScheduler() override { return state_->scheduler(); }

  QVariant trigger() const { return state_->config().trigger; }
  void setTrigger(QVariant trigger);
  TriggerType type() const { return static_cast<TriggerType>(state_->config().type); }
  void setType(TriggerType type);
  StartState startState() const { return static_cast<StartState>(state_->config().startState); }
  void setStartState(StartState state);
  int duration() const;
  void setDuration(int milliseconds);
  QString curve() const { return QString::fromStdString(state_->config().curve.name()); }
  void setCurve(const QString& name);
  qint64 repeat() const { return state_->config().repeat; }
  void setRepeat(qint64 repeat);
  bool reverse() const { return state_->config().reverse; }
  void setReverse(bool reverse);
  bool resetValues() const { return state_->config().resetValues; }
  void setResetValues(bool resetValues);
  int delay() const;
  void setDelay(int milliseconds);
  double value() const { return published_.value; }

 signals:
  void settingsChanged();
  void valueChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void init();
  template <typename Change>
  void change(Change&& apply);
  void mountWhenShown();
  void stateChanged();

  std::unique_ptr<AnimatedEffectState> state_;
  EffectQuery published_;
};

// Above a chain of drivers: when the chain has finished, every driver below goes back to 0 and
// the innermost one starts again if it is one-shot.
class ResetAllAnimationsEffect : public SingleChildItem {
  Q_OBJECT

 public:
  explicit ResetAllAnimationsEffect(QQuickItem* parent = nullptr);
  explicit ResetAllAnimationsEffect(AnimatedEffect* child, QQuickItem* parent = nullptr);

  ResetAllAnimationsEffectState& state() { return state_; }

 private:
  ResetAllAnimationsEffectState state_;
};

}  // namespace meridale
