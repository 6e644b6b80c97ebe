/*
 * Tests the sky state by itself and then as part of a QML scene. The state tests set a route and
 * window size, call the frame and glide steps by hand, and read the sun's square, colours and
 * glide settings back after each step, so no time has to pass. The view tests load QML text into a
 * 400 × 800 window, find items by object name and check that property writes, clicks and elapsed
 * time reach what is shown.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QQuickItem>
#include <QTest>

#include <functional>
#include <memory>

#include "qml_testing/qml_window.h"
#include "sky_shell_background_state.h"

namespace meridale {
namespace {

// Expected squares are written by their centre: centred(200, -600, 800) has its left at -200, its
// top at -1000 and its lower edge at -200.
QRectF centred(double x, double y, double side) {
  return {x - side / 2, y - side / 2, side, side};
}

// A state set up on a route in a 400 × 800 window.
struct Scene {
  // Route and size go in before setUp, so the state starts with both known. Without a uri the path
  // serves as the location, which means a location without a query.
  explicit Scene(const char* path, const char* uri = nullptr) {
    state.setRouterState(path, uri ? uri : path, {});
    state.setWindowSize(QSizeF(400, 800));
    state.setUp();
  }
  SkyShellBackgroundState state;
};

TEST(SkyShellBackgroundStateTest, FirstPlacementThenTheRouteSquareThenQuickerGlides) {
  Scene scene("/welcome");
  auto& s = scene.state;
  EXPECT_FALSE(s.hasSun());
  EXPECT_EQ(s.sunColor().rgba(), 0xFFFFFEB0);  // starts in its route's colour

  s.afterFirstFrame();
  // With a side of 800 around y = -600 the lower edge is at -200, so the sun waits out of sight
  // above the window.
  EXPECT_EQ(s.sunRect(), centred(200, -600, 800));
  EXPECT_FALSE(s.isFirstPlacement());
  EXPECT_EQ(s.moveDuration(), 1500);

  s.firstGlideDue();
  // The route's own square is aimed at only now; until this call the sun keeps its place above the
  // window.
  EXPECT_EQ(s.sunRect(), centred(200, 900, 650));
  // A page change before the first glide ended still glides the slow way.
  s.setRouterState("/sign-in", "/sign-in", {});
  EXPECT_EQ(s.sunRect(), centred(200, 950, 600));
  EXPECT_EQ(s.moveDuration(), 1500);
  EXPECT_FALSE(s.emphasizedCurve());

  // The end of the first glide, not the page change before it, is what switches to the shorter
  // duration and the emphasized curve.
  s.glideFinished();
  EXPECT_EQ(s.moveDuration(), 1000);
  EXPECT_TRUE(s.emphasizedCurve());
  EXPECT_EQ(s.moveCurve().size(), 12);

  // The window grows: the square follows at once.
  s.setWindowSize(QSizeF(1000, 700));
  // The centre stays 150 below the window (800 + 150 before, 700 + 150 now) and half-way across.
  // The side is 700 and not 1200, because the width counts only up to 500: 500 + 200.
  EXPECT_EQ(s.sunRect(), centred(500, 850, 700));
}

// A new aim must start from the colour on show and not from the old target, or a page change in
// mid-blend would make the sun's colour jump.
TEST(SkyShellBackgroundStateTest, ReAimingBlendsFromTheColourShownNow) {
  Scene scene("/welcome");
  auto& s = scene.state;
  s.afterFirstFrame();
  int runs = 0;
  QObject::connect(&s, &SkyShellBackgroundState::colorRunRequested, [&] { ++runs; });

  s.setRouterState("/sign-in", "/sign-in", {});
  EXPECT_EQ(runs, 1);
  // Asking for a run does not change the colour yet: the blend value is 0, so the old pale colour
  // still shows until setColorValue moves it.
  EXPECT_EQ(s.sunColor().rgba(), 0xFFFFFEB0);
  s.setColorValue(0.5);
  const QColor halfway = s.sunColor();
  EXPECT_EQ(halfway, lerpColor(QColor(0xFFFFFEB0), QColor(0xFFFF9544), 0.5));

  // Off to setup halfway: from the half-blended colour to white.
  s.setRouterState("/setup", "/setup", {});
  EXPECT_EQ(s.colorBegin(), halfway);
  EXPECT_EQ(s.colorEnd().rgba(), 0xFFFFFFFF);
  EXPECT_EQ(s.colorValue(), 0);

  // The same location again changes nothing; another query or extra re-aims.
  s.setRouterState("/setup", "/setup", {});
  // One run for sign-in and one for setup; the repeated call, with path, location and extra all
  // equal, adds none.
  EXPECT_EQ(runs, 2);
  s.setRouterState("/setup", "/setup?a=1", {});
  EXPECT_EQ(runs, 3);
  s.setRouterState("/setup", "/setup?a=1", QVariant(true));
  EXPECT_EQ(runs, 4);
}

TEST(SkyShellBackgroundStateTest, ARouteWhoseLocationArrivesBeforeItsPathIsStillAimedAt) {
  Scene scene("/welcome");
  auto& s = scene.state;
  s.afterFirstFrame();
  s.firstGlideDue();
  // For a moment the location is new while the path is still the old one. The next call repeats
  // that location, so comparing locations alone would skip it and leave the sun aimed at the
  // welcome page.
  s.setRouterState("/welcome", "/sign-in", {});
  s.setRouterState("/sign-in", "/sign-in", {});
  EXPECT_EQ(s.colorEnd().rgba(), 0xFFFF9544);
  EXPECT_EQ(s.sunRect(), centred(200, 950, 600));
}

TEST(SkyShellBackgroundStateTest, AlternateLookOnTheTrayStep) {
  Scene scene("/accessibility");
  auto& s = scene.state;
  s.afterFirstFrame();
  s.firstGlideDue();
  EXPECT_EQ(s.hour(), 15);
  EXPECT_EQ(s.sunRect(), centred(200, -100, 400));
  int runs = 0;
  QObject::connect(&s, &SkyShellBackgroundState::colorRunRequested, [&] { ++runs; });

  s.setAccessibilityAlt(true);
  EXPECT_EQ(s.hour(), 17);
  // The lower edge comes down from 100 (-100 + 200) to 148 (-72 + 220), so more of the sun shows
  // in the alternate look.
  EXPECT_EQ(s.sunRect(), centred(200, -72, 440));
  EXPECT_EQ(s.colorEnd().rgba(), 0xFFFF9544);
  s.setAccessibilityAlt(true);  // the same value: nothing moves
  EXPECT_EQ(runs, 1);

  s.setAccessibilityAlt(false);
  EXPECT_EQ(s.hour(), 15);
  EXPECT_EQ(s.sunRect(), centred(200, -100, 400));
  EXPECT_EQ(s.colorEnd().rgba(), 0xFFFFFEB0);
  EXPECT_EQ(runs, 2);
}

TEST(SkyShellBackgroundStateTest, NothingHappensOnceDisposed) {
  Scene scene("/welcome");
  auto& s = scene.state;
  // Disposed before the first frame: the calls below, which would otherwise place and re-aim the
  // sun, must leave both the missing sun and the welcome colour as they are.
  s.dispose();
  s.afterFirstFrame();
  s.firstGlideDue();
  s.setRouterState("/sign-in", "/sign-in", {});
  EXPECT_FALSE(s.hasSun());
  EXPECT_EQ(s.colorEnd().rgba(), 0xFFFFFEB0);
}

class SkyShellBackgroundViewTest : public ::testing::Test {
 protected:
  QQuickItem* show(const char* qml) {
    QQuickItem* root = ui.load(qml);
    // One round of events lets work queued by the load, such as the first placement of the sun,
    // run before a test looks at the items.
    QCoreApplication::processEvents();
    return root;
  }
  testing::QmlWindow ui{QSize(400, 800)};
};

TEST_F(SkyShellBackgroundViewTest, PagesFindTheSkyBesideTheirStackAndTheSunFollowsTheRoute) {
  // As in the shell: the sky under a Loader, the page in a sibling stack.
  QQuickItem* scene = show(R"(
Item {
    width: 400; height: 800
    Loader {
        objectName: "loader"
        anchors.fill: parent
        sourceComponent: SkyShellBackground { followRouter: false; routePath: "/welcome"; routeUri: "/welcome" }
    }
    Item { Item { objectName: "page" } }
    Item { objectName: "outside" }
})");
  ASSERT_TRUE(scene);
  auto* page = scene->findChild<QQuickItem*>("page");
  // The sky is no ancestor of the page: the two meet only at the scene's root, so the lookup has
  // to reach into the sibling Loader.
  auto* state = SkyShellBackgroundState::maybeOf(page);
  ASSERT_TRUE(state);
  auto* sun = scene->findChild<QQuickItem*>("onboardingSun");
  auto* sky = scene->findChild<QQuickItem*>("onboardingSky");
  ASSERT_TRUE(sun && sky);
  EXPECT_EQ(sky->property("hour").toDouble(), 12);
  // Placed above the window after the first frame.
  EXPECT_TRUE(sun->isVisible());
  EXPECT_EQ(QRectF(sun->position(), sun->size()), centred(200, -600, 800));

  auto* background = scene->findChild<QQuickItem*>("loader")->property("item").value<QQuickItem*>();
  ASSERT_TRUE(background);
  background->setProperty("routePath", "/sign-in");
  background->setProperty("routeUri", "/sign-in");
  EXPECT_EQ(sky->property("hour").toDouble(), 17);
  EXPECT_EQ(state->colorEnd().rgba(), 0xFFFF9544);

  // Nothing but an ancestor-less item: none found, and of() names the way it was called.
  auto* outside = scene->findChild<QQuickItem*>("outside");
  // Without a parent this item belongs to no scene, so there is nothing to search. Nothing owns it
  // either, hence the delete below.
  auto* lone = new QQuickItem;
  EXPECT_FALSE(SkyShellBackgroundState::maybeOf(lone));
  EXPECT_TRUE(SkyShellBackgrounds::missingMessage(lone).startsWith(
      "SkyShellBackground.of() called with a context that does not contain a "
      "SkyShellBackground.\nNo SkyShellBackground ancestor"));
  delete lone;
  // An item anywhere in the scene finds it (the sky spans the shell).
  EXPECT_EQ(SkyShellBackgroundState::maybeOf(outside), state);
}

TEST_F(SkyShellBackgroundViewTest, WelcomeBandGoesRoundOnceEveryEightSeconds) {
  QQuickItem* page = show("WelcomePage { width: 400; height: 800 }");
  ASSERT_TRUE(page);
  auto* band = page->findChild<QQuickItem*>("welcomeBand");
  ASSERT_TRUE(band);
  // A round is 8000 ms: 4000 / 8000 is 0.5, 8000 wraps to 0 rather than 1, and 9500 leaves 1500,
  // which is 0.1875 of a round.
  const std::pair<double, double> cases[] = {{4000, 0.5}, {8000, 0}, {9500, 0.1875}};
  for (const auto& [ms, fraction] : cases) {
    page->setProperty("elapsedMs", ms);
    EXPECT_DOUBLE_EQ(page->property("dayFraction").toDouble(), fraction) << ms;
    EXPECT_DOUBLE_EQ(band->property("shownFraction").toDouble(), fraction) << ms;
  }
}

// The moving sun is a picture: the screen reader's tree has no slider in it to tell its time
// 15 times a second.
TEST_F(SkyShellBackgroundViewTest, TheWelcomeBandIsNoSliderToAScreenReader) {
  QQuickItem* page = show("WelcomePage { width: 400; height: 800 }");
  ASSERT_TRUE(page);
  int sliders = 0;
  // A std::function, because the walk calls itself by name for the children; a null node ends that
  // branch.
  const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    if (node == nullptr) return;
    sliders += node->role() == QAccessible::Slider;
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  walk(QAccessible::queryAccessibleInterface(&ui.window));
  EXPECT_EQ(sliders, 0);
}

TEST_F(SkyShellBackgroundViewTest, SignInPageTogglesConsentByItsRowAndShowsFailures) {
  QQuickItem* page = show("SignInPage { width: 400; height: 800; signUp: true }");
  ASSERT_TRUE(page);
  auto* state = page->property("pageState").value<QObject*>();
  ASSERT_TRUE(state);
  auto* row = page->findChild<QQuickItem*>("consentRow");
  ASSERT_TRUE(row);
  EXPECT_FALSE(state->property("consent").toBool());
  EXPECT_FALSE(row->property("checked").toBool());
  // The click takes window coordinates, so the row's middle is mapped to the scene first. Hitting
  // the middle shows that the row itself toggles the consent, not just a box at its edge.
  const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre.toPoint());
  EXPECT_TRUE(state->property("consent").toBool());
  EXPECT_TRUE(row->property("checked").toBool());

  // A failed registration: the reason in the registration's words.
  QMetaObject::invokeMethod(state, "report", Q_ARG(int, 6), Q_ARG(QString, "Weak password."),
                            Q_ARG(bool, true));
  auto* snack = page->findChild<QQuickItem*>("snackBar");
  ASSERT_TRUE(snack);
  EXPECT_TRUE(snack->isVisible());
  // The reported reason follows the registration's own sentence in one text.
  EXPECT_EQ(snack->property("text").toString(), "Failed to register your account. Weak password.");
}

}  // namespace
}  // namespace meridale
