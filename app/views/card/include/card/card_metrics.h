#pragma once

#include <views/sunlight_slider_geometry.h>

namespace meridale {

// Where the card's slider sits and how tall the card is. The slider box is its forced height
// less both wave paddings, and it stands `bottomWavePadding` above the card's bottom, so the
// card is `height` + 6 v − `topWavePadding` tall.
struct CardLayout {
  // The slider's forced height: `sliderHeight` + 4 v.
  double sliderHeight = 0;
  // The slider box's own height: its forced height less both paddings.
  double sliderBoxHeight = 0;
  // From the card's top to the slider box's top: `height` + 6 v − slider height.
  double sliderTop = 0;
  double cardHeight = 0;
  bool operator==(const CardLayout&) const = default;
};

CardLayout cardLayout(double height, double sliderHeight, double topWavePadding,
                      double bottomWavePadding, double vertical);

// The header's sizes at a density.
struct HeaderMetrics {
  double titleSize = 0;
  double subtitleSize = 0;
  // The avatar's radius.
  double avatarSize = 0;
  double clockSize = 0;
  double suffixSize = 0;
  double chipTextSize = 0;
  double dateSize = 0;
  // Insets of the name area (start, top) and of the clock area (end, top).
  double nameStart = 0;
  double nameTop = 0;
  double clockEnd = 0;
  double clockTop = 0;

  bool operator==(const HeaderMetrics&) const = default;
};

HeaderMetrics headerMetrics(VisualDensity density, double horizontalPadding);

}  // namespace meridale
