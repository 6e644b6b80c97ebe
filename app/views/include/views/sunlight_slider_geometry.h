#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace meridale {

// A point of the sunlight slider: a day fraction for callers, a position on the curve inside the
// render object. The label travels along and is never drawn by the slider; the offset is the
// stacking offset of a sun that overlaps an earlier one.
template <typename V>
struct SunPoint {
  V value{};
  std::optional<QString> label;
  QPointF offset;

  friend bool operator==(const SunPoint&, const SunPoint&) = default;
};

// A quadratic (three points) or cubic (four points) Bézier segment of the sun curve.
struct CurveSegment {
  std::vector<QPointF> points;

  QPointF start() const { return points.front(); }
  QPointF end() const { return points.back(); }
  QPointF at(double t) const;
  friend bool operator==(const CurveSegment&, const CurveSegment&) = default;
};

// The parameter at which `segment` reaches x, by bisection; 0 at or before its start, 1 at or
// after its end.
double bezierTForX(const CurveSegment& segment, double x);

// The fraction of a day a duration since local midnight is, from its whole milliseconds.
double dayFractionOf(std::chrono::milliseconds sinceMidnight);

// How the sun keeps a day, from its sunrise, noon and sunset since local midnight (as the
// location model gives them): it rises and sets (a sunset past midnight lies beyond one day, a
// sunrise before it below 0), never sets (24 hours from sunrise to sunset) or never rises (all
// three alike).
enum class SliderSunDay { risesAndSets, polarDay, polarNight };
SliderSunDay sliderSunDay(std::chrono::milliseconds sunrise, std::chrono::milliseconds noon,
                          std::chrono::milliseconds sunset);

// Fixed horizontal and vertical visual density of the theme; only the horizontal part is read.
struct VisualDensity {
  double horizontal = 0;
  double vertical = 0;
  friend bool operator==(const VisualDensity&, const VisualDensity&) = default;
};

// The layout state and properties of the slider's drawing: sizes, the sun curve, the suns and
// the selector on it. Pure: setters report what they invalidated, layout() and the point
// calculation do the work, the painter only reads.
class SunlightSliderRenderObject {
 public:
  using Duration = std::optional<std::chrono::milliseconds>;

  // What a property change asks for, accumulated until taken.
  enum Need : std::uint8_t { none = 0, paint = 1, layoutPass = 2 };

  SunlightSliderRenderObject();

  // Colours, in declaration order.
  void setHorizonLineColor(QColor value);
  void setNightLineColor(QColor value);
  void setDayLineColor(QColor value);
  void setSunAboveHorizonColor(QColor value);
  void setSunBelowHorizonColor(QColor value);
  void setSelectorColor(QColor value);
  QColor horizonLineColor() const { return horizonLineColor_; }
  QColor nightLineColor() const { return nightLineColor_; }
  QColor dayLineColor() const { return dayLineColor_; }
  QColor sunAboveHorizonColor() const { return sunAboveHorizonColor_; }
  QColor sunBelowHorizonColor() const { return sunBelowHorizonColor_; }
  QColor selectorColor() const { return selectorColor_; }
  // The ink of the solar-event label: the view chooses it from the sky behind the label.
  void setEventLabelColor(QColor value);
  QColor eventLabelColor() const { return eventLabelColor_; }
  // The ink of a group's average and median letters, chosen likewise from what lies behind them.
  void setMarkerLabelColor(QColor value);
  QColor markerLabelColor() const { return markerLabelColor_; }

  void setFixedTimes(std::vector<SunPoint<double>> value);
  const std::vector<SunPoint<double>>& fixedTimes() const { return fixedTimes_; }
  void setMobileTime(std::optional<double> value);
  std::optional<double> mobileTime() const { return mobileTime_; }
  void setTopWavePadding(double value);
  double topWavePadding() const { return topWavePadding_; }
  void setBottomWavePadding(double value);
  double bottomWavePadding() const { return bottomWavePadding_; }
  void setSunRadius(double value);
  double sunRadius() const { return sunRadius_; }
  void setCurveStrokeWidth(double value);
  double curveStrokeWidth() const { return curveStrokeWidth_; }
  void setShowHorizonLine(bool value);
  bool showHorizonLine() const { return showHorizonLine_; }
  void setExtendOutsideEdges(bool value);
  bool extendOutsideEdges() const { return extendOutsideEdges_; }
  void setShowSolarEvents(bool value);
  // The rounded outline the slider is seen through, in its own coordinates (radii: top left,
  // top right, bottom right, bottom left), as its card's: the day and night lines stop at its
  // corners as the card's sky does. A null rectangle: none.
  void setShape(QRectF rect, std::array<double, 4> radii);
  QRectF shapeRect() const { return shapeRect_; }
  const std::array<double, 4>& shapeRadii() const { return shapeRadii_; }
  bool showSolarEvents() const { return showSolarEvents_; }
  void setSunriseLabel(QString value);
  void setHighNoonLabel(QString value);
  void setSunsetLabel(QString value);
  void setAverageLabel(QString value);
  void setMedianLabel(QString value);
  void setAverageMedianLabel(QString value);
  const QString& sunriseLabel() const { return sunriseLabel_; }
  const QString& highNoonLabel() const { return highNoonLabel_; }
  const QString& sunsetLabel() const { return sunsetLabel_; }
  const QString& averageLabel() const { return averageLabel_; }
  const QString& medianLabel() const { return medianLabel_; }
  const QString& averageMedianLabel() const { return averageMedianLabel_; }
  void setSunrise(Duration value);
  void setNoon(Duration value);
  void setSunset(Duration value);
  Duration sunrise() const { return sunrise_; }
  Duration noon() const { return noon_; }
  Duration sunset() const { return sunset_; }
  void setForcedHeight(double value);
  double forcedHeight() const { return forcedHeight_; }
  void setAverage(std::optional<double> value);
  std::optional<double> average() const { return average_; }
  void setMedian(std::optional<double> value);
  std::optional<double> median() const { return median_; }
  void setVisualDensity(std::optional<VisualDensity> value);
  std::optional<VisualDensity> visualDensity() const { return visualDensity_; }

  // Returns what the changes since the last call asked for, and forgets it.
  std::uint8_t takeNeeds();

  // Layout under constraints: the width is the maximum width (bounded); the box is `_height`
  // tall (clamped to the height constraints) while the drawing spans `_top` to `_bot`.
  QSizeF layout(double maxWidth, double minHeight = 0,
                double maxHeight = std::numeric_limits<double>::infinity());
  bool laidOut() const { return laidOut_; }
  QSizeF size() const { return size_; }

  double intrinsicHeight() const { return forcedHeight_; }
  // The horizon.
  double baseline() const { return middle_; }
  // Anywhere inside the box.
  bool hitTest(QPointF position) const;

  // One point, three solar events and all their times shown: group sliders never show events.
  bool hasSolarEvents() const;
  // With solar events: how the sun keeps the day. Only a day on which it rises and sets has a
  // sunrise and a sunset to mark and name; the others have their noon alone.
  SliderSunDay sunDay() const;
  // With solar events: the day's sun rises after midnight and sets before the next one, so the
  // four segments of the solar curve span the day.
  bool sunWithinDay() const;
  // The event's day fraction × `_width`; none without that event.
  std::optional<double> eventX(const Duration& event) const;
  std::optional<double> eventFraction(const Duration& event) const;

  // The point of the curve at day fraction `f`, with x = width × f.
  QPointF getCurveFor(double width, double f) const;
  std::vector<CurveSegment> buildSolarBeziers() const;
  std::vector<CurveSegment> buildSymmetricBeziers() const;
  // The day's curve as a repeating one when it does not fit the four segments: yesterday's
  // sunset or tomorrow's sunrise shows at the edges, and a polar day's (night's) curve stays
  // above (below) the horizon all day. Sorted by x, covering 0 to the width.
  std::vector<CurveSegment> buildPeriodicBeziers() const;

  double width() const { return width_; }
  double top() const { return top_; }
  double middle() const { return middle_; }
  double bot() const { return bot_; }
  double height() const { return height_; }
  const QPainterPath& curve() const { return curve_; }
  // The curve's outline stroked at `width` (flat caps, miter joins), kept until the curve or
  // the width changes: filling it draws the same pixels as stroking the curve, without
  // stroking again on every paint.
  const QPainterPath& curveOutline(double width) const;
  // What lies past the shape's rounded corners (empty without a shape): what the slider draws
  // there is cut away.
  const QPainterPath& outsideCorners() const;
  // Whether any of `box` lies past the shape's rounded corners.
  bool meetsOutsideCorners(const QRectF& box) const;
  const std::vector<CurveSegment>& segments() const { return segments_; }
  // Sorted by x, with their stacking offsets.
  const std::vector<SunPoint<QPointF>>& points() const { return points_; }
  // A copy whose suns stand on whole device pixels of a picture at `dpr` drawn from `origin`,
  // and its selector on a pixel's middle: the picture changes when a sun moves by a pixel, not
  // with each minute's fifth of one.
  SunlightSliderRenderObject withSunsOnPixels(QPointF origin, qreal dpr) const;
  std::optional<QPointF> selector() const { return selector_; }

 private:
  void calculateSizes(double maxWidth);
  void genCurves();
  void calculatePoints();
  void changed(std::uint8_t need) { needs_ |= need; }
  // After a change of the events or the solar flag: the curve and the points follow.
  void curveInputsChanged();
  void pointInputsChanged();

  QColor horizonLineColor_;
  QColor nightLineColor_;
  QColor dayLineColor_;
  QColor sunAboveHorizonColor_;
  QColor sunBelowHorizonColor_;
  QColor selectorColor_;
  QColor eventLabelColor_ = QColor::fromRgbF(1, 1, 1, 0.5);
  QColor markerLabelColor_ = QColor::fromRgbF(1, 1, 1, 0.8);
  std::vector<SunPoint<double>> fixedTimes_;
  std::optional<double> mobileTime_;
  double topWavePadding_ = 24;
  double bottomWavePadding_ = 24;
  double sunRadius_ = 6;
  double curveStrokeWidth_ = 4;
  bool showHorizonLine_ = true;
  bool extendOutsideEdges_ = false;
  bool showSolarEvents_ = true;
  QRectF shapeRect_;
  std::array<double, 4> shapeRadii_{};
  QString sunriseLabel_;
  QString highNoonLabel_;
  QString sunsetLabel_;
  QString averageLabel_;
  QString medianLabel_;
  QString averageMedianLabel_;
  Duration sunrise_;
  Duration noon_;
  Duration sunset_;
  double forcedHeight_ = 100;
  std::optional<double> average_;
  std::optional<double> median_;
  std::optional<VisualDensity> visualDensity_;

  std::uint8_t needs_ = none;
  bool laidOut_ = false;
  QSizeF size_;
  double width_ = 0;
  double top_ = 0;
  double middle_ = 0;
  double bot_ = 0;
  double height_ = 0;
  QPainterPath curve_;
  std::vector<CurveSegment> segments_;
  bool curveIsSolar_ = false;
  mutable QPainterPath outline_;
  mutable double outlineWidth_ = -1;
  mutable QPainterPath outsideCorners_;
  mutable bool outsideCornersMade_ = false;
  std::vector<SunPoint<QPointF>> points_;
  std::optional<QPointF> selector_;
};

}  // namespace meridale
