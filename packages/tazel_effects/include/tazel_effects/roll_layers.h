#pragma once

#include "tazel_effects/effect.h"
#include "tazel_effects/geometry.h"

namespace meridale {

// Where the two contents of a rolling view stand at animation value v. Offsets are in units of
// each child's own size, the travel factor already applied.
struct RollLayers {
  Offset incoming;    // the current child
  Offset outgoing;    // the previous child
  double sizeFactor;  // width and height factor of the previous child's aligning box

  static RollLayers at(double v, bool hasPrevious, RollDirection incomingDirection,
                       RollDirection outgoingDirection, double travelFactor);
};

}  // namespace meridale
