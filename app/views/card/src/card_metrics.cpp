/*
 * Computes the sizes of a card and its header from the density by plain arithmetic, without any
 * state.
 */
#include "card/card_metrics.h"

#include <algorithm>

namespace meridale {

CardLayout cardLayout(double height, double sliderHeight, double topWavePadding,
                      double bottomWavePadding, double vertical) {
  CardLayout layout;
  layout.sliderHeight = sliderHeight + 4 * vertical;
  layout.sliderBoxHeight = std::max(0.0, layout.sliderHeight - topWavePadding - bottomWavePadding);
  layout.sliderTop = height + 6 * vertical - layout.sliderHeight;
  // Height 100, slider 40, paddings of 5 and vertical 0 give a top of 60, a box of 30 and a card
  // of 95: the height less the top padding.
  layout.cardHeight = layout.sliderTop + layout.sliderBoxHeight + bottomWavePadding;
  return layout;
}

HeaderMetrics headerMetrics(VisualDensity density, double horizontalPadding) {
  const double v = density.vertical;
  const double h = density.horizontal;
  HeaderMetrics m;
  // The cap limits growth only: a vertical of 3 gives 20, and -4 gives 14. The clock's cap equals
  // its base, so it can only shrink.
  m.titleSize = std::min(18 + v, 20.0);
  m.subtitleSize = std::min(10 + v / 2, 12.0);
  m.avatarSize = std::max(16 + 2 * v, 14.0);
  m.clockSize = std::min(32 + 3 * v, 32.0);
  m.suffixSize = std::min(24 + 3 * v, 24.0);
  m.chipTextSize = std::min(11 + v / 1.5, 11.0);
  m.dateSize = 12 + v / 2;
  m.nameStart = std::max(horizontalPadding + h, 0.0);
  m.nameTop = std::max(12 + v, 0.0);
  m.clockEnd = std::max(horizontalPadding + h, 0.0);
  m.clockTop = std::max(10 + v, 0.0);
  return m;
}

}  // namespace meridale
