#pragma once

#include <QColor>

namespace meridale {

// What a well shows and the colours it was given; an invalid QColor is an absent option.
struct WellColors {
  QColor base;
  QColor hover;
  QColor pressed;
  QColor focus;
  QColor override;
  // The theme's colours for the options left out.
  QColor themeHover;
  QColor themeSplash;
  QColor themeFocus;
};

struct WellState {
  bool enabled = false;
  bool pressed = false;
  bool showFocus = false;
  bool hovered = false;
};

// The colour of the interaction state: pressed, then focus, then hover; transparent when idle or
// disabled.
QColor wellStateColor(const WellState& state, const WellColors& colors);

// The well's fill: the state colour alone, or over a base colour the state colour at alpha 0.25
// (replaced, not multiplied) composited onto the base; the base alone while the state colour is
// transparent black.
QColor wellFill(const WellState& state, const WellColors& colors);

}  // namespace meridale
