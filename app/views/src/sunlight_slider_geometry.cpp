/*
 * Lays out the sun's curve across a slider and places the suns and the selector on it. Setters
 * store inputs and ask for layout or paint; layout derives the vertical levels, then genCurves
 * builds the segments and calculatePoints looks up positions on them, in that order. The curve has
 * three forms: a solar day inside the box, a day repeated by the width when the events leave the
 * box or the sun is polar, and a symmetric wave without solar events. Segments serve lookups,
 * while the path made from them serves drawing and is stroked and cached on demand.
 */
#include "views/sunlight_slider_geometry.h"

#include <QLineF>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace meridale {

namespace {
constexpr double kDayMillis = 86'400'000.0;
constexpr std::chrono::milliseconds kZeroMs{0};

// Tells whether the field changed, so a setter given an equal value asks for no work.
template <typename T>
bool assign(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}
}  // namespace

// Three points make a quadratic curve; any other segment must have four and is cubic.
QPointF CurveSegment::at(double t) const {
  const double u = 1 - t;
  if (points.size() == 3) {
    return u * u * points[0] + 2 * u * t * points[1] + t * t * points[2];
  }
  return u * u * u * points[0] + 3 * u * u * t * points[1] + 3 * u * t * t * points[2] +
         t * t * t * points[3];
}

// Finds t by bisection, with lo left of x and hi at or right of it. An x outside the segment gives
// the nearer end, so lookups past the curve stay on it. Thirty halvings reach 1e-9, and the cap on
// rounds bounds the loop in any case.
double bezierTForX(const CurveSegment& segment, double x) {
  if (x <= segment.start().x()) return 0;
  if (x >= segment.end().x()) return 1;
  double lo = 0;
  double hi = 1;
  for (int rounds = 0; rounds < 60 && hi - lo > 1e-9; ++rounds) {
    const double mid = (lo + hi) / 2;
    if (segment.at(mid).x() >= x) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return (lo + hi) / 2;
}

// 6:00 gives 0.25. Events before midnight or after the next one give values below 0 or above 1.
double dayFractionOf(std::chrono::milliseconds sinceMidnight) {
  return static_cast<double>(sinceMidnight.count()) / kDayMillis;
}

SliderSunDay sliderSunDay(std::chrono::milliseconds sunrise, std::chrono::milliseconds noon,
                          std::chrono::milliseconds sunset) {
  (void)noon;
  // The order of the checks matters little, but equality does: a full 24 hours is a polar day, and
  // sunset at the same moment as sunrise is a polar night.
  if (sunset - sunrise >= std::chrono::hours(24)) return SliderSunDay::polarDay;
  if (sunset <= sunrise) return SliderSunDay::polarNight;
  return SliderSunDay::risesAndSets;
}

SunlightSliderRenderObject::SunlightSliderRenderObject() = default;

// Colours and labels do not shape the curve, so their setters ask for a repaint alone.
void SunlightSliderRenderObject::setHorizonLineColor(QColor value) {
  if (assign(horizonLineColor_, value)) changed(paint);
}
void SunlightSliderRenderObject::setNightLineColor(QColor value) {
  if (assign(nightLineColor_, value)) changed(paint);
}
void SunlightSliderRenderObject::setDayLineColor(QColor value) {
  if (assign(dayLineColor_, value)) changed(paint);
}
void SunlightSliderRenderObject::setSunAboveHorizonColor(QColor value) {
  if (assign(sunAboveHorizonColor_, value)) changed(paint);
}
void SunlightSliderRenderObject::setSunBelowHorizonColor(QColor value) {
  if (assign(sunBelowHorizonColor_, value)) changed(paint);
}
void SunlightSliderRenderObject::setSelectorColor(QColor value) {
  if (assign(selectorColor_, value)) changed(paint);
}
void SunlightSliderRenderObject::setEventLabelColor(QColor value) {
  if (assign(eventLabelColor_, value)) changed(paint);
}
void SunlightSliderRenderObject::setMarkerLabelColor(QColor value) {
  if (assign(markerLabelColor_, value)) changed(paint);
}

// Moving a sun or the selector keeps the curve unless the number of suns switches its kind.
void SunlightSliderRenderObject::setFixedTimes(std::vector<SunPoint<double>> value) {
  if (assign(fixedTimes_, std::move(value))) pointInputsChanged();
}
void SunlightSliderRenderObject::setMobileTime(std::optional<double> value) {
  if (assign(mobileTime_, value)) pointInputsChanged();
}
// Padding and forced height feed calculateSizes, which runs in layout, so these setters need a
// layout pass.
void SunlightSliderRenderObject::setTopWavePadding(double value) {
  if (assign(topWavePadding_, value)) changed(layoutPass);
}
void SunlightSliderRenderObject::setBottomWavePadding(double value) {
  if (assign(bottomWavePadding_, value)) changed(layoutPass);
}
void SunlightSliderRenderObject::setSunRadius(double value) {
  if (assign(sunRadius_, value)) changed(paint);
}
void SunlightSliderRenderObject::setCurveStrokeWidth(double value) {
  if (assign(curveStrokeWidth_, value)) changed(paint);
}
void SunlightSliderRenderObject::setShowHorizonLine(bool value) {
  if (assign(showHorizonLine_, value)) changed(paint);
}
// The path's lead-in and lead-out are built by genCurves, so a repaint alone would show the old
// line.
void SunlightSliderRenderObject::setExtendOutsideEdges(bool value) {
  if (assign(extendOutsideEdges_, value)) changed(layoutPass | paint);
}
void SunlightSliderRenderObject::setShape(QRectF rect, std::array<double, 4> radii) {
  if (rect == shapeRect_ && radii == shapeRadii_) return;
  shapeRect_ = rect;
  shapeRadii_ = radii;
  // Both caches depend on the shape: the outline has the corners cut from it, and the corners are
  // made from the rectangle and radii.
  outlineWidth_ = -1;
  outsideCornersMade_ = false;
  changed(paint);
}
void SunlightSliderRenderObject::setShowSolarEvents(bool value) {
  if (assign(showSolarEvents_, value)) curveInputsChanged();
}
void SunlightSliderRenderObject::setSunriseLabel(QString value) {
  if (assign(sunriseLabel_, std::move(value))) changed(paint);
}
void SunlightSliderRenderObject::setHighNoonLabel(QString value) {
  if (assign(highNoonLabel_, std::move(value))) changed(paint);
}
void SunlightSliderRenderObject::setSunsetLabel(QString value) {
  if (assign(sunsetLabel_, std::move(value))) changed(paint);
}
void SunlightSliderRenderObject::setAverageLabel(QString value) {
  if (assign(averageLabel_, std::move(value))) changed(paint);
}
void SunlightSliderRenderObject::setMedianLabel(QString value) {
  if (assign(medianLabel_, std::move(value))) changed(paint);
}
void SunlightSliderRenderObject::setAverageMedianLabel(QString value) {
  if (assign(averageMedianLabel_, std::move(value))) changed(paint);
}
// Each sun event moves the segments, so the curve and the points on it are rebuilt at once after
// the first layout.
void SunlightSliderRenderObject::setSunrise(Duration value) {
  if (assign(sunrise_, value)) curveInputsChanged();
}
void SunlightSliderRenderObject::setNoon(Duration value) {
  if (assign(noon_, value)) curveInputsChanged();
}
void SunlightSliderRenderObject::setSunset(Duration value) {
  if (assign(sunset_, value)) curveInputsChanged();
}
void SunlightSliderRenderObject::setForcedHeight(double value) {
  if (assign(forcedHeight_, value)) changed(layoutPass);
}
void SunlightSliderRenderObject::setAverage(std::optional<double> value) {
  if (assign(average_, value)) changed(paint);
}
void SunlightSliderRenderObject::setMedian(std::optional<double> value) {
  if (assign(median_, value)) changed(paint);
}
void SunlightSliderRenderObject::setVisualDensity(std::optional<VisualDensity> value) {
  if (assign(visualDensity_, value)) changed(layoutPass);
}

void SunlightSliderRenderObject::curveInputsChanged() {
  // Before the first layout there is no geometry to rebuild from; layout builds both.
  if (laidOut_) {
    // Curves come first because the points are looked up on their segments.
    genCurves();
    calculatePoints();
  }
  changed(paint);
}

void SunlightSliderRenderObject::pointInputsChanged() {
  if (laidOut_) {
    // The number of suns decides between the solar and the symmetric curve.
    if (hasSolarEvents() != curveIsSolar_) genCurves();
    calculatePoints();
  }
  changed(paint);
}

std::uint8_t SunlightSliderRenderObject::takeNeeds() {
  // Hands over the collected requests and clears them, so each is reported once.
  return std::exchange(needs_, none);
}

// Y grows downwards, so top_ is the crest and bot_ the lowest level. A forced height of 100 with
// padding 20 above and 10 below gives top 20, bottom 90, height 70 and middle 55, the level
// crossed at sunrise and sunset.
void SunlightSliderRenderObject::calculateSizes(double maxWidth) {
  width_ = maxWidth;
  top_ = topWavePadding_;
  bot_ = forcedHeight_ - bottomWavePadding_;
  height_ = forcedHeight_ - topWavePadding_ - bottomWavePadding_;
  middle_ = top_ + height_ / 2;
}

QSizeF SunlightSliderRenderObject::layout(double maxWidth, double minHeight, double maxHeight) {
  calculateSizes(maxWidth);
  // The inner max keeps the clamp's bounds in order if the maximum is below the minimum.
  size_ = QSizeF(width_, std::clamp(height_, minHeight, std::max(minHeight, maxHeight)));
  // Set before the curves are built, so that getCurveFor uses the stored segments for the points
  // and does not build its own.
  laidOut_ = true;
  genCurves();
  calculatePoints();
  changed(paint);
  return size_;
}

bool SunlightSliderRenderObject::hitTest(QPointF position) const {
  // The right and bottom edges lie outside, so neighbouring boxes do not both claim a shared edge.
  return position.x() >= 0 && position.y() >= 0 && position.x() < size_.width() &&
         position.y() < size_.height();
}

bool SunlightSliderRenderObject::hasSolarEvents() const {
  // Solar events need exactly one fixed time; with none or several the wave is symmetric, whatever
  // the sun's times are.
  return fixedTimes_.size() == 1 && showSolarEvents_ && sunrise_ && noon_ && sunset_;
}

SliderSunDay SunlightSliderRenderObject::sunDay() const {
  if (!sunrise_ || !noon_ || !sunset_) return SliderSunDay::risesAndSets;
  return sliderSunDay(*sunrise_, *noon_, *sunset_);
}

bool SunlightSliderRenderObject::sunWithinDay() const {
  // hasSolarEvents comes first because the later terms read the optional times. An event before
  // midnight or after the day's end makes the curve periodic.
  return hasSolarEvents() && sunDay() == SliderSunDay::risesAndSets && *sunrise_ >= kZeroMs &&
         dayFractionOf(*sunset_) <= 1;
}

std::optional<double> SunlightSliderRenderObject::eventFraction(const Duration& event) const {
  if (!event) return std::nullopt;
  return dayFractionOf(*event);
}

std::optional<double> SunlightSliderRenderObject::eventX(const Duration& event) const {
  if (!event) return std::nullopt;
  return dayFractionOf(*event) * width_;
}

// Expects all three events, in order and within the day. Each quarter is a quadratic from one
// level to the next. Because middle_ lies halfway between top_ and bot_ and the control points
// beside sunrise are equally far from it, the line passes sunrise without a bend: in a width of
// 400, with sunrise at 100 and noon at 200, they are at 50 and 150.
std::vector<CurveSegment> SunlightSliderRenderObject::buildSolarBeziers() const {
  const double xs = *eventX(sunrise_);
  const double xn = *eventX(noon_);
  const double xt = *eventX(sunset_);
  const double w = width_;
  return {
      {{{0, bot_}, {xs - (xn - xs) / 2, bot_}, {xs, middle_}}},
      {{{xs, middle_}, {xs + (xn - xs) / 2, top_}, {xn, top_}}},
      {{{xn, top_}, {xt - (xt - xn) / 2, top_}, {xt, middle_}}},
      {{{xt, middle_}, {xt + (w - xt) / 2, bot_}, {w, bot_}}},
  };
}

std::vector<CurveSegment> SunlightSliderRenderObject::buildPeriodicBeziers() const {
  const double w = width_;
  const double xn = *eventX(noon_);
  std::vector<CurveSegment> day;
  const SliderSunDay kind = sunDay();
  if (kind == SliderSunDay::risesAndSets) {
    const double xs = *eventX(sunrise_);
    const double xt = *eventX(sunset_);
    // The night dips to the lowest level halfway between sunset and the next sunrise.
    const double dip = 2 * bot_ - middle_;
    day = {
        {{{xs, middle_}, {xs + (xn - xs) / 2, top_}, {xn, top_}}},
        {{{xn, top_}, {xt - (xt - xn) / 2, top_}, {xt, middle_}}},
        {{{xt, middle_}, {(xt + xs + w) / 2, dip}, {xs + w, middle_}}},
    };
  } else {
    // Noon at the crest, the least high (or lowest) point half a day away; a quarter of the
    // way from the horizon to the crest (or to the lowest level) stays on its side.
    const bool up = kind == SliderSunDay::polarDay;
    // With top 20, middle 55 and bottom 90, a polar day runs between 20 and 46.25 and a polar
    // night between 63.75 and 90, so neither touches the middle.
    const double crest = up ? top_ : middle_ + (bot_ - middle_) / 4;
    const double trough = up ? middle_ - (middle_ - top_) / 4 : bot_;
    const double xl = xn - w / 2;
    day = {
        {{{xl, trough}, {xl + w / 3, trough}, {xl + w / 3, crest}, {xn, crest}}},
        {{{xn, crest}, {xn + w / 6, crest}, {xn + w / 6, trough}, {xn + w / 2, trough}}},
    };
  }
  // Without a width there is nothing to tile (the curve is drawn after a real layout).
  if (!(w > 0)) return day;
  std::vector<CurveSegment> out;
  // Copies of the day one width to either side fill what it leaves open. If a polar day's noon is
  // at 0.55 of the width, the day spans 0.05 to 1.05, and the rising gap at the left is filled by
  // the second half of the copy before it. Pieces wholly outside the box are dropped.
  for (int k = -1; k <= 1; ++k) {
    for (const CurveSegment& segment : day) {
      CurveSegment shifted = segment;
      for (QPointF& p : shifted.points) p.rx() += k * w;
      if (shifted.end().x() > 0 && shifted.start().x() < w) out.push_back(std::move(shifted));
    }
  }
  // From left to right, because genCurves joins the segments into one line and getCurveFor takes
  // the first that reaches x.
  std::sort(out.begin(), out.end(), [](const CurveSegment& a, const CurveSegment& b) {
    return a.start().x() < b.start().x();
  });
  return out;
}

// Two mirrored cubics that meet at the crest in the middle of the width.
std::vector<CurveSegment> SunlightSliderRenderObject::buildSymmetricBeziers() const {
  const double w = width_;
  return {
      {{{0, bot_}, {w / 3, bot_}, {w / 3, top_}, {w / 2, top_}}},
      {{{w / 2, top_}, {2 * w / 3, top_}, {2 * w / 3, bot_}, {w, bot_}}},
  };
}

const QPainterPath& SunlightSliderRenderObject::curveOutline(double width) const {
  // The stroke is kept until another width is asked for or a change sets outlineWidth_ to -1,
  // which no real width equals. The returned reference shows the new outline after such a rebuild.
  if (width != outlineWidth_) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    outline_ = stroker.createStroke(curve_);
    outlineWidth_ = width;
    // What lies past the shape's rounded corners is cut away, and only where the line reaches
    // there: elsewhere the outline stays the stroke as it is.
    if (const QPainterPath& outside = outsideCorners();
        !outside.isEmpty() && outline_.intersects(outside)) {
      outline_ = outline_.subtracted(outside);
    }
  }
  return outline_;
}

namespace {

// A rounded corner of a shape: where its sides meet, the centre of its arc and the arc's radius.
struct RoundedCorner {
  QPointF at;
  QPointF centre;
  double radius;
};

// Calls `visit` with each corner of `rect` that rounds, of radii top left, top right, bottom
// right, bottom left (each at most half the rectangle's width and height); `visit` returns true
// to stop. Whether it stopped.
template <typename Visit>
bool forEachRoundedCorner(const QRectF& rect, const std::array<double, 4>& radii, Visit&& visit) {
  const std::array<QPointF, 4> corners{rect.topLeft(), rect.topRight(), rect.bottomRight(),
                                       rect.bottomLeft()};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // A radius is held to half the shape: 30 on a rectangle of 100 by 40 becomes 20. Square
    // corners are skipped.
    const double radius = std::min({radii[i], rect.width() / 2, rect.height() / 2});
    if (radius <= 0) continue;
    // The signs point from the corner into the rectangle: at the top right, x goes left and y goes
    // down to reach the arc's centre.
    const double sx = i == 0 || i == 3 ? 1 : -1;
    const double sy = i < 2 ? 1 : -1;
    if (visit(RoundedCorner{corners[i], corners[i] + QPointF(sx * radius, sy * radius), radius}))
      return true;
  }
  return false;
}

}  // namespace

const QPainterPath& SunlightSliderRenderObject::outsideCorners() const {
  if (outsideCornersMade_) return outsideCorners_;
  // Marked as made even if the path stays empty, so a shape without rounded corners is not worked
  // out again on each call.
  outsideCornersMade_ = true;
  outsideCorners_ = QPainterPath();
  if (shapeRect_.isNull()) return outsideCorners_;
  forEachRoundedCorner(shapeRect_, shapeRadii_, [this](const RoundedCorner& corner) {
    QPainterPath square;
    // The corner and the centre can lie either way round, hence the normalising. Taking the disc
    // from this square leaves the sliver between the arc and the corner.
    square.addRect(QRectF(corner.at, corner.centre).normalized());
    QPainterPath disc;
    const QPointF reach(corner.radius, corner.radius);
    disc.addEllipse(QRectF(corner.centre - reach, corner.centre + reach));
    outsideCorners_.addPath(square.subtracted(disc));
    // Returning false goes on to the remaining corners.
    return false;
  });
  return outsideCorners_;
}

bool SunlightSliderRenderObject::meetsOutsideCorners(const QRectF& box) const {
  // Worked out without the path: asked for every sun at every step.
  if (shapeRect_.isNull()) return false;
  return forEachRoundedCorner(shapeRect_, shapeRadii_, [&box](const RoundedCorner& corner) {
    const QRectF part = box & QRectF(corner.at, corner.centre).normalized();
    if (part.isEmpty()) return false;
    // Past the arc when the part's point farthest from the arc's centre lies beyond it.
    const QPointF c = corner.centre;
    const double dx = std::max(std::abs(part.left() - c.x()), std::abs(part.right() - c.x()));
    const double dy = std::max(std::abs(part.top() - c.y()), std::abs(part.bottom() - c.y()));
    // With radius 20 and centre (20, 20), a box from (0, 0) to (5, 5) has its far point at 20 and
    // 20, and 800 exceeds 400, so it meets the sliver. A box from (10, 10) to (20, 20) gives 200
    // and does not.
    return dx * dx + dy * dy > corner.radius * corner.radius;
  });
}

void SunlightSliderRenderObject::genCurves() {
  // The cached outline was stroked from the old path.
  outlineWidth_ = -1;
  curve_ = QPainterPath();
  segments_.clear();
  if (extendOutsideEdges_) {
    curve_.moveTo(-100, bot_);
    curve_.lineTo(0, bot_);
  } else {
    curve_.moveTo(0, bot_);
  }
  // Remembers which kind was built, so that pointInputsChanged and getCurveFor can tell when the
  // segments no longer fit the inputs.
  curveIsSolar_ = hasSolarEvents();
  // Events outside the day, or a polar sun, cannot be drawn by the four solar quarters.
  if (curveIsSolar_ && !sunWithinDay()) {
    segments_ = buildPeriodicBeziers();
    // The curve starts where the first repeating segment does, left of the box.
    curve_ = QPainterPath(segments_.front().start());
    for (const CurveSegment& s : segments_) {
      if (s.points.size() == 3) {
        curve_.quadTo(s.points[1], s.points[2]);
      } else {
        curve_.cubicTo(s.points[1], s.points[2], s.points[3]);
      }
    }
  } else if (curveIsSolar_) {
    segments_ = buildSolarBeziers();
    for (const CurveSegment& s : segments_) curve_.quadTo(s.points[1], s.points[2]);
  } else {
    segments_ = buildSymmetricBeziers();
    for (const CurveSegment& s : segments_) curve_.cubicTo(s.points[1], s.points[2], s.points[3]);
  }
  if (extendOutsideEdges_) curve_.lineTo(size_.width() + 100, bot_);
}

// Works on a copy, so the exact positions stay as they are for the next origin or pixel ratio.
// Positions are rounded in device pixels with the origin added and then taken off again: with a
// ratio of 2 and an origin of 0.3, 10.1 is 20.8 pixels, rounds to 21 and becomes 10.2.
SunlightSliderRenderObject SunlightSliderRenderObject::withSunsOnPixels(QPointF origin,
                                                                        qreal dpr) const {
  SunlightSliderRenderObject copy = *this;
  if (dpr <= 0) return copy;
  const auto onPixel = [&](double at, double from) {
    return std::round((from + at) * dpr) / dpr - from;
  };
  for (auto& point : copy.points_) {
    point.value =
        QPointF(onPixel(point.value.x(), origin.x()), onPixel(point.value.y(), origin.y()));
  }
  // The selector on a pixel's middle: its one pixel line is sharp, and its picture can be
  // moved from pixel to pixel without being painted again.
  const auto onMiddle = [&](double at, double from) {
    // In the same example 20.8 goes down to 20, its middle is 20.5, and the result is 9.95.
    return (std::floor((from + at) * dpr) + 0.5) / dpr - from;
  };
  if (copy.selector_) {
    copy.selector_ = QPointF(onMiddle(copy.selector_->x(), origin.x()),
                             onMiddle(copy.selector_->y(), origin.y()));
  }
  return copy;
}

// Gives the point on the curve at fraction f of the width. The segments are measured in width_, so
// width has to match it.
QPointF SunlightSliderRenderObject::getCurveFor(double width, double f) const {
  std::vector<CurveSegment> built;
  // Before the first layout, or when the kind of curve has changed since it was built, the
  // segments are made for this call and the stored ones stay untouched.
  if (!laidOut_ || curveIsSolar_ != hasSolarEvents()) {
    built = !hasSolarEvents() ? buildSymmetricBeziers()
            : sunWithinDay()  ? buildSolarBeziers()
                              : buildPeriodicBeziers();
  }
  const std::vector<CurveSegment>& segments = built.empty() ? segments_ : built;
  std::size_t index;
  if (hasSolarEvents() && !sunWithinDay()) {
    // The segment that reaches x; before the first or past the last, that end of the curve.
    const double x = width * f;
    index = segments.size() - 1;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (x < segments[i].end().x()) {
        index = i;
        break;
      }
    }
  } else if (hasSolarEvents()) {
    // Each event opens the next segment, so a time exactly at noon is looked up on the falling
    // side, which starts at the same crest.
    if (f < *eventFraction(sunrise_)) {
      index = 0;
    } else if (f < *eventFraction(noon_)) {
      index = 1;
    } else if (f < *eventFraction(sunset_)) {
      index = 2;
    } else {
      index = 3;
    }
  } else {
    // The halves meet at 0.5, which rounds up to the second; the clamp holds fractions outside the
    // day to the nearer half.
    index = std::clamp(std::round(f), 0.0, 1.0) == 0 ? 0 : 1;
  }
  const CurveSegment& segment = segments[index];
  return segment.at(bezierTForX(segment, width * f));
}

void SunlightSliderRenderObject::calculatePoints() {
  points_.clear();
  for (const SunPoint<double>& time : fixedTimes_) {
    points_.push_back({getCurveFor(width_, time.value), time.label, QPointF()});
  }
  selector_.reset();
  if (mobileTime_) selector_ = getCurveFor(width_, *mobileTime_);
  const double diameter = 2 * sunRadius_;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    for (std::size_t j = i + 1; j < points_.size(); ++j) {
      // Of two suns closer than a diameter, the later in fixedTimes_ is moved down by one
      // diameter. With radius 8, suns 10 apart overlap, and the second gets an offset of 16. The
      // offset is set, not added, so several overlaps still move it once.
      if (QLineF(points_[i].value, points_[j].value).length() < diameter) {
        points_[j].offset = QPointF(0, diameter);
      }
    }
  }
  // Sorted after the overlap check, since that check goes by the order in which the times were
  // given.
  std::stable_sort(points_.begin(), points_.end(),
                   [](const auto& a, const auto& b) { return a.value.x() < b.value.x(); });
}

}  // namespace meridale
