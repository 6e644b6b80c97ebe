/*
 * Works out the look of the onboarding sky: the hour it shows and the sun's square and colour.
 * skyShellRoute turns the router's path into an enum value, and the other lookups switch on it.
 * The functions keep no state, so equal arguments give equal results and the caller decides when
 * to ask again.
 */
#include "onboarding/sky_shell_scene.h"

#include <algorithm>
#include <array>
#include <utility>

namespace meridale {

namespace {

constexpr QRgb kOrange = 0xFFFF9544;
constexpr QRgb kPale = 0xFFFFFEB0;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Converts a centre into the top left corner QRectF wants: square(250, -600, 800) starts at (-150,
// -1000).
QRectF square(double centreX, double centreY, double side) {
  return {centreX - side / 2, centreY - side / 2, side, side};
}

}  // namespace

SkyShellRoute skyShellRoute(const QString& fullPath) {
  static const std::array<std::pair<const char*, SkyShellRoute>, 9> routes{{
      {"/welcome", SkyShellRoute::welcome},
      {"/internet-required", SkyShellRoute::internetRequired},
      {"/sign-in", SkyShellRoute::signIn},
      {"/verify-email", SkyShellRoute::verifyEmail},
      {"/setup", SkyShellRoute::setup},
      {"/demo", SkyShellRoute::demo},
      {"/accessibility", SkyShellRoute::accessibility},
      {"/migrate", SkyShellRoute::migrate},
      {"/skip-registration", SkyShellRoute::skipRegistration},
  }};
  for (const auto& [path, route] : routes) {
    // Matches the whole path, so "/setup/" gives other.
    if (fullPath == QLatin1String(path)) return route;
  }
  return SkyShellRoute::other;
}

int skyShellHour(SkyShellRoute route, bool alternate) {
  switch (route) {
    case SkyShellRoute::welcome:
    case SkyShellRoute::internetRequired:
    case SkyShellRoute::verifyEmail:
    case SkyShellRoute::skipRegistration:
      return 12;
    case SkyShellRoute::accessibility:
      return alternate ? 17 : 15;
    case SkyShellRoute::signIn:
      return 17;
    // Covers setup, demo, migrate and other.
    default:
      return 20;
  }
}

QRectF skyShellSunRect(SkyShellRoute route, bool alternate, bool firstPlacement, QSizeF window) {
  const double w = window.width();
  const double h = window.height();
  // Stops the sun growing in windows wider than 500: for signIn, a width of 400 gives a side of
  // 600, and 1000 gives 700.
  const double m = std::min(w, 500.0);
  const double x = w / 2;
  // Overrides the route. The lower edge lies at -600 + 400 = -200, above the window, ready for the
  // first glide.
  if (firstPlacement) return square(x, -600, 800);
  switch (route) {
    case SkyShellRoute::welcome:
    case SkyShellRoute::internetRequired:
      return square(x, h + 100, 650);
    case SkyShellRoute::signIn:
      // In a window of 1000 by 800 the centre is at y 950 and the side is 700, so the disc's top
      // is at 600 and its upper 200 show.
      return square(x, h + 150, m + 200);
    case SkyShellRoute::verifyEmail:
      return square(x, 200, m + 400);
    case SkyShellRoute::setup:
      return square(x, -150, 500);
    case SkyShellRoute::demo:
      return square(x, h + 300, 500);
    case SkyShellRoute::accessibility:
      // At width 1000 the lower edge is at 478 with alternate and at 400 without.
      return alternate ? square(x, -72, 1.1 * w) : square(x, -100, w);
    case SkyShellRoute::migrate:
      return square(x, 0, 500);
    case SkyShellRoute::skipRegistration:
      return square(x, 200, m + 300);
    case SkyShellRoute::other:
      break;
  }
  return square(x, h / 2, 150);
}

QColor skyShellSunColor(SkyShellRoute route, bool alternate) {
  // The white and pale suns are meant in Display P3; drawn with the same components here.
  switch (route) {
    case SkyShellRoute::signIn:
      return QColor::fromRgba(kOrange);
    case SkyShellRoute::accessibility:
      return QColor::fromRgba(alternate ? kOrange : kPale);
    case SkyShellRoute::setup:
    case SkyShellRoute::demo:
    case SkyShellRoute::migrate:
      return QColor::fromRgba(kWhite);
    default:
      return QColor::fromRgba(kPale);
  }
}

QColor lerpColor(const QColor& from, const QColor& to, double t) {
  // Values outside 0 to 1 give the end colours.
  t = std::clamp(t, 0.0, 1.0);
  // Rounds to the nearest step: 0 to 255 at 0.5 gives 128.
  const auto mix = [t](int a, int b) { return qBound(0, qRound(a + (b - a) * t), 255); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()), mix(from.alpha(), to.alpha()));
}

}  // namespace meridale
