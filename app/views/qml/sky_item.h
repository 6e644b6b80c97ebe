#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <ui/superellipse.h>

#include "views/key_bytes.h"
#include "views/sky_animator.h"
#include "views/sky_timeline.h"

namespace meridale {

class FrameScheduler;
class SharedPictures;
class Ticker;
class TimeZoneLocation;
class WallClocks;

// A day-and-night sky: the gradient of a place's timeline at an hour (or of a fixed phase) with
// stars over it. Without an hour it shows now in `timeZone` (the device's zone when empty) and
// follows the minute wall clock while it is visible in a visible window; a fixed hour or phase
// never listens to the clock. Changes are animated on the frame scheduler's frames: swept along
// the hours at one place, crossfaded otherwise, applied at once when too small to see. Skies of
// the same look at the same size share one painted picture (and, in one window, one texture),
// shown in bands so that the software scene graph draws it without Qt's pool.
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
  // Above 0: clipped to a rounded superellipse of that corner radius.
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY skyChanged)
  // Valid: this flat colour instead of the sky (invalid, the default: the sky).
  Q_PROPERTY(QColor flatColor READ flatColor WRITE setFlatColor NOTIFY skyChanged)
  // Automatic: none with a fixed phase or greyscale, else sweeps and fades. Animated crossfades
  // every visible change over transitionDuration with transitionCurve.
  Q_PROPERTY(Transition transition READ transition WRITE setTransition NOTIFY skyChanged)
  Q_PROPERTY(
      int transitionDuration READ transitionDuration WRITE setTransitionDuration NOTIFY skyChanged)
  Q_PROPERTY(
      QString transitionCurve READ transitionCurve WRITE setTransitionCurve NOTIFY skyChanged)
  // In 0..255 colour units.
  Q_PROPERTY(
      double retargetThreshold READ retargetThreshold WRITE setRetargetThreshold NOTIFY skyChanged)
  // The zone of "now" (an IANA id); empty: the device's.
  Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone NOTIFY skyChanged)
  // The opacity of the sky layer (not of the items over it), animated over opacityDuration with
  // opacityCurve whenever it changes.
  Q_PROPERTY(double skyOpacity READ skyOpacity WRITE setSkyOpacity NOTIFY skyChanged)
  Q_PROPERTY(int opacityDuration READ opacityDuration WRITE setOpacityDuration NOTIFY skyChanged)
  Q_PROPERTY(QString opacityCurve READ opacityCurve WRITE setOpacityCurve NOTIFY skyChanged)
  Q_PROPERTY(bool following READ following NOTIFY followingChanged)
  // True when light text reads better over the upper half of the sky it settles on.
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

 public:
  enum Transition { Automatic, None, Interpolated, Animated };
  Q_ENUM(Transition)

  explicit SkyItem(QQuickItem* parent = nullptr);
  ~SkyItem() override;
  // Frames come from the application's scheduler unless given another (tests step one).
  void setFrameScheduler(FrameScheduler& scheduler);
  // The wall clocks "now" comes from (the process's unless given others; tests step their own).
  void setWallClocks(WallClocks& clocks);
  Transition transition() const { return transition_; }
  void setTransition(Transition value);
  bool animating() const;

  int transitionDuration() const { return transitionDuration_; }
  void setTransitionDuration(int value);
  QString transitionCurve() const { return transitionCurve_; }
  void setTransitionCurve(const QString& value);
  double retargetThreshold() const { return retargetThreshold_; }
  void setRetargetThreshold(double value);
  QString timeZone() const { return timeZone_; }
  void setTimeZone(const QString& value);
  double skyOpacity() const { return skyOpacity_; }
  void setSkyOpacity(double value);
  int opacityDuration() const { return opacityDuration_; }
  void setOpacityDuration(int value);
  QString opacityCurve() const { return opacityCurve_; }
  void setOpacityCurve(const QString& value);
  // The layer's opacity painted now.
  double paintedOpacity() const;
  bool following() const { return clockListener_.has_value(); }
  bool dark() const { return dark_; }
  // The colours the sky settles on down the band behind `box` (in the item's coordinates), from
  // its top to its bottom in `samples` steps, and those of the stars under it; none while the sky
  // is hidden. The sky is lighter at its top by day: a text lower down may want the other ink.
  std::vector<QColor> colorsBehind(const QRectF& box, int samples = 9) const;
  // Appends everything colorsBehind's answer for a box depends on beside the box: two skies
  // that append the same give the same colours behind the same box.
  void appendColorsKey(KeyBytes& key) const;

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
  double radius() const { return radius_; }
  void setRadius(double value);
  QColor flatColor() const { return flatColor_; }
  void setFlatColor(const QColor& value);

  // The frame painted now, as presented (greyscale stars at a fixed 0.3).
  SkyFrame currentFrame() const;
  void paint(QPainter* painter) override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 signals:
  void skyChanged();
  void followingChanged();
  void darkChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  // The frame to paint now (the first call takes the target without a transition).
  SkyFrame frameToPaint();
  // The sky of `frame` over `area` at full opacity, clipped to `radius` when it has one.
  void paintFrame(QPainter& painter, const SkyFrame& frame, QSizeF area) const;
  // The picture this item shows of `frame` over `area`, at full opacity.
  virtual void paintShape(QPainter& painter, const SkyFrame& frame, QSizeF area) const;
  // Appends to a picture's key what paintShape draws beyond what this class paints.
  virtual void appendShapeToKey(QByteArray& key) const;
  // The shape paintShape clips the sky to, when it is a rounded superellipse (square with no
  // radius): such skies are shown from parts (see SkyNode) rather than one picture.
  virtual std::optional<CornerRadii> shapeRadii() const;
  // The device rows in a band of such a sky's whole pieces (see SkyNode::kBandRows).
  virtual int bandRows() const;
  // Where this kind of sky keeps its pictures.
  virtual SharedPictures& pictures() const;

 private:
  template <typename T>
  void update(T& field, T value);
  SkyTarget currentTarget() const;
  SkyTransition effectiveTransition() const;
  SkyAnimator::Stamp stamp() const;
  void resolve();
  void refreshDark();
  void onTick();
  void ensureTicker();
  WallClocks& clocks() const;
  // Listens to the minute clock exactly while following now in a visible tree.
  void syncClock();
  bool tickersEnabled() const;

  double hour_ = std::numeric_limits<double>::quiet_NaN();
  double sunrise_ = std::numeric_limits<double>::quiet_NaN();
  double noon_ = std::numeric_limits<double>::quiet_NaN();
  double sunset_ = std::numeric_limits<double>::quiet_NaN();
  int phase_ = -1;
  bool enforceMinHeight_ = false;
  double minHeight_ = 200;
  bool grayscale_ = false;
  double radius_ = 0;
  QColor flatColor_;
  Transition transition_ = Automatic;
  int transitionDuration_ = 300;
  QString transitionCurve_ = QStringLiteral("easeInOut");
  double retargetThreshold_ = 2;
  QString timeZone_;
  std::shared_ptr<const TimeZoneLocation> zone_;
  bool dark_ = false;
  double skyOpacity_ = 1;
  int opacityDuration_ = 300;
  QString opacityCurve_ = QStringLiteral("easeInOut");
  // The opacity run: from, to, and when it started (frame time); none when settled.
  double opacityFrom_ = 1;
  std::optional<SkyAnimator::Stamp> opacityStart_;
  FrameScheduler* scheduler_ = nullptr;
  WallClocks* clocks_ = nullptr;
  std::optional<std::uint64_t> clockListener_;
  QMetaObject::Connection windowVisibility_;
  std::optional<SkyAnimator> animator_;
  std::unique_ptr<Ticker> ticker_;
};

}  // namespace meridale
