#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

#include <algorithm>

namespace meridale {

// Qt Quick's own animations (transitions, Behaviors) on a clock that moves only when a test
// steps it.
class StepAnimations : public QAnimationDriver {
 public:
  StepAnimations() { install(); }
  ~StepAnimations() override { uninstall(); }

  // Animations register with the timer through queued calls, so pending events run first.
  void step(qint64 ms) {
    QCoreApplication::processEvents();
    for (qint64 left = ms; left > 0; left -= 16) {
      now_ += std::min<qint64>(16, left);
      advance();
      QCoreApplication::processEvents();
    }
  }
  qint64 elapsed() const override { return now_; }

 private:
  qint64 now_ = 0;
};

}  // namespace meridale
