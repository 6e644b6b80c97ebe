/*
 * Maps the progress t of a zoom transition to a scale and an opacity for a given role. Scale
 * follows a curve joined from two cubic pieces, while a changing opacity is linear inside a short
 * window and held outside it.
 */
#include "ui/zoom_curves.h"

#include <algorithm>

#include "tazel_effects/curve.h"

namespace meridale {
namespace {

constexpr double kFirstWeight = 0.166666;
constexpr double kSecondWeight = 0.833334;

double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

// Linear from 0 to 1 inside [begin, end] of t, held outside it.
double interval(double begin, double end, double t) {
  return std::clamp((t - begin) / (end - begin), 0.0, 1.0);
}

}  // namespace

double zoomScaleCurve(double t) {
  static const Curve first = Curve::cubic(0.05, 0.0, 0.133333, 0.06);
  static const Curve second = Curve::cubic(0.208333, 0.82, 0.25, 1.0);
  t = std::clamp(t, 0.0, 1.0);
  // The pieces meet at 0.4: the first reaches it at t = 0.166666 and the second goes on from there
  // over the remaining 0.833334.
  if (t < kFirstWeight) return lerp(0.0, 0.4, first.transform(t / kFirstWeight));
  return lerp(0.4, 1.0, second.transform((t - kFirstWeight) / kSecondWeight));
}

double zoomScale(ZoomRole role, double t) {
  const double c = zoomScaleCurve(t);
  switch (role) {
    case ZoomRole::pushed:
      return lerp(0.85, 1.0, c);
    case ZoomRole::popped:
      return lerp(1.0, 0.90, c);
    case ZoomRole::covered:
      return lerp(1.0, 1.05, c);
    case ZoomRole::uncovered:
      return lerp(1.10, 1.0, c);
  }
  return 1.0;
}

double zoomOpacity(ZoomRole role, double t) {
  switch (role) {
    case ZoomRole::pushed:
      return interval(0.125, 0.25, t);
    case ZoomRole::popped:
    case ZoomRole::covered:
      // Halfway through the window, at t = 0.145, this gives 0.5.
      return 1.0 - interval(0.0825, 0.2075, t);
    case ZoomRole::uncovered:
      // Opaque, live or from its snapshot alike.
      return 1.0;
  }
  return 1.0;
}

bool zoomWantsSnapshot(double scale, double opacity) {
  // The comparison is exact, so a scale of 0.999 still wants a snapshot.
  return !(scale == 1.0 && (opacity == 0.0 || opacity == 1.0));
}

}  // namespace meridale
