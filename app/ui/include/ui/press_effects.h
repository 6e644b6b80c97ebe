#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

#include <memory>

#include "frames/frame_scheduler.h"
#include "tazel_effects/spring.h"

namespace meridale {

// Shrinks its content slightly while a pointer is held on it and springs it back on release
// (350 ms spring, no bounce). It only watches presses: the content keeps its own taps. The scale
// is the item's own, about its centre, so layout stays and input follows the drawn content.
// `active` false ignores presses and springs back at once.
class Pressable : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal depth READ depth WRITE setDepth NOTIFY changed)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
  Q_PROPERTY(bool held READ held NOTIFY changed)

 public:
  static constexpr double kSpringSeconds = 0.35;

  explicit Pressable(QQuickItem* parent = nullptr);

  void setScheduler(FrameScheduler* scheduler);

  qreal depth() const { return depth_; }
  void setDepth(qreal depth);
  bool active() const { return active_; }
  void setActive(bool active);
  bool held() const { return held_; }
  qreal target() const { return held_ && active_ ? 1 - depth_ : 1; }

 signals:
  void changed();

 protected:
  bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;

 private:
  void press();
  void release();
  void retarget();
  SpringMotion& motion();

  qreal depth_ = 0.04;
  bool active_ = true;
  bool held_ = false;
  QPointer<FrameScheduler> scheduler_;
  std::unique_ptr<SpringMotion> motion_;
};

// Makes its content pulse while `active`: it springs up to `peakScale`, back to 1, waits
// `interval` ms and starts again. Each start, stop and removal begins a new generation, so a
// loop left waiting on a motion or the timer ends at its next check; at most one timer waits.
class Nudge : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
  Q_PROPERTY(qreal peakScale READ peakScale WRITE setPeakScale NOTIFY changed)
  Q_PROPERTY(qreal springSeconds READ springSeconds WRITE setSpringSeconds NOTIFY changed)
  Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY changed)
  // How many pulses have begun rising.
  Q_PROPERTY(int pulses READ pulses NOTIFY changed)

 public:
  explicit Nudge(QQuickItem* parent = nullptr);
  ~Nudge() override;

  void setScheduler(FrameScheduler* scheduler);

  bool active() const { return active_; }
  void setActive(bool active);
  qreal peakScale() const { return peakScale_; }
  void setPeakScale(qreal scale);
  qreal springSeconds() const { return springSeconds_; }
  void setSpringSeconds(qreal seconds);
  int interval() const { return interval_; }
  void setInterval(int ms);
  int pulses() const { return pulses_; }
  bool timerPending() const { return timer_ != 0; }

 signals:
  void changed();

 protected:
  void componentComplete() override;

 private:
  bool isCurrent(int generation) const;
  void start();
  void pulse(int generation);
  void cancelTimer();
  SpringMotion& motion();
  FrameScheduler& scheduler() const;

  bool active_ = true;
  qreal peakScale_ = 1.035;
  qreal springSeconds_ = 1.0;
  int interval_ = 700;
  int pulses_ = 0;
  int generation_ = 0;
  FrameScheduler::CallbackId timer_ = 0;
  QPointer<FrameScheduler> scheduler_;
  std::unique_ptr<SpringMotion> motion_;
};

}  // namespace meridale
