/*
 * Draws a daylight slider with QPainter: the sun's curve above and below a horizon, the suns on
 * it, solar events, average and median marks, and a selector. paintSunlightSlider does this whole:
 * paintBeneath lays steps 1 to 7, which can be kept as an image in a SunlightSliderLayer under a
 * key of what they read, and paintAbove lays steps 8 to 10 afresh on top. The smaller paint
 * functions draw the same steps in pieces, with bounds and keys to match, so a caller can keep or
 * move a piece by itself. Another group lists the colours that can lie behind a text, in drawing
 * order. The slider is read, not changed.
 */
#include "views/sunlight_slider_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "views/glow_disc.h"
#include "views/key_bytes.h"
#include "views/sunlight_slider_geometry.h"

namespace meridale {

namespace {

// Replaces the colour's alpha rather than scaling it: a half-clear colour passed with 0.45 comes
// back at 0.45, not 0.225.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// A width of 0 stands for a hairline: the cosmetic pen stays one device pixel wide under any
// transform, while other widths scale with the painter.
QPen stroke(QColor color, double width, Qt::PenCapStyle cap = Qt::FlatCap) {
  QPen pen(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
  if (width == 0) pen.setCosmetic(true);
  return pen;
}

// Size and spacing are overwritten, not added to, so a font that has already been through here
// gives the same result again.
QFont markerFont(QFont base, double letterSpacing) {
  base.setPixelSize(8);
  base.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return base;
}

// A marker's letters where they are written: centred on their x, their top half their height
// under the horizon.
struct MarkerPlace {
  QString text;
  // Has to be the spacing the box was measured with, because paintBeneath builds the drawing font
  // from it.
  double letterSpacing = 0;
  QRectF box;
};

// Returns the average's label before the median's, or one shared label when the times are equal.
// The result is empty unless the slider is laid out and has both times, so a caller that finds a
// place may dereference both.
std::vector<MarkerPlace> markerPlaces(const SunlightSliderRenderObject& slider, const QFont& font) {
  std::vector<MarkerPlace> places;
  if (!slider.laidOut() || !slider.average() || !slider.median()) return places;
  const double width = slider.width();
  const double middle = slider.middle();
  const auto place = [&](const QString& text, double letterSpacing, double x) {
    // Measured with the very font the letters are drawn in; other metrics would put the box, and
    // the tints worked out for it, beside the text.
    const QFontMetricsF metrics(markerFont(font, letterSpacing));
    const double advance = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    places.push_back(
        {text, letterSpacing, QRectF(x - advance / 2, middle + height / 2, advance, height)});
  };
  // An exact comparison, repeated in sunlightSliderMarkers and paintBeneath. All three have to
  // agree, or one label would stand under two dots.
  if (*slider.median() == *slider.average()) {
    place(slider.averageMedianLabel(), 1, *slider.average() * width);
    return places;
  }
  // The dots stay where the times are; letters that would overlap move apart.
  const auto advance = [&](const QString& text, double letterSpacing) {
    return QFontMetricsF(markerFont(font, letterSpacing)).horizontalAdvance(text);
  };
  // The widths passed in include each label's own letter spacing (1 for the average, 0 for the
  // median), so the gap kept is between the letters as drawn.
  const auto [a, m] =
      sunlightSliderMarkerCentres(*slider.average() * width, advance(slider.averageLabel(), 1),
                                  *slider.median() * width, advance(slider.medianLabel(), 0));
  place(slider.averageLabel(), 1, a);
  place(slider.medianLabel(), 0, m);
  return places;
}

// The strongest the glow of a disc of `radius` at `centre` lies over `box` (at its nearest
// point), read from the very image the slider draws it from.
double glowOver(const QRectF& box, QPointF centre, double radius, const QColor& color) {
  const QImage disc = GlowDisc::image(radius, color, kSliderGlowSigma, 1);
  // Clamping the centre into the box gives the box's nearest point, or the centre itself when it
  // lies inside. The box must not have a negative width or height, as std::clamp needs its lower
  // bound first.
  const QPointF nearest(std::clamp(centre.x(), box.left(), box.right()),
                        std::clamp(centre.y(), box.top(), box.bottom()));
  const double half = disc.width() / 2.0;
  // Moves from slider coordinates to the image's, where the disc's centre is the middle. With an
  // image 40 wide, a centre at x 100 and a box starting at 110, the column read is 20 + 110 - 100
  // = 30.
  const int x = static_cast<int>(std::floor(half + nearest.x() - centre.x()));
  const int y = static_cast<int>(std::floor(half + nearest.y() - centre.y()));
  // The image ends where the glow does, so a nearest point outside it means that no glow reaches
  // the box.
  if (!disc.rect().contains(x, y)) return 0;
  return qAlpha(disc.pixel(x, y)) / 255.0;
}

// `top` laid over `under`, both translucent.
QColor laidOver(const QColor& top, const QColor& under) {
  // Source-over with straight alphas: what lies under counts by the share the top lets through.
  // Two layers of alpha 0.5 give 0.5 and 0.25, so 0.75 in all, with the top's colour weighing two
  // thirds.
  const double ta = top.alphaF(), ua = under.alphaF() * (1 - ta);
  const double a = ta + ua;
  // With both layers fully clear there is no colour to weigh, and the mix below would divide by
  // zero.
  if (a <= 0) return QColor(Qt::transparent);
  const auto mix = [&](double t, double u) { return (t * ta + u * ua) / a; };
  return QColor::fromRgbF(static_cast<float>(mix(top.redF(), under.redF())),
                          static_cast<float>(mix(top.greenF(), under.greenF())),
                          static_cast<float>(mix(top.blueF(), under.blueF())),
                          static_cast<float>(a));
}

// Every mix a pixel can show of `layers` (given back to front): each alone, and each choice of
// them laid over each other in the order they are drawn.
std::vector<QColor> everyMix(const std::vector<QColor>& layers) {
  std::vector<QColor> mixes;
  // Each bit of `mix` says whether one layer takes part, so n layers give 2^n - 1 mixes: three
  // give 7, and mix 5 is layer 2 over layer 0. Starting at 1 leaves out the bare background, and
  // no layers give an empty list. The shift limits this to fewer than 32 layers; the callers here
  // pass at most five.
  for (unsigned mix = 1; mix < (1u << layers.size()); ++mix) {
    QColor tint(Qt::transparent);
    for (std::size_t i = 0; i < layers.size(); ++i) {
      // Going up through the indices keeps the drawing order, since a later layer is laid over
      // what has gathered so far.
      if (mix & (1u << i)) tint = laidOver(layers[i], tint);
    }
    mixes.push_back(tint);
  }
  return mixes;
}

// The solar-event label's font, from the painter's `base`, and where its baseline starts.
QFont eventLabelFont(const SunlightSliderRenderObject& slider, QFont base) {
  const double density = slider.visualDensity() ? slider.visualDensity()->horizontal : 0;
  // A density of -2 gives 10 pixels. The floor of 1 is there because Qt accepts no pixel size of
  // zero or less.
  base.setPixelSize(std::max(1, static_cast<int>(std::lround(12 + density))));
  base.setWeight(QFont::Medium);
  return base;
}

QPointF eventLabelOrigin(const SunlightSliderRenderObject& slider, const QFont& font) {
  return QPointF(8, slider.middle() + 2 + QFontMetricsF(font).ascent());
}

}  // namespace

// The box of the event label where paintAbove writes it, built from the same font and origin
// helpers so that the two can't drift apart. `font` must be the one the painter will hold. It is
// empty when no event is to be labelled.
QRectF sunlightSliderEventLabelBox(const SunlightSliderRenderObject& slider, const QFont& font) {
  if (!slider.laidOut()) return {};
  const auto label = sunlightSliderEventLabel(slider);
  if (!label || label->isEmpty()) return {};
  const QFont labelFont = eventLabelFont(slider, font);
  const QFontMetricsF metrics(labelFont);
  const QPointF at = eventLabelOrigin(slider, labelFont);
  return QRectF(at.x(), at.y() - metrics.ascent(), metrics.horizontalAdvance(*label),
                metrics.height());
}

// Pairs each marker's text and box with the tints that can show behind it, taken from the same
// geometry paintBeneath draws. Nothing is painted here.
std::vector<SunlightSliderMarker> sunlightSliderMarkers(const SunlightSliderRenderObject& slider,
                                                        const QFont& font) {
  std::vector<SunlightSliderMarker> markers;
  const std::vector<MarkerPlace> places = markerPlaces(slider, font);
  if (places.empty()) return markers;
  const double width = slider.width();
  const double middle = slider.middle();
  const double radius = slider.sunRadius();
  // Both times can be dereferenced because markerPlaces returned something, which it does only
  // when both are set.
  const bool same = *slider.median() == *slider.average();
  struct Dot {
    QPointF centre;
    double radius;
  };
  // The centres and radii repeat step 7 of paintBeneath: one dot of a third of the sun's radius
  // for equal times, otherwise two of a quarter. A change there has to be made here too.
  std::vector<Dot> dots = {{{*slider.median() * width, middle}, same ? radius / 3 : radius / 4}};
  if (!same) dots.push_back({{*slider.average() * width, middle}, radius / 4});
  const QColor sun = slider.sunAboveHorizonColor();
  for (const MarkerPlace& place : places) {
    // Back to front, as they are drawn.
    std::vector<QColor> layers;
    if (slider.showHorizonLine()) {
      // The horizon is stroked 2 wide about the middle, so it covers one unit on either side.
      const QRectF horizon(0, middle - 1, slider.size().width(), 2);
      if (horizon.intersects(place.box)) layers.push_back(slider.horizonLineColor());
      if (slider.curveOutline(slider.curveStrokeWidth()).intersects(place.box))
        layers.push_back(slider.nightLineColor());
    }
    // `clear` is the share of the background that still shows through all the glows. Glows of 0.5
    // and 0.2 leave 0.5 * 0.8 = 0.4, so together they cover 0.6 and go in as a single layer.
    double clear = 1;
    for (const Dot& dot : dots) {
      if (dot.radius > 0) clear *= 1 - glowOver(place.box, dot.centre, dot.radius, sun);
    }
    if (clear < 1) {
      QColor glow = sun;
      glow.setAlphaF(static_cast<float>(sun.alphaF() * (1 - clear)));
      layers.push_back(glow);
    }
    markers.push_back({place.text, place.box, everyMix(layers)});
  }
  return markers;
}

// Tests the curve's height at nine evenly spaced places from the box's left side to its right. The
// margin is a full stroke width above and below, twice what the stroke itself covers about its
// centre on a level stretch, so near misses count as crossings.
bool sunlightSliderLineCrosses(const SunlightSliderRenderObject& slider, const QRectF& box) {
  if (!slider.laidOut() || box.isEmpty()) return false;
  const double width = slider.width();
  const double reach = slider.curveStrokeWidth();
  // The width test in the loop condition keeps x / width below from dividing by zero.
  for (int step = 0; step <= 8 && width > 0; ++step) {
    const double x = box.left() + box.width() * step / 8;
    // Clamped because a box may stick out past either end of the slider, where the curve's own end
    // is used instead.
    const QPointF at = slider.getCurveFor(width, std::clamp(x / width, 0.0, 1.0));
    if (at.y() >= box.top() - reach && at.y() <= box.bottom() + reach) return true;
  }
  return false;
}

namespace {
bool nightLineMet(const SunlightSliderRenderObject& slider, const QRectF& box) {
  // The night's curve is drawn only together with the horizon, and a box that ends above the
  // horizon's stroke can't meet it.
  if (!slider.showHorizonLine() || box.bottom() < slider.middle() - 1) return false;
  // Cut to the part under the middle first, because the outline covers the day's curve as well and
  // would otherwise be met above the horizon.
  const QRectF night =
      box.intersected(QRectF(0, slider.middle(), slider.size().width(), slider.size().height()));
  return !night.isEmpty() && slider.curveOutline(slider.curveStrokeWidth()).intersects(night);
}
}  // namespace

// Gathers the two geometric tests that sunlightSliderTintsOver needs. A caller that keeps the
// result can pass it there and spare the curve being tested again.
SunlightSliderLinesMet sunlightSliderLinesMet(const SunlightSliderRenderObject& slider,
                                              const QRectF& box) {
  if (!slider.laidOut() || box.isEmpty()) return {};
  return {sunlightSliderLineCrosses(slider, box), nightLineMet(slider, box)};
}

// Lists every tint that can show behind a text in `box`. Up to five layers are gathered, so at
// most 31 mixes come back; the list is empty when nothing is drawn behind the box.
std::vector<QColor> sunlightSliderTintsOver(const SunlightSliderRenderObject& slider,
                                            const QRectF& box,
                                            std::optional<SunlightSliderLinesMet> lines) {
  if (!slider.laidOut() || box.isEmpty() || slider.points().empty()) return {};
  // Lines handed in are used as they are, so they must have been worked out for this same box and
  // curve.
  if (!lines) lines = sunlightSliderLinesMet(slider, box);
  // Back to front, as they are drawn: the horizon and the night's line where a text reaches down
  // to them, the day line, the glowing suns.
  std::vector<QColor> layers;
  if (slider.showHorizonLine() && box.bottom() >= slider.middle() - 1) {
    const QRectF horizon(0, slider.middle() - 1, slider.size().width(), 2);
    if (horizon.intersects(box)) layers.push_back(slider.horizonLineColor());
    if (lines->nightLine) layers.push_back(slider.nightLineColor());
  }
  if (lines->dayLine) layers.push_back(slider.dayLineColor());
  const QColor sun = slider.sunAboveHorizonColor();
  // Every sun glows above the horizon, one just below it too (its disc is drawn dark beneath).
  double clear = 1;
  // paintBeneath clips the glows at the horizon, so only the part of the box above it can catch
  // one. For a box wholly below, the height turns negative or zero and the suns are passed over.
  QRectF above = box;
  above.setBottom(std::min(box.bottom(), slider.middle()));
  if (slider.sunRadius() > 0 && above.height() > 0) {
    for (const auto& point : slider.points())
      clear *= 1 - glowOver(above, point.value, slider.sunRadius(), sun);
  }
  if (clear < 1) {
    QColor glow = sun;
    glow.setAlphaF(static_cast<float>(sun.alphaF() * (1 - clear)));
    layers.push_back(glow);
  }
  // The selector's disc at a pinned time, drawn over them.
  if (const auto selector = slider.selector()) {
    const double r = slider.sunRadius();
    // Growing the box by the radius and testing the centre is a little generous at the corners, so
    // a disc that just misses one may still be counted. It is appended last because it is drawn
    // last.
    if (box.adjusted(-r, -r, r, r).contains(*selector)) layers.push_back(slider.selectorColor());
  }
  return everyMix(layers);
}

std::pair<double, double> sunlightSliderMarkerCentres(double average, double averageWidth,
                                                      double median, double medianWidth) {
  constexpr double kGap = 2;
  // The centres must be half of each width apart, plus the gap. Widths 30 and 20 need 27; centres
  // at 100 and 110 are 10 apart, so each moves 8.5, to 91.5 and 118.5.
  const double needed = (averageWidth + medianWidth) / 2 + kGap;
  const double apart = std::abs(median - average);
  if (apart >= needed) return {average, median};
  // Spread evenly about the middle of the two, keeping their order (the average first on a tie).
  const double push = (needed - apart) / 2;
  const double direction = median >= average ? 1 : -1;
  return {average - direction * push, median + direction * push};
}

// The values are positional and have to keep the order the struct expects. Only the first two
// depend on `dark`; the others serve both themes.
SunlightSliderDecoration SunlightSliderDecoration::forTheme(bool dark) {
  const QColor sun = QColor::fromRgba(kSliderSunColor);
  return {
      dark ? withAlpha(Qt::white, 0.065) : withAlpha(Qt::black, 0.065),
      dark ? withAlpha(sun, 0.1) : withAlpha(Qt::black, 0.1),
      withAlpha(sun, 0.45),
      sun,
      QColor::fromRgba(kSliderSunBelowColor),
      Qt::white,
  };
}

// Names the event within 0.01 of the selected place, on the 0 to 1 scale of the slider's width. A
// mobile time goes before the first fixed one, and with neither the place is 0. Sunrise is tried
// before noon and noon before sunset, so the earlier test wins if two events are that close.
std::optional<QString> sunlightSliderEventLabel(const SunlightSliderRenderObject& slider) {
  if (!slider.hasSolarEvents()) return std::nullopt;
  double q = 0;
  if (slider.mobileTime()) {
    q = *slider.mobileTime();
  } else if (!slider.fixedTimes().empty()) {
    q = slider.fixedTimes().front().value;
  }
  // A sun that never rises or never sets has its noon alone.
  const bool risesAndSets = slider.sunDay() == SliderSunDay::risesAndSets;
  // `risesAndSets` must be tested first: it keeps the sunrise from being dereferenced on a day
  // that has none. The sunset below relies on the same order.
  if (risesAndSets && std::abs(q - *slider.eventFraction(slider.sunrise())) <= 0.01) {
    return slider.sunriseLabel();
  }
  if (std::abs(q - *slider.eventFraction(slider.noon())) <= 0.01) return slider.highNoonLabel();
  if (risesAndSets && std::abs(q - *slider.eventFraction(slider.sunset())) <= 0.01) {
    return slider.sunsetLabel();
  }
  return std::nullopt;
}

namespace {

// Away from the suns the day line keeps this alpha; it brightens to its own colour over half
// the width a sun has to itself on each side of it.
constexpr double kDayLineFaint = 0.05;
// A width of 400 with two suns gives 50. The list of suns must not be empty, as its size is a
// divisor; callers check that before they come here.
double dayLineHalfWidth(const SunlightSliderRenderObject& slider) {
  return slider.size().width() / (4.0 * static_cast<double>(slider.points().size()));
}

// Shared by paintBeneath and paintSunlightSliderOver, and called outside their horizon clips, so
// that a dot on the horizon keeps both halves of its glow.
void paintEventDots(QPainter& painter, const SunlightSliderRenderObject& slider) {
  if (!slider.hasSolarEvents()) return;
  const double middle = slider.middle();
  {
    const QColor dot = withAlpha(QColor::fromRgba(kSliderSunColor), 0.5);
    if (slider.sunDay() == SliderSunDay::risesAndSets) {
      GlowDisc::paint(painter, {*slider.eventX(slider.sunrise()), middle}, 1.5, dot,
                      kSliderGlowSigma);
      GlowDisc::paint(painter, {*slider.eventX(slider.noon()), slider.top()}, 1.5, dot,
                      kSliderGlowSigma);
      GlowDisc::paint(painter, {*slider.eventX(slider.sunset()), middle}, 1.5, dot,
                      kSliderGlowSigma);
    } else {
      // Only the noon, at the crest of the curve, on whichever side of the horizon it is.
      const double noon = *slider.eventFraction(slider.noon());
      GlowDisc::paint(painter, slider.getCurveFor(slider.width(), noon), 1.5, dot,
                      kSliderGlowSigma);
    }
  }
}

// The night's clip: below the horizon, within the box.
QRectF nightClip(const SunlightSliderRenderObject& slider) {
  return QRectF(0, slider.middle(), slider.size().width(), slider.height());
}

// A sunken disc's reach (its rim and the antialiased pixels around it).
QRectF sunkenDiscBounds(const SunlightSliderRenderObject& slider, QPointF centre) {
  // The rim's outer edge lies exactly at the sun's radius, so one unit more is enough for the
  // softened pixels.
  const double reach = slider.sunRadius() + 1;
  return QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
}

// What `paint` draws within `bounds` as it shows through the slider's rounded outline. Where
// `bounds` reaches past the outline's corners it is drawn on a piece of the device's pixels of
// its own, and what lies past them is cut away, antialiased as the card's own edge is; elsewhere
// it is drawn as it is.
template <typename Paint>
void paintWithinShape(QPainter& painter, const SunlightSliderRenderObject& slider,
                      const QRectF& bounds, Paint&& paint) {
  // The common case draws directly and spares the extra image.
  if (!slider.meetsOutsideCorners(bounds)) {
    paint(painter);
    return;
  }
  const QPaintDevice* device = painter.device();
  const qreal dpr = device != nullptr ? device->devicePixelRatioF() : 1;
  // combinedTransform leaves out the device pixel ratio, so it is applied here, after the
  // painter's own mapping. Without it the piece would be too coarse on a dense screen and cover
  // the wrong pixels.
  const QTransform toPixels = painter.combinedTransform() * QTransform::fromScale(dpr, dpr);
  const QRect pixels = toPixels.mapRect(bounds).toAlignedRect();
  if (pixels.isEmpty()) return;
  // The piece keeps a pixel ratio of 1 while it is drawn on, because `toPixels` already holds the
  // scale; setting the ratio earlier would apply it twice.
  QImage piece(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  piece.fill(Qt::transparent);
  {
    QPainter own(&piece);
    own.setRenderHints(painter.renderHints());
    own.setFont(painter.font());
    // Shifts the piece's top left device pixel to (0, 0): if the bounds start at device pixel (30,
    // -4), everything moves by (-30, 4).
    own.setTransform(toPixels * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    paint(own);
    // Has to follow `paint`: this mode removes what is already there by the alpha of what is
    // drawn. Opaque black clears a pixel entirely, and the soft edge of the fill clears it in
    // part.
    own.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    own.setRenderHint(QPainter::Antialiasing, true);
    own.fillPath(slider.outsideCorners(), Qt::black);
  }
  piece.setDevicePixelRatio(dpr);
  // Through the caller's clip, which stays as it was.
  painter.save();
  // The piece is already in device pixels, so the painter's transform must not act on it again.
  // Dividing by the ratio below gives the logical position that lands on the same whole pixels.
  painter.resetTransform();
  painter.drawImage(QPointF(pixels.topLeft()) / dpr, piece);
  painter.restore();
}

// The suns below the horizon as dark discs with a light rim (the caller clips to below it).
void paintSunkenSun(QPainter& painter, const SunlightSliderRenderObject& slider, QPointF centre) {
  // The disc goes first and the rim over it. The rim's pen is 1 wide and centred half a unit
  // inside, so with a radius of 8 it covers 7 to 8 and the sun grows no larger than its radius.
  paintWithinShape(painter, slider, sunkenDiscBounds(slider, centre), [&](QPainter& on) {
    const double radius = slider.sunRadius();
    on.setPen(Qt::NoPen);
    on.setBrush(slider.sunBelowHorizonColor());
    on.drawEllipse(centre, radius, radius);
    on.setBrush(Qt::NoBrush);
    on.setPen(stroke(QColor::fromRgba(kSliderSunColor), 1));
    on.drawEllipse(centre, radius - 0.5, radius - 0.5);
  });
}

// Goes through all the suns, those above the horizon too; the caller's clip is what hides them or
// shows only their lower part.
void paintSunkenSuns(QPainter& painter, const SunlightSliderRenderObject& slider) {
  for (const auto& point : slider.points()) paintSunkenSun(painter, slider, point.value);
}

// Steps 1 to 7: everything beneath the selector.
void paintBeneath(QPainter& painter, const SunlightSliderRenderObject& slider, bool drawSuns) {
  const double boxWidth = slider.size().width();
  const double middle = slider.middle();
  const double radius = slider.sunRadius();
  const auto& points = slider.points();
  const int n = static_cast<int>(points.size());
  const QColor sunColor = slider.sunAboveHorizonColor();

  // 1. Horizon, and everything above it.
  painter.save();
  // The horizon is stroked before the clip is set, so it keeps the half of its thickness that lies
  // below the middle.
  if (slider.showHorizonLine()) {
    painter.setPen(stroke(slider.horizonLineColor(), 2));
    painter.drawLine(QPointF(0, middle), QPointF(boxWidth, middle));
    // Ends at the middle and starts as far above the slider's top as the middle is below it, so a
    // glow that rises past the top isn't cut. With the middle at 30 it runs from -30 to 30.
    // Without a horizon nothing is clipped and the day's colour follows the whole curve.
    painter.setClipRect(QRectF(0, -middle, boxWidth, 2 * middle));
  }
  // 2. The day line, brightened around each sun.
  painter.setBrush(Qt::NoBrush);
  if (n > 0) {
    const QColor day = slider.dayLineColor();
    const double halfWidth = dayLineHalfWidth(slider);
    // The entire outline is filled once per sun, so even the faint parts add up: two suns give 1 -
    // 0.95 * 0.95 = 0.0975 far from both. lineOpacityAt repeats this sum and has to change along
    // with it.
    for (const auto& point : points) {
      const double x = point.value.x();
      QLinearGradient gradient(QPointF(x - halfWidth, point.value.y()),
                               QPointF(x + halfWidth, point.value.y()));
      gradient.setColorAt(0, withAlpha(day, kDayLineFaint));
      gradient.setColorAt(0.5, day);
      gradient.setColorAt(1, withAlpha(day, kDayLineFaint));
      // Padding carries the faint end colours on to both ends of the curve, beyond the sun's own
      // reach.
      gradient.setSpread(QGradient::PadSpread);
      painter.fillPath(slider.curveOutline(slider.curveStrokeWidth()), gradient);
    }
  }
  // 3. Glowing suns (without sun views).
  if (drawSuns && radius > 0) {
    // Still under the clip of step 1, so with a horizon shown a low sun glows only above it and
    // step 6 draws the rest dark.
    for (const auto& point : points) {
      GlowDisc::paint(painter, point.value, radius, sunColor, kSliderGlowSigma);
    }
  }
  // 4.
  painter.restore();

  // 5. Solar event dots.
  paintEventDots(painter, slider);

  // 6. Night: the curve below the horizon, and the suns there as dark discs with a light rim.
  if (slider.showHorizonLine()) {
    painter.save();
    // Takes up at the middle, where the clip of step 1 ended, so the day's and night's colours
    // meet there without overlapping.
    painter.setClipRect(QRectF(0, middle, boxWidth, slider.height()));
    painter.fillPath(slider.curveOutline(slider.curveStrokeWidth()), slider.nightLineColor());
    if (drawSuns) paintSunkenSuns(painter, slider);
    painter.restore();
  }

  // 7. Average and median on the horizon.
  if (slider.average() && slider.median()) {
    const double width = slider.width();
    const bool same = *slider.median() == *slider.average();
    GlowDisc::paint(painter, {*slider.median() * width, middle}, same ? radius / 3 : radius / 4,
                    sunColor, kSliderGlowSigma);
    if (!same) {
      GlowDisc::paint(painter, {*slider.average() * width, middle}, radius / 4, sunColor,
                      kSliderGlowSigma);
    }
    // The letters, in the ink the view chose for what lies behind them.
    for (const MarkerPlace& marker : markerPlaces(slider, painter.font())) {
      painter.setFont(markerFont(painter.font(), marker.letterSpacing));
      painter.setPen(slider.markerLabelColor());
      // The box is exactly as wide as the text's advance, so clipping is turned off to keep the
      // parts of letters that lean past it.
      painter.drawText(marker.box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, marker.text);
    }
  }
}

// The selector's line and its disc, and the reach of each (their pens' antialiased pixels).
QRectF selectorLineBounds(const SunlightSliderRenderObject& slider, QPointF selector) {
  // Two units on each side and past both ends leave room for the hairline, its round caps and the
  // softened pixels.
  return QRectF(selector.x() - 2, -2, 4, slider.size().height() + 4);
}
QRectF selectorDiscBounds(const SunlightSliderRenderObject& slider, QPointF selector) {
  // One unit more than a sunken sun gets, since this outline is centred on the radius and so
  // reaches outside it.
  const double reach = slider.sunRadius() + 2;
  return QRectF(selector - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
}

void paintSelectorLine(QPainter& painter, const SunlightSliderRenderObject& slider,
                       QPointF selector) {
  paintWithinShape(painter, slider, selectorLineBounds(slider, selector), [&](QPainter& on) {
    on.setPen(stroke(slider.selectorColor(), 0, Qt::RoundCap));
    on.drawLine(QPointF(selector.x(), 0), QPointF(selector.x(), slider.size().height()));
  });
}

void paintSelectorDisc(QPainter& painter, const SunlightSliderRenderObject& slider,
                       QPointF selector) {
  paintWithinShape(painter, slider, selectorDiscBounds(slider, selector), [&](QPainter& on) {
    const double radius = slider.sunRadius();
    on.setPen(Qt::NoPen);
    on.setBrush(slider.selectorColor());
    on.drawEllipse(selector, radius, radius);
    on.setBrush(Qt::NoBrush);
    on.setPen(stroke(QColor::fromRgba(kSliderSunBelowColor), 0));
    on.drawEllipse(selector, radius, radius);
  });
}

// Steps 8 to 10: the selector (unless `withSelector` is false), stacked suns' connectors and
// the event label.
void paintAbove(QPainter& painter, const SunlightSliderRenderObject& slider, bool drawSuns,
                bool withSelector = true) {
  const double radius = slider.sunRadius();
  const auto& points = slider.points();

  // 8. Selector.
  if (const auto selector = slider.selector(); selector && withSelector) {
    // The line goes first so that the disc covers the stretch that runs through it.
    paintSelectorLine(painter, slider, *selector);
    paintSelectorDisc(painter, slider, *selector);
  }

  // 9. Connectors of stacked sun views (the views themselves are the owner's children).
  if (!drawSuns) {
    for (const auto& point : points) {
      // A null offset means that the view sits at its sun's own place, so there is nothing to
      // connect.
      if (point.offset.isNull()) continue;
      painter.setPen(stroke(slider.selectorColor(), 0, Qt::RoundCap));
      painter.drawLine(point.value, point.value + point.offset);
      painter.setPen(Qt::NoPen);
      painter.setBrush(slider.selectorColor());
      // A small dot marks the true place on the curve, from which the view has been moved away.
      painter.drawEllipse(point.value, radius / 4, radius / 4);
    }
  }

  // 10. The solar event the selection (or the sun) sits on, in the ink chosen for what lies
  // behind it.
  if (const auto label = sunlightSliderEventLabel(slider)) {
    const QFont font = eventLabelFont(slider, painter.font());
    painter.setFont(font);
    painter.setPen(slider.eventLabelColor());
    painter.drawText(eventLabelOrigin(slider, font), *label);
  }
}

}  // namespace

namespace {

// Takes plain values as they are. The overloads below are preferred for their own types; a
// QString, for one, holds a pointer to its letters, so its raw bytes would not tell one text from
// another.
template <typename T>
void put(KeyBytes& key, const T& value) {
  key.addRaw(value);
}
void put(KeyBytes& key, const QColor& color) {
  put(key, color.rgba64());
}
void put(KeyBytes& key, const QString& text) {
  // The length goes first so that neighbouring texts can't run together: "ab" and "c" would
  // otherwise give the same bytes as "a" and "bc". Each QChar takes two bytes.
  put(key, text.size());
  key.add(text.constData(), text.size() * 2);
}
void put(KeyBytes& key, const QPointF& point) {
  put(key, point.x());
  put(key, point.y());
}
void put(KeyBytes& key, const QRectF& rect) {
  put(key, rect.topLeft());
  put(key, rect.bottomRight());
}
template <typename T>
void put(KeyBytes& key, const std::optional<T>& value) {
  // The flag keeps an absent value apart from a present one: without it an average alone and a
  // median alone of the same value would give equal keys.
  put(key, value.has_value());
  if (value) put(key, *value);
}

// The shape the lines stop at.
void putShape(KeyBytes& key, const SunlightSliderRenderObject& slider) {
  // Goes into the keys because the curve's outline and paintWithinShape both stop at the rounded
  // corners.
  put(key, slider.shapeRect());
  for (double radius : slider.shapeRadii()) put(key, radius);
}

// What the part beneath the selector reads, and where it lands on the device.
void beneathKey(KeyBytes& key, const SunlightSliderRenderObject& slider, bool drawSuns,
                const QFont& font, const QTransform& transform, QSize pixels, qreal dpr,
                bool withSuns = true) {
  // Whatever paintBeneath reads has to be put here, always in the same order. Something left out
  // would let an old image be shown after it had changed.
  put(key, slider.horizonLineColor());
  put(key, slider.nightLineColor());
  put(key, slider.dayLineColor());
  put(key, slider.sunAboveHorizonColor());
  put(key, slider.sunBelowHorizonColor());
  // The count is kept even when the suns' places are left out, and it marks where the list of
  // places ends.
  put(key, slider.points().size());
  static const std::vector<SunPoint<QPointF>> none;
  for (const auto& point : withSuns ? slider.points() : none) {
    put(key, point.value);
    put(key, point.offset);
    put(key, point.label);
  }
  const QPainterPath& curve = slider.curve();
  put(key, curve.elementCount());
  for (int i = 0; i < curve.elementCount(); ++i) {
    const QPainterPath::Element element = curve.elementAt(i);
    // The type counts as well as the coordinates, since the same points can belong to a line or to
    // a curve.
    put(key, static_cast<int>(element.type));
    put(key, element.x);
    put(key, element.y);
  }
  put(key, slider.curveStrokeWidth());
  putShape(key, slider);
  put(key, slider.size().width());
  put(key, slider.size().height());
  for (double v :
       {slider.width(), slider.top(), slider.middle(), slider.height(), slider.sunRadius()}) {
    put(key, v);
  }
  put(key, slider.showHorizonLine());
  put(key, drawSuns);
  put(key, slider.hasSolarEvents());
  if (slider.hasSolarEvents()) {
    put(key, slider.eventX(slider.sunrise()));
    put(key, slider.eventX(slider.noon()));
    put(key, slider.eventX(slider.sunset()));
  }
  put(key, slider.average());
  put(key, slider.median());
  // Labels, their colour and the font matter only when the markers are drawn; leaving them out
  // otherwise avoids a new image for a change that doesn't show.
  if (slider.average() && slider.median()) {
    put(key, slider.averageLabel());
    put(key, slider.medianLabel());
    put(key, slider.averageMedianLabel());
    put(key, slider.markerLabelColor());
    put(key, font.key());
  }
  // The kept image is drawn through the painter's own transform, so a mere shift of the slider on
  // its device already calls for another image.
  for (double v :
       {transform.m11(), transform.m12(), transform.m13(), transform.m21(), transform.m22(),
        transform.m23(), transform.m31(), transform.m32(), transform.m33()}) {
    put(key, v);
  }
  put(key, pixels.width());
  put(key, pixels.height());
  put(key, dpr);
}

}  // namespace

// The key of the whole picture, selector included. Sliders that are not laid out share one fixed
// key, as nothing is drawn for any of them.
QByteArray sunlightSliderPictureKey(const SunlightSliderRenderObject& slider, int childCount,
                                    const QFont& font, const QTransform& transform, QSize pixels,
                                    qreal dpr) {
  if (!slider.laidOut()) return QByteArrayLiteral("empty");
  // As many children as suns means that each sun has its own view, and the painter then leaves the
  // suns to those views.
  const bool drawSuns = childCount != static_cast<int>(slider.points().size());
  KeyBytes key;
  beneathKey(key, slider, drawSuns, font, transform, pixels, dpr);
  // Steps 8 to 10.
  put(key, slider.selector());
  put(key, slider.selectorColor());
  const auto label = sunlightSliderEventLabel(slider);
  put(key, label);
  // The label's colour is added only with a label, so a change of ink alone doesn't alter the key
  // of a slider that shows none.
  if (label) put(key, slider.eventLabelColor());
  put(key, slider.visualDensity() ? slider.visualDensity()->horizontal : 0.0);
  put(key, font.key());
  return key.bytes();
}

// With `apart` set, the selector and the whole sunken suns are left out, so the key holds still
// while they move. Otherwise this is the key of the full picture.
QByteArray sunlightSliderTopKey(const SunlightSliderRenderObject& slider, int childCount,
                                const QFont& font, const QTransform& transform, QSize pixels,
                                qreal dpr, bool apart) {
  if (!apart) return sunlightSliderPictureKey(slider, childCount, font, transform, pixels, dpr);
  if (!slider.laidOut()) return QByteArrayLiteral("empty");
  const bool drawSuns = childCount != static_cast<int>(slider.points().size());
  // The opening word keeps these keys from matching a full picture's key, whose fields come in
  // another order.
  KeyBytes key("apart");
  putShape(key, slider);
  put(key, slider.size().width());
  put(key, slider.size().height());
  for (double v : {slider.middle(), slider.height(), slider.sunRadius()}) put(key, v);
  put(key, slider.showHorizonLine());
  put(key, drawSuns);
  put(key, slider.sunBelowHorizonColor());
  // Needed even without the selector, because the connectors of stacked views are drawn in this
  // colour.
  put(key, slider.selectorColor());
  // What stays in the picture: discs the horizon cuts, connectors of stacked sun views.
  for (const auto& point : slider.points()) {
    if (drawSuns && sunlightSliderSunkenSunWhole(slider, point.value)) continue;
    put(key, point.value);
    if (!drawSuns) put(key, point.offset);
  }
  const auto label = sunlightSliderEventLabel(slider);
  put(key, label);
  if (label) put(key, slider.eventLabelColor());
  put(key, slider.visualDensity() ? slider.visualDensity()->horizontal : 0.0);
  put(key, font.key());
  for (double v : {transform.m11(), transform.m12(), transform.m21(), transform.m22(),
                   transform.dx(), transform.dy()}) {
    put(key, v);
  }
  put(key, pixels.width());
  put(key, pixels.height());
  put(key, dpr);
  return key.bytes();
}

// With a layer and a raster device, the part beneath the selector comes from a kept image, so
// moving the selector alone redraws only steps 8 to 10. Without either, both parts are painted
// directly. `layer` may be null.
void paintSunlightSlider(QPainter& painter, const SunlightSliderRenderObject& slider,
                         int childCount, SunlightSliderLayer* layer) {
  if (!slider.laidOut()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const bool drawSuns = childCount != static_cast<int>(slider.points().size());
  // Raster devices only (the painted item's image, or its pixmap on the software scene graph).
  const QPaintDevice* device = painter.device();
  const bool raster = device != nullptr && (device->devType() == QInternal::Image ||
                                            device->devType() == QInternal::Pixmap);
  if (layer != nullptr && raster) {
    const QSize pixels(device->width(), device->height());
    const qreal dpr = device->devicePixelRatioF();
    KeyBytes bytes;
    beneathKey(bytes, slider, drawSuns, painter.font(), painter.worldTransform(), pixels, dpr);
    const QByteArray key = bytes.bytes();
    const QImage* image = layer->images_.object(key);
    if (image == nullptr) {
      // Drawn with the painter's own transform onto an image of the device's pixels, so the
      // image lands pixel for pixel; source-over of the image equals drawing the parts directly.
      auto* made = new QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      // Set before the painter starts, so that it works in the same logical units as the device's
      // painter.
      made->setDevicePixelRatio(dpr);
      made->fill(Qt::transparent);
      QPainter beneath(made);
      beneath.setRenderHint(QPainter::Antialiasing, true);
      beneath.setFont(painter.font());
      beneath.setWorldTransform(painter.worldTransform());
      paintBeneath(beneath, slider, drawSuns);
      // Painting must have ended before the image is kept and drawn from.
      beneath.end();
      ++layer->builds_;
      image = made;
      // With a budget in bytes an image costs its size; without one each costs 1, so that the
      // limit counts images instead.
      const qsizetype cost = layer->bytes_ > 0 ? std::max<qsizetype>(1, made->sizeInBytes()) : 1;
      // A refused image may no longer be used, and the null sends control to the direct painting
      // below.
      if (!layer->images_.insert(key, made, cost)) image = nullptr;
    }
    if (image != nullptr) {
      painter.save();
      // The image already contains the transform; leaving it on the painter would apply it twice.
      painter.setWorldTransform(QTransform());
      painter.drawImage(QPointF(0, 0), *image);
      painter.restore();
    } else {
      // Larger than the layer's whole budget.
      paintBeneath(painter, slider, drawSuns);
    }
  } else {
    paintBeneath(painter, slider, drawSuns);
  }
  paintAbove(painter, slider, drawSuns);
  painter.restore();
}

// True when steps 2 and 3 are all there is to draw, so paintSunlightSliderLine together with the
// glowing suns gives the whole picture. A new part in either paintBeneath or paintAbove needs its
// own test here.
bool sunlightSliderShowsLineAndSunsOnly(const SunlightSliderRenderObject& slider, int childCount) {
  return slider.laidOut() && !slider.points().empty() && childCount == 0 &&
         !slider.showHorizonLine() && !slider.hasSolarEvents() &&
         !(slider.average() && slider.median()) && !slider.selector() &&
         !sunlightSliderEventLabel(slider);
}

// Fills the curve evenly in the day line's own colour, without the gradients. The brightening is
// left to sunlightSliderLineOpacity and sunlightSliderLineScales, whose values are relative to
// this full colour.
void paintSunlightSliderLine(QPainter& painter, const SunlightSliderRenderObject& slider) {
  if (!slider.laidOut()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // A null rectangle means that no horizon is shown, and then the line is drawn over its full
  // length.
  if (const QRectF clip = sunlightSliderAboveHorizon(slider); !clip.isNull()) {
    painter.setClipRect(clip);
  }
  painter.fillPath(slider.curveOutline(slider.curveStrokeWidth()), slider.dayLineColor());
  painter.restore();
}

QRectF sunlightSliderAboveHorizon(const SunlightSliderRenderObject& slider) {
  if (!slider.showHorizonLine()) return {};
  // The same rectangle that paintBeneath clips to in step 1; the two have to stay equal for the
  // pieces to match the whole.
  return QRectF(0, -slider.middle(), slider.size().width(), 2 * slider.middle());
}

// Says whether the pieces can stand in for the whole. In the order of the steps they are
// paintSunlightSliderUnder, the line, the glowing suns, paintSunlightSliderOver and
// paintSunlightSliderTop.
bool sunlightSliderShowsInLayers(const SunlightSliderRenderObject& slider) {
  // A group's markers lie over its sunken suns: it is painted whole.
  return slider.laidOut() && !slider.points().empty() && !(slider.average() && slider.median());
}

void paintSunlightSliderUnder(QPainter& painter, const SunlightSliderRenderObject& slider) {
  if (!slider.laidOut() || !slider.showHorizonLine()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(stroke(slider.horizonLineColor(), 2));
  painter.drawLine(QPointF(0, slider.middle()), QPointF(slider.size().width(), slider.middle()));
  painter.restore();
}

void paintSunlightSliderOver(QPainter& painter, const SunlightSliderRenderObject& slider) {
  if (!slider.laidOut()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Drawn before the clip is set, as step 5 is, because the dots lie on both sides of the horizon.
  paintEventDots(painter, slider);
  if (slider.showHorizonLine()) {
    painter.setClipRect(QRectF(0, slider.middle(), slider.size().width(), slider.height()));
    painter.fillPath(slider.curveOutline(slider.curveStrokeWidth()), slider.nightLineColor());
  }
  painter.restore();
}

// True for a sun whose dark disc shows in full, so one picture of it can be moved about. With the
// middle at 30 and a radius of 8 the disc reaches 9, so its centre has to be at 39 or lower, and
// at least 9 from the left side.
bool sunlightSliderSunkenSunWhole(const SunlightSliderRenderObject& slider, QPointF centre) {
  // One cut by the rounded corners is not the same picture wherever it lies.
  return slider.laidOut() && slider.showHorizonLine() &&
         nightClip(slider).contains(sunkenDiscBounds(slider, centre)) &&
         !slider.meetsOutsideCorners(sunkenDiscBounds(slider, centre));
}

// Decides whether the selector and the whole sunken suns may be drawn separately from the picture
// without changing what covers what.
bool sunlightSliderTopApart(const SunlightSliderRenderObject& slider, int childCount) {
  if (!slider.laidOut()) return false;
  // A selector the rounded corners cut is not the same picture wherever it lies.
  if (const auto selector = slider.selector();
      selector && (slider.meetsOutsideCorners(selectorLineBounds(slider, *selector)) ||
                   slider.meetsOutsideCorners(selectorDiscBounds(slider, *selector)))) {
    return false;
  }
  const bool drawSuns = childCount != static_cast<int>(slider.points().size());
  // Without a horizon or without painted suns there are no dark discs, so none could end up over
  // the selector.
  if (!slider.showHorizonLine() || !drawSuns) return true;
  // A disc cut by the horizon stays in the picture, drawn after the parts apart: only where
  // nothing apart could lie beneath it.
  int whole = 0, cut = 0;
  // A sun wholly above the horizon counts as neither. One cut disc beside one whole disc gives
  // false at the end, as does a cut disc with a selector; cut discs alone give true.
  for (const auto& point : slider.points()) {
    if (sunlightSliderSunkenSunWhole(slider, point.value)) {
      ++whole;
    } else if (sunkenDiscBounds(slider, point.value).intersects(nightClip(slider))) {
      ++cut;
    }
  }
  return cut == 0 || (whole == 0 && !slider.selector());
}

// Sets no clip at the horizon, so `centre` should be one that sunlightSliderSunkenSunWhole
// accepts, unless the caller clips.
void paintSunlightSliderSunkenSun(QPainter& painter, const SunlightSliderRenderObject& slider,
                                  QPointF centre) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  paintSunkenSun(painter, slider, centre);
  painter.restore();
}

void paintSunlightSliderSelectorLine(QPainter& painter, const SunlightSliderRenderObject& slider) {
  if (!slider.laidOut() || !slider.selector()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  paintSelectorLine(painter, slider, *slider.selector());
  painter.restore();
}

void paintSunlightSliderSelectorDisc(QPainter& painter, const SunlightSliderRenderObject& slider) {
  if (!slider.laidOut() || !slider.selector()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  paintSelectorDisc(painter, slider, *slider.selector());
  painter.restore();
}

// Uses the helper that paintWithinShape is given when the line is drawn, so the bounds follow the
// painting. Without a selector the rectangle is null.
QRectF sunlightSliderSelectorLineBounds(const SunlightSliderRenderObject& slider) {
  if (!slider.laidOut() || !slider.selector()) return {};
  return selectorLineBounds(slider, *slider.selector());
}

QRectF sunlightSliderSelectorDiscBounds(const SunlightSliderRenderObject& slider) {
  if (!slider.laidOut() || !slider.selector()) return {};
  return selectorDiscBounds(slider, *slider.selector());
}

QRectF sunlightSliderSunkenSunBounds(const SunlightSliderRenderObject& slider, QPointF centre) {
  return sunkenDiscBounds(slider, centre);
}

// Draws what belongs over paintSunlightSliderOver: the dark suns, then steps 8 to 10. With `apart`
// set it leaves out the whole sunken suns and the selector, which the caller draws by themselves;
// sunlightSliderTopApart tells when that is possible.
void paintSunlightSliderTop(QPainter& painter, const SunlightSliderRenderObject& slider,
                            int childCount, bool apart) {
  if (!slider.laidOut()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const bool drawSuns = childCount != static_cast<int>(slider.points().size());
  if (slider.showHorizonLine() && drawSuns) {
    painter.save();
    // Within the caller's clip, if it has one.
    painter.setClipRect(nightClip(slider), Qt::IntersectClip);
    for (const auto& point : slider.points()) {
      if (apart && sunlightSliderSunkenSunWhole(slider, point.value)) continue;
      paintSunkenSun(painter, slider, point.value);
    }
    // Ends the night's clip before the rest is drawn, otherwise the selector would be cut off at
    // the horizon.
    painter.restore();
  }
  paintAbove(painter, slider, drawSuns, !apart);
  painter.restore();
}

// Covers what paintSunlightSliderTop draws for the same arguments, so a part added there has to be
// added here. The result is null when it draws nothing.
QRectF sunlightSliderTopBounds(const SunlightSliderRenderObject& slider, int childCount,
                               const QFont& font, bool apart) {
  if (!slider.laidOut()) return {};
  const bool drawSuns = childCount != static_cast<int>(slider.points().size());
  const double radius = slider.sunRadius();
  const double middle = slider.middle();
  QRectF bounds;
  if (slider.showHorizonLine() && drawSuns) {
    for (const auto& point : slider.points()) {
      if (apart && sunlightSliderSunkenSunWhole(slider, point.value)) continue;
      QRectF disc(point.value - QPointF(radius + 1, radius + 1),
                  QSizeF(2 * radius + 2, 2 * radius + 2));
      // The clip hides what is above the horizon, less one unit for softened pixels. With the
      // middle at 30, a radius of 8 and a sun at y 25, the disc runs from 16 to 34 and is trimmed
      // to start at 29. A sun high above ends up with no height and is skipped.
      disc.setTop(std::max(disc.top(), middle - 1));
      if (disc.height() > 0) bounds |= disc;
    }
  }
  if (const auto selector = slider.selector(); selector && !apart) {
    bounds |= QRectF(selector->x() - radius - 2, -2, 2 * radius + 4, slider.size().height() + 4);
    bounds |=
        QRectF(*selector - QPointF(radius + 2, radius + 2), QSizeF(2 * radius + 4, 2 * radius + 4));
  }
  if (!drawSuns) {
    for (const auto& point : slider.points()) {
      if (point.offset.isNull()) continue;
      // An offset may point up or left, which gives a rectangle of negative size; it has to be
      // normalized before the margin for the small dot is added.
      bounds |= QRectF(point.value, point.value + point.offset)
                    .normalized()
                    .adjusted(-radius / 4 - 2, -radius / 4 - 2, radius / 4 + 2, radius / 4 + 2);
    }
  }
  if (const auto label = sunlightSliderEventLabel(slider)) {
    const QFont labelFont = eventLabelFont(slider, font);
    const QFontMetricsF metrics(labelFont);
    // The metrics measure from the baseline's start, so the rectangle is moved to where the label
    // is written.
    bounds |= metrics.boundingRect(*label)
                  .translated(eventLabelOrigin(slider, labelFont))
                  .adjusted(-2, -2, 2, 2);
  }
  return bounds;
}

QByteArray sunlightSliderLayerKey(const SunlightSliderRenderObject& slider, char layer,
                                  const QTransform& transform, QSize pixels, qreal dpr) {
  // What the part beneath the selector reads but where the suns are.
  KeyBytes key;
  // The letter tells one layer of a slider from another, since everything put after it is the same
  // for them all.
  put(key, layer);
  // Leaving out the suns' places lets a layer be kept while the suns move. An empty font serves
  // because sunlightSliderShowsInLayers turns down sliders with markers, the only text in this
  // part.
  beneathKey(key, slider, true, QFont(), transform, pixels, dpr, false);
  return key.bytes();
}

// Holds just what paintSunlightSliderLine reads. The suns are left out, as they affect the line's
// opacity and not its picture.
QByteArray sunlightSliderLineKey(const SunlightSliderRenderObject& slider,
                                 const QTransform& transform, QSize pixels, qreal dpr) {
  KeyBytes key;
  put(key, slider.dayLineColor());
  const QPainterPath& curve = slider.curve();
  put(key, curve.elementCount());
  for (int i = 0; i < curve.elementCount(); ++i) {
    const QPainterPath::Element element = curve.elementAt(i);
    put(key, static_cast<int>(element.type));
    put(key, element.x);
    put(key, element.y);
  }
  put(key, slider.curveStrokeWidth());
  putShape(key, slider);
  put(key, sunlightSliderAboveHorizon(slider));
  for (double v : {transform.m11(), transform.m12(), transform.m21(), transform.m22(),
                   transform.dx(), transform.dy()}) {
    put(key, v);
  }
  put(key, pixels.width());
  put(key, pixels.height());
  put(key, dpr);
  return key.bytes();
}

namespace {

// The line's opacity at `x` with the suns at `points`, `full` being the line colour's own alpha
// (above 0) and `halfWidth` each sun's reach: read from the slider once, not at every column.
double lineOpacityAt(const std::vector<SunPoint<QPointF>>& points, double full, double halfWidth,
                     double x) {
  // Each sun's gradient is drawn source-over the others': their alphas combine.
  double clear = 1;
  for (const auto& point : points) {
    // Falls from 1 at the sun to 0 at the end of its reach, like the gradients in paintBeneath.
    // With a full alpha of 0.45, halfway out gives 0.05 + 0.4 * 0.5 = 0.25, which is about 0.56 of
    // full.
    const double t =
        halfWidth > 0 ? std::max(0.0, 1 - std::abs(x - point.value.x()) / halfWidth) : 0;
    clear *= 1 - (kDayLineFaint + (full - kDayLineFaint) * t);
  }
  // Several suns can add up to more than the colour's own alpha: on one sun with another far away
  // it is 1 - 0.55 * 0.95 = 0.4775, above 0.45. The clamp holds that at 1.
  return std::clamp((1 - clear) / full, 0.0, 1.0);
}

}  // namespace

double sunlightSliderLineOpacity(const SunlightSliderRenderObject& slider, double x) {
  const double full = slider.dayLineColor().alphaF();
  // These cases have to be caught first: the alpha and the number of suns are both used as
  // divisors further on.
  if (full <= 0 || slider.points().empty()) return 0;
  return lineOpacityAt(slider.points(), full, dayLineHalfWidth(slider), x);
}

// Fills `out` from `from` to `to`, both included, with the line's opacity for each device column,
// where 256 stands for full. Entries outside that range are left as they were.
void sunlightSliderLineScales(const SunlightSliderRenderObject& slider, double originX, qreal dpr,
                              std::vector<quint32>& out, std::size_t from, std::size_t to) {
  // On an empty `out` the subtraction wraps round to the largest value and leaves `to` alone; the
  // next line then returns before anything is touched.
  to = std::min(to, out.size() - 1);
  if (out.empty() || from > to) return;
  const auto begin = out.begin() + static_cast<std::ptrdiff_t>(from);
  const auto end = out.begin() + static_cast<std::ptrdiff_t>(to) + 1;
  const double full = slider.dayLineColor().alphaF();
  const auto& points = slider.points();
  if (full <= 0 || points.empty()) {
    std::fill(begin, end, 0u);
    return;
  }
  const double halfWidth = dayLineHalfWidth(slider);
  const auto scaleAt = [&](std::size_t i) {
    // Takes the middle of the column and turns it into the slider's coordinates. At a ratio of 2
    // with the origin at 10, column 30 gives 30.5 / 2 - 10 = 5.25.
    const double at = (static_cast<double>(i) + 0.5) / dpr - originX;
    return static_cast<quint32>(std::lround(lineOpacityAt(points, full, halfWidth, at) * 256));
  };
  if (halfWidth <= 0) {
    // A slider without width gives no reach to limit the work to, so each column is worked out by
    // itself.
    for (std::size_t i = from; i <= to; ++i) out[i] = scaleAt(i);
    return;
  }
  // Farther than halfWidth from every sun the line is at its faint level: the value of a column
  // beyond the last sun's reach.
  double beyond = 0;
  for (const auto& point : points) beyond = std::max(beyond, point.value.x());
  const quint32 faint = static_cast<quint32>(
      std::lround(lineOpacityAt(points, full, halfWidth, beyond + 2 * halfWidth + 1) * 256));
  // The faint level goes everywhere first, and the loop below then writes over the columns near a
  // sun. This spares the sum over all suns for the long stretches between them.
  std::fill(begin, end, faint);
  const auto first = static_cast<double>(from);
  const auto last = static_cast<double>(to);
  for (const auto& point : points) {
    // The columns within reach, and one more on either side.
    const double left = std::floor((point.value.x() - halfWidth + originX) * dpr - 0.5) - 1;
    const double right = std::ceil((point.value.x() + halfWidth + originX) * dpr - 0.5) + 1;
    // Compared as doubles, before the casts below: `left` can be negative, and such a value must
    // not be turned into an unsigned index.
    if (right < first || left > last) continue;
    const auto a = static_cast<std::size_t>(std::max(first, left));
    const auto b = static_cast<std::size_t>(std::min(last, right));
    // Where the reaches of two suns overlap a column is written twice with the same value, as
    // scaleAt counts all the suns each time.
    for (std::size_t i = a; i <= b; ++i) out[i] = scaleAt(i);
  }
}

}  // namespace meridale
