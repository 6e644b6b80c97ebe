/*
 * Checks the arithmetic by which PlatformTrayHelper finds the taskbar edge, sizes the tray window
 * and places it. A display is described by two rectangles, the full screen and the work area, and
 * the gap between them stands for the taskbar. Tests of docking fit the size first and pass the
 * result on to calculateWindowPosition, since the position depends on it. FakeScreens supplies the
 * displays and the cursor, so the results don't depend on the real desktop.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "window/platform_tray_helper.h"
#include "window/window_geometry.h"

namespace meridale {
namespace {

using testing::FakeScreens;
using testing::screen;

// 1920 x 1080 with a 40-pixel taskbar on the given side.
Display fullHd(TrayEdge edge) {
  const QRectF full(0, 0, 1920, 1080);
  // The rectangles are x, y, width and height: a bar at the top or left moves the origin and
  // shrinks the size, one at the bottom or right just shrinks it.
  switch (edge) {
    case TrayEdge::up:
      return screen("a", full, {0, 40, 1920, 1040});
    case TrayEdge::right:
      return screen("a", full, {0, 0, 1880, 1080});
    case TrayEdge::down:
      return screen("a", full, {0, 0, 1920, 1040});
    case TrayEdge::left:
      return screen("a", full, {40, 0, 1880, 1080});
  }
  return {};
}

// An icon at 1000 on a bottom taskbar gives x = 1000 - 360 / 2 = 820 and y = 1040 - 700 = 340. An
// icon at 30 would give x = -150, so the window is held 8 pixels inside the work area. Without an
// icon, x is 1920 - 360 - 8 = 1552.
TEST(PlacementTest, TheTrayWindowDocksNextToTheIconInsideTheWorkArea) {
  struct Case {
    const char* what;
    TrayEdge edge;
    std::optional<QPointF> icon;
    QPointF expected;
  };
  const Case cases[] = {
      // No usable icon bounds: the far end of the taskbar, 8 pixels in, touching the taskbar.
      {"bottom, estimated icon", TrayEdge::down, std::nullopt, {1552, 340}},
      {"top, estimated icon", TrayEdge::up, std::nullopt, {1552, 40}},
      {"right, estimated icon", TrayEdge::right, std::nullopt, {1520, 372}},
      {"left, estimated icon", TrayEdge::left, std::nullopt, {40, 372}},
      {"bottom, centred on the icon", TrayEdge::down, QPointF(1000, 1060), {820, 340}},
      {"bottom, icon near the left end", TrayEdge::down, QPointF(30, 1060), {8, 340}},
      {"right, icon near the top", TrayEdge::right, QPointF(1900, 20), {1520, 8}},
  };
  FakeScreens screens;
  for (const Case& c : cases) {
    screens.displays = {fullHd(c.edge)};
    const PlatformTrayHelper placement(screens);
    const Display display = screens.displays.front();
    const QSizeF size = PlatformTrayHelper::fitToDisplay(display, systemTrayDefaultWindowSize);
    EXPECT_EQ(size, QSizeF(360, 700)) << c.what;
    EXPECT_EQ(placement.calculateWindowPosition(display, c.icon, size), c.expected) << c.what;
  }
}

// An inset is the distance between matching sides of the two rectangles: {0, 30, 1920, 1050}
// leaves 30 at the top and 0 elsewhere. An inset of 1 doesn't count as a taskbar, so {1, 1, 1918,
// 1078} gives the bottom although the four sides tie.
TEST(PlacementTest, TheTaskbarEdgeIsTheLargestInsetWithTiesToTheEarlierSide) {
  struct Case {
    const char* what;
    QRectF work;
    TrayEdge expected;
  };
  const QRectF full(0, 0, 1920, 1080);
  const Case cases[] = {
      {"bottom", {0, 0, 1920, 1040}, TrayEdge::down},
      {"top", {0, 30, 1920, 1050}, TrayEdge::up},
      {"right", {0, 0, 1860, 1080}, TrayEdge::right},
      {"equal left and top: left wins", {40, 40, 1880, 1040}, TrayEdge::left},
      {"equal top and bottom: top wins", {0, 40, 1920, 1000}, TrayEdge::up},
      {"all insets at most 1: bottom", {1, 1, 1918, 1078}, TrayEdge::down},
      {"no taskbar at all: bottom", full, TrayEdge::down},
  };
  FakeScreens screens;
  const PlatformTrayHelper placement(screens);
  for (const Case& c : cases) {
    EXPECT_EQ(placement.resolveTrayEdge(screen("a", full, c.work)), c.expected) << c.what;
  }
}

TEST(PlacementTest, AShellAnswerDecidesTheEdgeBeforeTheInsets) {
  FakeScreens screens;
  // The callback says left while the display's insets say bottom, so the result shows which source
  // decided; the empty answer further down hands the decision back to the insets.
  const PlatformTrayHelper placement(screens, {.taskbar = [] {
                                       return std::optional<TaskbarInfo>({TrayEdge::left, {}});
                                     }});
  EXPECT_EQ(placement.resolveTrayEdge(fullHd(TrayEdge::down)), TrayEdge::left);
  const PlatformTrayHelper silent(screens,
                                  {.taskbar = [] { return std::optional<TaskbarInfo>(); }});
  EXPECT_EQ(silent.resolveTrayEdge(fullHd(TrayEdge::down)), TrayEdge::down);
}

// Fitting leaves 8 pixels at both ends: 300 - 16 = 284 and 500 - 16 = 484. A width of 10 would
// give -6, so the size is held at 1, and as the margins no longer fit, the window starts at x = 0.
TEST(PlacementTest, NarrowWorkAreasShrinkTheWindowAndStartItAtTheNearEnd) {
  struct Case {
    const char* what;
    QRectF work;
    QSizeF expectedSize;
    QPointF expectedPosition;
  };
  const Case cases[] = {
      {"300 wide: 284, 8 from the left", {0, 0, 300, 1040}, {284, 700}, {8, 340}},
      {"a 10-pixel area: 1 pixel, at the near end", {0, 0, 10, 1040}, {1, 700}, {0, 340}},
      {"low: the height shrinks too", {0, 0, 1920, 500}, {360, 484}, {1552, 16}},
  };
  FakeScreens screens;
  const PlatformTrayHelper placement(screens);
  for (const Case& c : cases) {
    // The taskbar sits below the work area.
    const Display display = screen("a", {0, 0, c.work.width(), c.work.height() + 40}, c.work);
    const QSizeF size = PlatformTrayHelper::fitToDisplay(display, systemTrayDefaultWindowSize);
    EXPECT_EQ(size, c.expectedSize) << c.what;
    EXPECT_EQ(placement.calculateWindowPosition(display, std::nullopt, size), c.expectedPosition)
        << c.what;
  }
  // A zero-sized work area keeps the wanted size.
  EXPECT_EQ(PlatformTrayHelper::fitToDisplay(screen("a", {0, 0, 100, 100}, {0, 0, 0, 0}),
                                             systemTrayDefaultWindowSize),
            systemTrayDefaultWindowSize);
}

// QRectF::contains counts a point on the border as inside, so by that test x = 1920 would belong
// to both screens. Here the left screen ends just before it.
TEST(PlacementTest, TheDisplayOfAPointHasExclusiveRightEdges) {
  const Display left = screen("left", {0, 0, 1920, 1080}, {0, 0, 1920, 1040});
  const Display right = screen("right", {1920, 0, 1920, 1080}, {1920, 0, 1920, 1040});
  struct Case {
    QPointF point;
    const char* expected;
  };
  const Case cases[] = {
      {{1919, 500}, "left"},
      {{1920, 500}, "right"},  // on the edge between the two: the right-hand one
      {{5000, 500}, "right"},  // on no screen: the primary one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlatformTrayHelper::displayForPoint(c.point, {left, right}, right).id, c.expected)
        << c.point.x();
  }

  FakeScreens screens;
  screens.displays = {left, right};
  // This point lies on the right-hand screen, so the later answer "left" can't come from the
  // cursor.
  screens.cursor = {1920, 10};
  EXPECT_EQ(PlatformTrayHelper(screens).displayForInteraction().id, "right");
  screens.underMouse = left;  // the facility's own answer wins over the cursor
  EXPECT_EQ(PlatformTrayHelper(screens).displayForInteraction().id, "left");
}

TEST(PlacementTest, BoundsComeFromTheDeviceRectangleScaledOrTheWorkAreaCorner) {
  Display display;
  display.size = {1280, 720};
  display.visiblePosition = QPointF(0, 30);
  display.visibleSize = QSizeF(1280, 690);
  // No device rectangle: the work area's corner with the full size.
  EXPECT_EQ(PlatformTrayHelper::boundsOf(display), QRectF(0, 30, 1280, 720));
  display.displayRect = QRectF(0, 0, 2560, 1440);
  display.scaleFactor = 2.0;
  EXPECT_EQ(PlatformTrayHelper::boundsOf(display), QRectF(0, 0, 2560, 1440));
  EXPECT_EQ(PlatformTrayHelper::displayBoundsOf(display), QRectF(0, 0, 1280, 720));
  // A missing, zero or negative factor leaves the device rectangle undivided, as 1.0 does; the
  // factor 2.0 above halves 2560 x 1440 to 1280 x 720.
  for (std::optional<double> factor :
       {std::optional<double>(), std::optional(1.0), std::optional(0.0), std::optional(-2.0)}) {
    display.scaleFactor = factor;
    EXPECT_EQ(PlatformTrayHelper::displayBoundsOf(display), QRectF(0, 0, 2560, 1440));
  }
}

// The band fills the gap between screen and work area: on the right it starts at x = 1880 and is
// 1920 - 1880 = 40 wide.
TEST(PlacementTest, TheTaskbarBandLiesOnItsEdge) {
  FakeScreens screens;
  const PlatformTrayHelper placement(screens);
  struct Case {
    TrayEdge edge;
    QRectF band;
  };
  const Case cases[] = {
      {TrayEdge::up, {0, 0, 1920, 40}},
      {TrayEdge::right, {1880, 0, 40, 1080}},
      {TrayEdge::down, {0, 1040, 1920, 40}},
      {TrayEdge::left, {0, 0, 40, 1080}},
  };
  for (const Case& c : cases) {
    const SystemTrayInfo info = placement.getSystemTray(fullHd(c.edge));
    EXPECT_EQ(info.edge, c.edge);
    EXPECT_EQ(info.rect, c.band) << trayEdgeName(c.edge).toStdString();
  }
}

TEST(PlacementTest, CentringUsesTheWorkArea) {
  const Display display = screen("a", {0, 0, 1920, 1080}, {0, 0, 1920, 1040});
  // x is (1920 - 360) / 2 = 780 and y is (1040 - 700) / 2 = 170; centring on the full height would
  // give 190.
  EXPECT_EQ(PlatformTrayHelper::centredPositionOn(display, {360, 700}), QPointF(780, 170));
  testing::FakeWindow window;
  // centreWindowOn keeps the window's own size, so 400 x 400 lands at (1920 - 400) / 2 = 760 and
  // (1040 - 400) / 2 = 320.
  window.bounds = {0, 0, 400, 400};
  FakeScreens screens;
  PlatformTrayHelper(screens).centreWindowOn(window, display, true);
  EXPECT_EQ(window.bounds, QRectF(760, 320, 400, 400));
  EXPECT_TRUE(window.lastBoundsAnimated);
}

}  // namespace
}  // namespace meridale
