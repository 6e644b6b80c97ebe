/*
 * Checks the functions that turn a route into the sky's hour, the sun's square and its colour.
 * They keep no state, so tables of paths and expected values are enough. Each row's path goes
 * through skyShellRoute first, so the tables also fix how paths are recognised.
 */
#include "onboarding/sky_shell_scene.h"

#include <gtest/gtest.h>

namespace meridale {
namespace {

struct HourCase {
  const char* path;
  bool alternate;
  int hour;
};

// The alternate flag changes the hour for /accessibility but not for /sign-in. Paths that are not
// known fall back to 20, and so does "/welcome?x=1": the path must match whole, without a query.
TEST(SkyShellSceneTest, HourPerRoute) {
  const HourCase cases[] = {
      {"/welcome", false, 12},
      {"/internet-required", false, 12},
      {"/verify-email", false, 12},
      {"/skip-registration", false, 12},
      {"/accessibility", false, 15},
      {"/accessibility", true, 17},
      {"/sign-in", false, 17},
      {"/sign-in", true, 17},
      {"/setup", false, 20},
      {"/demo", false, 20},
      {"/migrate", false, 20},
      {"/home", false, 20},
      {"", false, 20},
      {"/welcome?x=1", false, 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skyShellHour(skyShellRoute(c.path), c.alternate), c.hour)
        << c.path << " alt " << c.alternate;
  }
}

struct SunCase {
  const char* path;
  bool alternate;
  double width;
  QRectF rect;  // left, top, side, side
};

QRectF centred(double x, double y, double side) {
  return {x - side / 2, y - side / 2, side, side};
}

// The centre is always half-way across. For /sign-in the side is the width plus 200, with the
// width counted up to 500: 400 gives 600, while 500 and 1200 both give 700.
TEST(SkyShellSceneTest, SunSquarePerRouteAndWindow) {
  const SunCase cases[] = {
      {"/welcome", false, 400, centred(200, 900, 650)},
      {"/internet-required", false, 400, centred(200, 900, 650)},
      // Below 500 wide the side follows the width; from 500 on it stays.
      {"/sign-in", false, 400, centred(200, 950, 600)},
      {"/sign-in", false, 500, centred(250, 950, 700)},
      {"/sign-in", false, 1200, centred(600, 950, 700)},
      {"/verify-email", false, 300, centred(150, 200, 700)},
      {"/verify-email", false, 800, centred(400, 200, 900)},
      {"/skip-registration", false, 320, centred(160, 200, 620)},
      {"/skip-registration", false, 900, centred(450, 200, 800)},
      {"/setup", false, 400, centred(200, -150, 500)},
      {"/demo", false, 400, centred(200, 1100, 500)},
      {"/accessibility", false, 400, centred(200, -100, 400)},
      {"/accessibility", true, 400, centred(200, -72, 440)},
      {"/migrate", false, 400, centred(200, 0, 500)},
      {"/settings", false, 400, centred(200, 400, 150)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skyShellSunRect(skyShellRoute(c.path), c.alternate, false, QSizeF(c.width, 800)),
              c.rect)
        << c.path << " w " << c.width;
  }
  // The first placement is above the window whatever the route.
  for (const char* path : {"/welcome", "/sign-in", "/nowhere"}) {
    // The third argument marks the first placement and overrides the route, even an unknown one.
    // The height of 800 is above the window by 200, as the lower edge is at -600 + 400.
    EXPECT_EQ(skyShellSunRect(skyShellRoute(path), false, true, QSizeF(400, 800)),
              centred(200, -600, 800));
  }
}

TEST(SkyShellSceneTest, SunColourPerRoute) {
  const QRgb orange = 0xFFFF9544, pale = 0xFFFFFEB0, white = 0xFFFFFFFF;
  const std::tuple<const char*, bool, QRgb> cases[] = {
      {"/sign-in", false, orange},      {"/accessibility", true, orange},
      {"/accessibility", false, pale},  {"/setup", false, white},
      {"/demo", false, white},          {"/migrate", false, white},
      {"/welcome", false, pale},        {"/verify-email", false, pale},
      {"/somewhere-else", false, pale},
  };
  for (const auto& [path, alternate, want] : cases) {
    EXPECT_EQ(skyShellSunColor(skyShellRoute(path), alternate).rgba(), want) << path;
  }
}

TEST(SkyShellSceneTest, ColourBlendEndsAndMiddle) {
  const QColor a(0, 100, 200, 255), b(255, 200, 0, 55);
  EXPECT_EQ(lerpColor(a, b, 0), a);
  EXPECT_EQ(lerpColor(a, b, 1), b);
  // Red is half of 255, 127.5, and comes out as 128, so channels are rounded and not cut off.
  // Alpha blends like the others: (255 + 55) / 2 = 155.
  EXPECT_EQ(lerpColor(a, b, 0.5), QColor(128, 150, 100, 155));
  EXPECT_EQ(lerpColor(a, b, 3), b);  // clamped
}

}  // namespace
}  // namespace meridale
