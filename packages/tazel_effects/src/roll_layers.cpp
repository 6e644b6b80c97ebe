/*
 * Works out how far the incoming and outgoing contents of a roll stand from their place, as shares
 * of their size.
 */
#include "tazel_effects/roll_layers.h"

#include <algorithm>

namespace meridale {

namespace {

bool towardsStart(RollDirection d) {
  return d == RollDirection::up || d == RollDirection::left;
}
bool vertical(RollDirection d) {
  return d == RollDirection::up || d == RollDirection::down;
}
Offset along(RollDirection d, double amount) {
  return vertical(d) ? Offset{0, amount} : Offset{amount, 0};
}

}  // namespace

RollLayers RollLayers::at(double v, bool hasPrevious, RollDirection incomingDirection,
                          RollDirection outgoingDirection, double travelFactor) {
  const double p = hasPrevious ? 1.0 : 0.0;
  // With a previous content, an upward roll at v 0.25 puts the incoming one at 1 - 0.25 = 0.75 and
  // the outgoing one at -0.25.
  const double in = towardsStart(incomingDirection) ? p - v : v - p;
  const double out = towardsStart(outgoingDirection) ? -v : v;
  return {.incoming = along(incomingDirection, in * travelFactor),
          .outgoing = along(outgoingDirection, out * travelFactor),
          .sizeFactor = 1.0 - std::clamp(v, 0.0, 1.0)};
}

}  // namespace meridale
