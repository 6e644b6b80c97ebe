#pragma once

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "views/sunlight_slider_geometry.h"

class QPainter;

namespace meridale {

// The slider's fixed colours: the sun above and below the horizon and the selector ball's rim.
inline constexpr QRgb kSliderSunColor = 0xFFFFFEB0;
inline constexpr QRgb kSliderSunBelowColor = 0xFF212121;
inline constexpr double kSliderGlowSigma = 8;

// The six colours of a slider by the theme's brightness.
struct SunlightSliderDecoration {
  QColor horizonLine;
  QColor nightLine;
  QColor dayLine;
  QColor sunAboveHorizon;
  QColor sunBelowHorizon;
  QColor selector;

  static SunlightSliderDecoration forTheme(bool dark);
  friend bool operator==(const SunlightSliderDecoration&,
                         const SunlightSliderDecoration&) = default;
};

// The event label the slider shows: its reference is the selector, else the first sun; none
// unless it lies within 0.01 of a day of sunrise, noon or sunset (in that order).
std::optional<QString> sunlightSliderEventLabel(const SunlightSliderRenderObject& slider);
// The line the event label is written on (its advance wide, its font's height tall) in the
// slider's coordinates when painted from `font`; empty when it shows none. A view chooses the
// label's ink from what lies behind this box.
QRectF sunlightSliderEventLabelBox(const SunlightSliderRenderObject& slider, const QFont& font);

// The centres of the "A" and "M" letters under a group's average and median, given the x of
// each and the width of its letter: at the times themselves, or, where the letters would touch,
// moved apart evenly until 2 px lie between them.
std::pair<double, double> sunlightSliderMarkerCentres(double average, double averageWidth,
                                                      double median, double medianWidth);

// One of a group's average and median letters ("A", "M", or the joint one where both times
// meet), as the slider writes it under the horizon.
struct SunlightSliderMarker {
  QString text;
  // The line it is written on (its advance wide, its font's height tall), in the slider's
  // coordinates.
  QRectF box;
  // What the slider draws over the sky beneath the letters, each at its strongest over the box:
  // the dots' glow, the horizon and the night line where they pass. Every mix of them a pixel
  // there can show is given (alone, and laid over each other in the order they are drawn), so a
  // view that chooses the ink over the sky alone and over each of these covers them all.
  std::vector<QColor> tints;

  friend bool operator==(const SunlightSliderMarker&, const SunlightSliderMarker&) = default;
};
// The letters the laid-out slider writes when painted from `font`: none unless it has both an
// average and a median, one where they are equal, else the average's and then the median's.
std::vector<SunlightSliderMarker> sunlightSliderMarkers(const SunlightSliderRenderObject& slider,
                                                        const QFont& font);

// What the laid-out slider draws over the sky within `box` (its own coordinates), each at its
// strongest there: the day line where it passes and the suns' glow (their discs at full
// strength). Every mix of them is given, as for a marker, so that texts drawn over the slider
// (a card's names and clock) can choose their ink over the sky and over each of these.
// The lines keep their places while the suns move: `lines`, when given, is what
// sunlightSliderLinesMet says of the box, which a view may keep per box until a new layout.
struct SunlightSliderLinesMet {
  bool dayLine = false;
  bool nightLine = false;
};
std::vector<QColor> sunlightSliderTintsOver(
    const SunlightSliderRenderObject& slider, const QRectF& box,
    std::optional<SunlightSliderLinesMet> lines = std::nullopt);
// Whether the laid-out day line passes within `box` (or within its stroke width of it).
bool sunlightSliderLineCrosses(const SunlightSliderRenderObject& slider, const QRectF& box);
// Which of the laid-out day line and the night's line (the curve below the horizon, where the
// horizon is shown) pass within `box`.
SunlightSliderLinesMet sunlightSliderLinesMet(const SunlightSliderRenderObject& slider,
                                              const QRectF& box);

// Draws the laid-out slider in its own coordinates, back to front: horizon, day line around
// each sun, glowing suns, event dots, night line and sunken suns, average and median markers,
// selector, connectors of stacked sun views, event label. `childCount` is the number of sun
// views the owner places itself; when it equals the number of suns no suns are drawn here.
//
// The day line is drawn source-over: the slider paints into its own transparent layer, where a
// luminosity blend over the same hue (earlier passes) gives the source colour, so the two differ
// only where it crosses the faint horizon line.
//
// With a `layer`, what lies beneath the selector (steps up to the markers) is drawn from an image
// it keeps while none of that part's inputs change, so a drag or a repaint redraws only the
// selector and the label over one image.
class SunlightSliderLayer;
void paintSunlightSlider(QPainter& painter, const SunlightSliderRenderObject& slider,
                         int childCount, SunlightSliderLayer* layer = nullptr);

// Everything that changes the slider's pixels when drawn through `transform` in `font` onto
// `pixels` at `dpr`: sliders with one key paint the same picture.
QByteArray sunlightSliderPictureKey(const SunlightSliderRenderObject& slider, int childCount,
                                    const QFont& font, const QTransform& transform, QSize pixels,
                                    qreal dpr);

// A slider that shows only the day line and glowing suns (no horizon, events, markers,
// selector, label or sun views): what moves with its suns is the line's brightness and the
// discs, so a view can draw the line once and show it through a brightness per column.
bool sunlightSliderShowsLineAndSunsOnly(const SunlightSliderRenderObject& slider, int childCount);
// The day line alone at its full colour, in the slider's own coordinates.
void paintSunlightSliderLine(QPainter& painter, const SunlightSliderRenderObject& slider);
// What changes the pixels of paintSunlightSliderLine through `transform` onto `pixels`.
QByteArray sunlightSliderLineKey(const SunlightSliderRenderObject& slider,
                                 const QTransform& transform, QSize pixels, qreal dpr);
// How much of the full-colour line shows at `x` (slider coordinates) once it is brightened
// around each sun: drawing the line at this opacity gives the pixels of paintSunlightSlider.
double sunlightSliderLineOpacity(const SunlightSliderRenderObject& slider, double x);
// That opacity in 256ths (rounded) for the device columns `from` to `to` of `out` (the others
// keep what they hold), column `i` lying at (i + 0.5) / dpr - originX: worked out only near the
// suns, the line being at its faint level everywhere else. Equal, column by column, to
// sunlightSliderLineOpacity.
void sunlightSliderLineScales(const SunlightSliderRenderObject& slider, double originX, qreal dpr,
                              std::vector<quint32>& out, std::size_t from = 0,
                              std::size_t to = std::numeric_limits<std::size_t>::max());

// The slider in layers, for views that move its suns without painting it again: beneath,
// the horizon (Under); then the day line (paintSunlightSliderLine, its brightness by
// sunlightSliderLineOpacity) and the glowing suns above the horizon (clipped to
// sunlightSliderAboveHorizon, a null rectangle when there is no horizon); over them the event
// dots and the night line (Over); on top the sunken suns, the selector, the connectors and the
// event label (Top, within sunlightSliderTopBounds). Drawn back to front, they give
// paintSunlightSlider's pixels, for every slider sunlightSliderShowsInLayers accepts.
bool sunlightSliderShowsInLayers(const SunlightSliderRenderObject& slider);
QRectF sunlightSliderAboveHorizon(const SunlightSliderRenderObject& slider);
void paintSunlightSliderUnder(QPainter& painter, const SunlightSliderRenderObject& slider);
void paintSunlightSliderOver(QPainter& painter, const SunlightSliderRenderObject& slider);
void paintSunlightSliderTop(QPainter& painter, const SunlightSliderRenderObject& slider,
                            int childCount, bool apart = false);
QRectF sunlightSliderTopBounds(const SunlightSliderRenderObject& slider, int childCount,
                               const QFont& font, bool apart = false);
// The Top layer with its moving parts apart, for views that move a picture of each instead of
// painting the layer again at every step: beneath the rest of it, each sunken sun the horizon
// does not cut (paintSunlightSliderSunkenSun, unclipped), then the selector's line and its
// disc. `apart` leaves those out of paintSunlightSliderTop and its bounds. Drawn back to front,
// they give the Top layer's pixels whenever sunlightSliderTopApart accepts the slider.
bool sunlightSliderTopApart(const SunlightSliderRenderObject& slider, int childCount);
bool sunlightSliderSunkenSunWhole(const SunlightSliderRenderObject& slider, QPointF centre);
void paintSunlightSliderSunkenSun(QPainter& painter, const SunlightSliderRenderObject& slider,
                                  QPointF centre);
QRectF sunlightSliderSunkenSunBounds(const SunlightSliderRenderObject& slider, QPointF centre);
void paintSunlightSliderSelectorLine(QPainter& painter, const SunlightSliderRenderObject& slider);
QRectF sunlightSliderSelectorLineBounds(const SunlightSliderRenderObject& slider);
void paintSunlightSliderSelectorDisc(QPainter& painter, const SunlightSliderRenderObject& slider);
QRectF sunlightSliderSelectorDiscBounds(const SunlightSliderRenderObject& slider);
// What changes the Top layer's pixels, with the moving parts apart or not.
QByteArray sunlightSliderTopKey(const SunlightSliderRenderObject& slider, int childCount,
                                const QFont& font, const QTransform& transform, QSize pixels,
                                qreal dpr, bool apart);
// What changes the Under or Over layer's pixels (`layer` tells them apart): the suns' places
// do not.
QByteArray sunlightSliderLayerKey(const SunlightSliderRenderObject& slider, char layer,
                                  const QTransform& transform, QSize pixels, qreal dpr);

// Kept images of sliders' lower parts by what they show: one slider's (the last one only), or
// with a budget in bytes, those of many sliders, which then share the parts that look alike.
class SunlightSliderLayer {
 public:
  explicit SunlightSliderLayer(qsizetype bytes = 0)
      : bytes_(bytes), images_(bytes > 0 ? bytes : 1) {}
  // How many times an image was drawn anew.
  int builds() const { return builds_; }

 private:
  friend void paintSunlightSlider(QPainter&, const SunlightSliderRenderObject&, int,
                                  SunlightSliderLayer*);
  qsizetype bytes_;
  QCache<QByteArray, QImage> images_;
  int builds_ = 0;
};

}  // namespace meridale
