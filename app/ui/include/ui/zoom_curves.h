#pragma once

namespace meridale {

// The zoom page transition as pure functions of the linear progress t (0 to 1) of one run.
// Each page on the stack plays one of four roles while a route above or at it moves.
enum class ZoomRole {
  pushed,     // comes in: 0.85 -> 1.00, fades in during t 0.125 to 0.25
  popped,     // goes out: 1.00 -> 0.90, fades out during t 0.0825 to 0.2075
  covered,    // a page comes in above it: 1.00 -> 1.05, fades out like a popped page
  uncovered,  // the page above it goes: 1.10 -> 1.00, opaque throughout
};

// The scale curve both kinds share: a slow start up to 0.4 over the first sixth, then a fast
// rise that settles gently.
double zoomScaleCurve(double t);
double zoomScale(ZoomRole role, double t);
double zoomOpacity(ZoomRole role, double t);

// A page is drawn from a snapshot exactly while it looks different from its resting self:
// scaled, or part transparent.
bool zoomWantsSnapshot(double scale, double opacity);

}  // namespace meridale
