#pragma once

#include <QtQml/qqmlregistration.h>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

namespace meridale {

// The welcome band's time: while running it moves on in steps of `interval` ms of the monotonic
// clock, and gives the band's day fraction, a whole day every 8 s of time shown. A step that
// comes late (a busy machine) moves it no farther than a tenth of a second; stopped (the window
// out of sight) it keeps its time and goes on from there when it runs again.
class DayCycleClock : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
  Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
  // Time shown since the clock was made, in ms, and the day fraction it stands at.
  Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)
  Q_PROPERTY(double fraction READ fraction NOTIFY elapsedChanged)

 public:
  static constexpr double kDayMs = 8000;
  static constexpr double kLongestStepMs = 100;

  using QObject::QObject;

  // The day fraction after `elapsedMs` of time shown (its whole milliseconds).
  static double fractionAt(double elapsedMs);

  bool running() const { return running_; }
  void setRunning(bool value);
  int interval() const { return interval_; }
  void setInterval(int value);
  double elapsed() const { return elapsed_; }
  void setElapsed(double value);
  double fraction() const { return fractionAt(elapsed_); }

  // Moves the time shown on by `ms` (a negative time by none, a late step's by at most
  // kLongestStepMs).
  void advance(double ms);

 signals:
  void runningChanged();
  void intervalChanged();
  void elapsedChanged();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  void restart();

  bool running_ = false;
  int interval_ = 50;
  double elapsed_ = 0;
  QBasicTimer timer_;
  QElapsedTimer steppedAt_;  // since the last step; invalid before the first
};

}  // namespace meridale
