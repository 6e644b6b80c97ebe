#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace meridale {

// The first-run routes the sky behind the onboarding pages tells apart (by the matched route's
// full path; the query takes no part).
enum class SkyShellRoute {
  welcome,
  internetRequired,
  signIn,
  verifyEmail,
  setup,
  demo,
  accessibility,
  migrate,
  skipRegistration,
  other,
};

SkyShellRoute skyShellRoute(const QString& fullPath);

// The hour the fixed sky shows on a route (`alternate`: the tray look of "/accessibility").
int skyShellHour(SkyShellRoute route, bool alternate);

// The square the sun takes in a window of `window`: the start square above the window on the
// first placement, else the route's.
QRectF skyShellSunRect(SkyShellRoute route, bool alternate, bool firstPlacement, QSizeF window);

// The colour the sun turns to on a route.
QColor skyShellSunColor(SkyShellRoute route, bool alternate);

// Component-wise blend of two colours at t in [0, 1].
QColor lerpColor(const QColor& from, const QColor& to, double t);

}  // namespace meridale
