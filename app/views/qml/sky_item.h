#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

#include <limits>
#include <memory>
#include <optional>

#include "views/sky_animator.h"
#include "views/sky_timeline.h"

namespace meridale {

class FrameScheduler;
class Ticker;

// A day-and-night sky: the gradient of a place's timeline at an hour (or of a fixed phase) with
// stars over it. Without an hour it shows the device's local time when its target is taken.
// Changes are animated on the frame scheduler's frames: swept along the hours at one place,
// crossfaded otherwise, applied at once when too small to see.
class SkyItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(Sky)
  // Hours since local midnight; NaN (the default) means now.
  Q_PROPERTY(double hour READ hour WRITE setHour NOTIFY skyChanged)
  // Solar events in hours; any invalid set gives sunrise 7, noon 12, sunset 18.
  Q_PROPERTY(double sunrise READ sunrise WRITE setSunrise NOTIFY skyChanged)
  Q_PROPERTY(double noon READ noon WRITE setNoon NOTIFY skyChanged)
  Q_PROPERTY(double sunset READ sunset WRITE setSunset NOTIFY skyChanged)
  // -1: none; else a SkyPhase (night 0 … dusk 6) shown whatever the hour.
  Q_PROPERTY(int phase READ phase WRITE setPhase NOTIFY skyChanged)
  Q_PROPERTY(
      bool enforceMinHeight READ enforceMinHeight WRITE setEnforceMinHeight NOTIFY skyChanged)
  Q_PROPERTY(double minHeight READ minHeight WRITE setMinHeight NOTIFY skyChanged)
  Q_PROPERTY(bool grayscale READ grayscale WRITE setGrayscale NOTIFY skyChanged)
  // Automatic: none with a fixed phase or greyscale, else sweeps and fades.
  Q_PROPERTY(Transition transition READ transition WRITE setTransition NOTIFY skyChanged)

 public:
  enum Transition { Automatic, None, Interpolated };
  Q_ENUM(Transition)

  explicit SkyItem(QQuickItem* parent = nullptr);
  ~SkyItem() override;
  // Frames come from the application's scheduler unless given another (tests step one).
  void setFrameScheduler(FrameScheduler& scheduler);
  Transition transition() const { return transition_; }
  void setTransition(Transition value);
  bool animating() const;

  double hour() const { return hour_; }
  void setHour(double value);
  double sunrise() const { return sunrise_; }
  void setSunrise(double value);
  double noon() const { return noon_; }
  void setNoon(double value);
  double sunset() const { return sunset_; }
  void setSunset(double value);
  int phase() const { return phase_; }
  void setPhase(int value);
  bool enforceMinHeight() const { return enforceMinHeight_; }
  void setEnforceMinHeight(bool value);
  double minHeight() const { return minHeight_; }
  void setMinHeight(double value);
  bool grayscale() const { return grayscale_; }
  void setGrayscale(bool value);

  // The frame painted now, as presented (greyscale stars at a fixed 0.3).
  SkyFrame currentFrame() const;
  void paint(QPainter* painter) override;

 signals:
  void skyChanged();

 private:
  template <typename T>
  void update(T& field, T value);
  SkyTarget currentTarget() const;
  SkyTransition effectiveTransition() const;
  SkyAnimator::Stamp stamp() const;
  void resolve();
  void onTick();

  double hour_ = std::numeric_limits<double>::quiet_NaN();
  double sunrise_ = std::numeric_limits<double>::quiet_NaN();
  double noon_ = std::numeric_limits<double>::quiet_NaN();
  double sunset_ = std::numeric_limits<double>::quiet_NaN();
  int phase_ = -1;
  bool enforceMinHeight_ = false;
  double minHeight_ = 200;
  bool grayscale_ = false;
  Transition transition_ = Automatic;
  FrameScheduler* scheduler_ = nullptr;
  std::optional<SkyAnimator> animator_;
  std::unique_ptr<Ticker> ticker_;
};

}  // namespace meridale
