#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QPainter;

namespace meridale {

class SunlightSliderRenderObject;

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

// Draws the laid-out slider in its own coordinates, back to front: horizon, day line around
// each sun, glowing suns, event dots, night line and sunken suns, average and median markers,
// selector, connectors of stacked sun views, event label. `childCount` is the number of sun
// views the owner places itself; when it equals the number of suns no suns are drawn here.
//
// The day line is drawn source-over: the slider paints into its own transparent layer, where a
// luminosity blend over the same hue (earlier passes) gives the source colour, so the two differ
// only where it crosses the faint horizon line.
void paintSunlightSlider(QPainter& painter, const SunlightSliderRenderObject& slider,
                         int childCount);

}  // namespace meridale
