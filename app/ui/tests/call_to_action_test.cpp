/*
 * Tests the call-to-action buttons on three levels. Plain tests call the look functions and
 * compare colours and gradients, fixture tests load QML buttons and drive them by mouse, keyboard
 * or a task, and the last two read pixels from a grabbed window. The manual FrameScheduler times
 * presses and the busy state, StepAnimations moves Qt Quick's animations, and Gate keeps work open
 * until its signal is emitted. The frost test instead waits in real time for its blurred copies.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QCoroSignal>
#include <QQuickItem>
#include <QTest>

#include "grab.h"
#include "qml_testing/qml_window.h"
#include "step_animations.h"
#include "ui/async_errors.h"
#include "ui/call_to_action.h"
#include "ui/frosted_backdrop.h"
#include "ui/press_effects.h"
#include "ui/tazel_button_face.h"
#include "ui/tazel_button_press.h"
#include "ui/tazel_well_surface.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// Goes through setAlphaF, which keeps a finer value than a byte would: 0.3 · 255 = 76.5 has no
// exact 8-bit form.
QColor white(qreal a) {
  QColor c(255, 255, 255);
  c.setAlphaF(static_cast<float>(a));
  return c;
}

QColor alpha(QColor c, qreal a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

TEST(CallToActionLook, PrimaryTintsInIntegers) {
  const QColor primary(0xFFFF9544u);
  // Shade 300 lies a fifth of the way to white and shade 400 a tenth. For green, 149 + 106 · 0.2 =
  // 170.2 gives 170 (0xAA), and 149 + 106 · 0.1 = 159.6 gives 160 (0xA0).
  EXPECT_EQ(primaryTint(primary, 300).rgba(), 0xFFFFAA69u);
  EXPECT_EQ(primaryTint(primary, 400).rgba(), 0xFFFFA057u);
  // 255 · 0.1 = 25.5 rounds up.
  EXPECT_EQ(qRed(primaryTint(QColor(0, 0, 0), 400).rgb()), 26);
}

TEST(CallToActionLook, LookTable) {
  CtaColors colors;
  colors.primary = QColor(0xFFFF9544u);
  colors.onSurface = QColor(0x20, 0x30, 0x40);
  const QColor on = colors.onSurface;
  const VerticalGradient p300{{QColor(0xFFFFAA69u), colors.primary}, {}};
  const VerticalGradient p400{{QColor(0xFFFFA057u), colors.primary}, {}};
  auto g = [](QColor a, QColor b) { return VerticalGradient{{a, b}, {}}; };
  // The flags stand in the order disabled, pressed, hovered, loading. The pressed state sets
  // hovered as well, so the table also shows that a press wins over hover.
  const CtaState disabled{true, false, false, false};
  const CtaState pressed{false, true, true, false};
  const CtaState hovered{false, false, true, false};
  const CtaState resting{};
  const CtaState loadingPressed{false, true, true, true};
  struct Case {
    CtaVariant variant;
    CtaState state;
    CtaLook look;
  };
  // A look holds the fill first and the overlay second; empty braces mean that nothing is painted.
  // A loading button is expected to look as it does at rest, even with pressed and hovered set.
  const Case cases[] = {
      {CtaVariant::primary, disabled, {g(QColor(0xFF424242u), QColor(0xFF212121u)), {}}},
      {CtaVariant::primary, pressed, {p400, g(white(0.3), white(0.1))}},
      {CtaVariant::primary, hovered, {p400, g(white(0.2), white(0.05))}},
      {CtaVariant::primary, resting, {p300, {}}},
      {CtaVariant::primary, loadingPressed, {p300, {}}},
      {CtaVariant::secondary, disabled, {g(white(0.08), white(0.04)), {}}},
      {CtaVariant::secondary, pressed, {g(alpha(on, 0.2), alpha(on, 0.05)), {}}},
      {CtaVariant::secondary, hovered, {g(alpha(on, 0.15), alpha(on, 0.05)), {}}},
      {CtaVariant::secondary, resting, {g(alpha(on, 0.15), alpha(on, 0.05)), {}}},
      {CtaVariant::ghost, disabled, {}},
      {CtaVariant::ghost, pressed, {g(white(0.25), white(0.1)), {}}},
      {CtaVariant::ghost,
       hovered,
       {g(alpha(on, 0.1), alpha(on, 0.05)), g(white(0.1), white(0.05))}},
      {CtaVariant::ghost, resting, {}},
      {CtaVariant::ghost, loadingPressed, {}},
      {CtaVariant::link, pressed, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ctaLook(c.variant, c.state, colors), c.look)
        << static_cast<int>(c.variant) << " disabled " << c.state.disabled << " pressed "
        << c.state.pressed << " hovered " << c.state.hovered << " loading " << c.state.loading;
  }
}

TEST(CallToActionLook, GradientStopsCountOnlyWhenTheyMatch) {
  CtaColors colors;
  colors.gradientColors = {Qt::red, Qt::green, Qt::blue};
  colors.gradientStops = {0.0, 0.3};
  // Two stops cannot be paired with three colours, so the gradient is expected to come back with
  // no stops at all.
  EXPECT_TRUE(primaryGradient(colors, 300).stops.isEmpty());
  colors.gradientStops = {0.0, 0.3, 1.0};
  EXPECT_EQ(primaryGradient(colors, 300).stops.size(), 3);
}

TEST(CallToActionLook, ForegroundsAndSpinners) {
  CtaColors colors;
  colors.primary = Qt::yellow;
  colors.primaryInk = Qt::red;
  colors.onPrimary = Qt::white;
  colors.onSurface = Qt::black;
  const CtaState disabled{true, false, false, false};
  // Hovered is left out here, unlike in the table above, so that the link checks can tell a press
  // from a hover.
  const CtaState pressed{false, true, false, false};
  const CtaState hovered{false, false, true, false};
  EXPECT_EQ(ctaForeground(CtaVariant::primary, disabled, colors).rgba(), 0xFF757575u);
  EXPECT_EQ(ctaForeground(CtaVariant::primary, {}, colors), QColor(Qt::white));
  EXPECT_EQ(ctaForeground(CtaVariant::secondary, disabled, colors).rgba(), 0xFF424242u);
  EXPECT_EQ(ctaForeground(CtaVariant::ghost, disabled, colors).rgba(), 0xFF616161u);
  EXPECT_EQ(ctaForeground(CtaVariant::link, pressed, colors), QColor(Qt::red));
  // With the last argument true, a pressed link takes onSurface and a hovered one primaryInk;
  // without it the pressed link already has primaryInk.
  EXPECT_EQ(ctaForeground(CtaVariant::link, pressed, colors, true), QColor(Qt::black));
  EXPECT_EQ(ctaForeground(CtaVariant::link, hovered, colors, true), QColor(Qt::red));
  EXPECT_EQ(ctaSpinnerColor(CtaVariant::ghost, colors), white(0.7));
  colors.custom = Qt::green;
  // A custom colour wins even over the disabled grey, and the spinner takes it too.
  EXPECT_EQ(ctaForeground(CtaVariant::ghost, disabled, colors), QColor(Qt::green));
  EXPECT_EQ(ctaSpinnerColor(CtaVariant::primary, colors), QColor(Qt::green));
}

// Work that ends when the test says so.
class Gate : public QObject {
  Q_OBJECT
 signals:
  void opened();
};

class CallToActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.window.resize(300, 120);
    ui.window.setColor(Qt::black);
    ui.window.show();
    // Mouse events and grabs need a window that is really on screen, so a test stops here if it is
    // not exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
  }
  // A test may install a hook that refers to its own local list; clearing it keeps later tests
  // from reaching that list.
  void TearDown() override { setUnhandledAsyncErrorHook({}); }

  QQuickItem* load(const QByteArray& qml) {
    QQuickItem* item = ui.create(qml);
    if (item == nullptr) return nullptr;
    for (auto* well : item->findChildren<TazelWellSurface*>()) well->setScheduler(&frames);
    for (auto* p : item->findChildren<Pressable*>()) p->setScheduler(&frames);
    // The root must have a press property, since the result is used directly. The frost scene,
    // whose root is a plain Item, goes through ui.create() instead.
    press(item)->setScheduler(&frames);
    item->setParentItem(ui.window.contentItem());
    frames.advanceFrames(100ms);
    return item;
  }
  static TazelButtonPress* press(QQuickItem* button) {
    return button->property("press").value<TazelButtonPress*>();
  }
  static TazelButtonFace* face(QQuickItem* button) {
    return button->property("face").value<TazelButtonFace*>();
  }
  QQuickItem* named(QQuickItem* button, const char* name) {
    return button->findChild<QQuickItem*>(QString::fromLatin1(name));
  }

  StepAnimations clock;
  FrameScheduler frames{FrameScheduler::Manual{}};
  testing::QmlWindow ui;
};

TEST_F(CallToActionTest, DesktopMetrics) {
  QQuickItem* primary =
      load(R"(PrimaryButton { text: "Continue"; icon: "check"; action: function() {} })");
  ASSERT_TRUE(primary);
  EXPECT_EQ(face(primary)->fontSize(), 14);
  EXPECT_EQ(primary->property("iconSize").toReal(), 16);
  EXPECT_EQ(primary->property("leftPad").toReal(), 16);
  EXPECT_EQ(primary->property("topPad").toReal(), 12);
  // With no text the button shows its icon alone: the icon grows from 16 to 20 and the button is
  // at least 40 each way.
  QQuickItem* round = load(R"(SecondaryButton { icon: "close"; action: function() {} })");
  ASSERT_TRUE(round);
  EXPECT_GE(round->implicitWidth(), 40);
  EXPECT_GE(round->implicitHeight(), 40);
  EXPECT_EQ(round->property("iconSize").toReal(), 20);
}

TEST_F(CallToActionTest, SpinnerOnlyAfterAHundredMillisecondsOfWork) {
  QQuickItem* button = load(R"(PrimaryButton { text: "Save"; hapticFeedback: true })");
  ASSERT_TRUE(button);
  Gate gate;
  int calls = 0;
  // The QML gives no action, so it is this task action that makes the button respond to a click.
  press(button)->setTaskAction([&]() -> std::optional<QCoro::Task<void>> {
    ++calls;
    // The gate is passed as a parameter because the lambda is a temporary: the coroutine resumes
    // after it is gone, and a capture would be gone with it.
    return [](Gate* g) -> QCoro::Task<void> { co_await qCoro(g, &Gate::opened); }(&gate);
  });
  int haptics = 0;
  QObject::connect(press(button), &TazelButtonPress::hapticGiven, [&] { ++haptics; });
  auto* pressable = button->findChild<Pressable*>();

  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(haptics, 1);
  // The threshold is tested from both sides: not busy at 99 ms, busy at 100 ms.
  frames.advance(99ms);
  EXPECT_FALSE(press(button)->busy());
  frames.advance(1ms);
  EXPECT_TRUE(press(button)->busy());
  EXPECT_TRUE(named(button, "loading")->isVisible());
  // The dimming runs on Qt Quick's animation clock, which frames.advance() does not move.
  clock.step(250);
  EXPECT_EQ(pressable->opacity(), 0.5);
  EXPECT_FALSE(pressable->active());
  // Presses are ignored meanwhile and the press effect stays still.
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, QPoint(20, 20));
  // Long enough for a press effect to show in the scale if one had started; it must still be
  // exactly 1.0.
  frames.advanceFrames(200ms);
  EXPECT_EQ(pressable->scale(), 1.0);
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(calls, 1);
  emit gate.opened();
  QCoreApplication::processEvents();
  EXPECT_FALSE(press(button)->busy());

  // Work done within 100 ms never shows the spinner.
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(calls, 2);
  frames.advance(50ms);
  emit gate.opened();
  QCoreApplication::processEvents();
  // Brings the time to 150 ms after the click, past the 100 ms threshold, so a timer left over
  // from the finished work would show itself here.
  frames.advance(100ms);
  EXPECT_FALSE(press(button)->busy());
}

TEST_F(CallToActionTest, FailedWorkEndsTheSpinnerAndReachesTheHook) {
  QStringList errors;
  setUnhandledAsyncErrorHook([&](const QString& what) { errors << what; });
  QQuickItem* button = load(R"(GhostButton { text: "Sync" })");
  ASSERT_TRUE(button);
  Gate gate;
  press(button)->setTaskAction([&]() -> std::optional<QCoro::Task<void>> {
    return [](Gate* g) -> QCoro::Task<void> {
      // Throwing after the gate makes the failure arrive while the spinner is up, not at the
      // click.
      co_await qCoro(g, &Gate::opened);
      throw std::runtime_error("sync failed");
    }(&gate);
  });
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(20, 20));
  frames.advance(150ms);
  EXPECT_TRUE(press(button)->busy());
  emit gate.opened();
  QCoreApplication::processEvents();
  EXPECT_FALSE(press(button)->busy());
  EXPECT_EQ(errors, QStringList{"sync failed"});
}

TEST_F(CallToActionTest, PromiseFromQmlShowsTheSpinnerUntilItSettles) {
  // The promise's resolve function is kept in settle, so that the C++ side can settle the promise
  // later.
  QQuickItem* button = load(R"(SecondaryButton {
    property var settle
    text: "Send"
    action: function() { return new Promise(function(resolve) { settle = resolve }) } })");
  ASSERT_TRUE(button);
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(20, 20));
  frames.advance(100ms);
  EXPECT_TRUE(press(button)->busy());
  button->property("settle").value<QJSValue>().call();
  // Promise reactions run after the resolving call has returned, so events are processed before
  // the busy state is read.
  QCoreApplication::processEvents();
  EXPECT_FALSE(press(button)->busy());
}

TEST_F(CallToActionTest, LoadingFromTheCallerIgnoresPressesAndDisabledGivesNoFeedback) {
  QQuickItem* loading = load(R"(PrimaryButton {
    property int calls: 0
    text: "Pay"; loading: true; hapticFeedback: true; action: function() { calls++ } })");
  ASSERT_TRUE(loading);
  int haptics = 0;
  QObject::connect(press(loading), &TazelButtonPress::hapticGiven, [&] { ++haptics; });
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(loading->property("calls").toInt(), 0);
  // No press was accepted, so this spinner comes from the loading property and not from running
  // work.
  EXPECT_TRUE(named(loading, "loading")->isVisible());
  EXPECT_TRUE(face(loading)->loading());
  // Removed so that the next click at the same point reaches the second button.
  delete loading;

  QQuickItem* disabled = load(R"(PrimaryButton { text: "Pay"; hapticFeedback: true })");
  ASSERT_TRUE(disabled);
  QObject::connect(press(disabled), &TazelButtonPress::hapticGiven, [&] { ++haptics; });
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(20, 20));
  // Both buttons feed the same counter, so zero covers the press on the loading button too.
  EXPECT_EQ(haptics, 0);
  EXPECT_TRUE(face(disabled)->disabled());
  EXPECT_EQ(face(disabled)->foreground().rgba(), 0xFF757575u);
}

TEST_F(CallToActionTest, KeyboardActivatesAndTheButtonIsAnAccessibleButton) {
  QQuickItem* button = load(R"(PrimaryButton {
    property int calls: 0
    text: "Go"; action: function() { calls++ } })");
  ASSERT_TRUE(button);
  auto* well = button->property("well").value<QQuickItem*>();
  // Keys go to the item with active focus, which is the well inside the button. The same item
  // carries the accessible role and name checked below.
  well->forceActiveFocus();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
    QTest::keyClick(&ui.window, key);
  EXPECT_EQ(button->property("calls").toInt(), 3);
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(well);
  ASSERT_TRUE(access);
  EXPECT_EQ(access->role(), QAccessible::Button);
  EXPECT_EQ(access->text(QAccessible::Name), "Go");
}

// The painted fill of each cell over black: the top and bottom rows carry the gradient's ends.
TEST_F(CallToActionTest, PaintedCells) {
  struct Case {
    const char* qml;
    QRgb top, bottom;
  };
  // White at alpha a over black shows as 255 · a. The pressed ghost runs from 0.25 to 0.1, or 64
  // to 26, and the hovered overlay from 0.2 to 0.05, or 51 to 13. The resting ghost paints nothing
  // and leaves black.
  const Case cases[] = {
      {R"(TazelButtonFace { variant: TazelButtonFace.Primary; disabled: true; shape: TazelButtonFace.Rectangle; radius: 0 })",
       0xFF424242u, 0xFF212121u},
      {R"(TazelButtonFace { variant: TazelButtonFace.Primary; gradientColors: ["#ffffaa69", "#ffff9544"]; shape: TazelButtonFace.Rectangle; radius: 0 })",
       0xFFFFAA69u, 0xFFFF9544u},
      {R"(TazelButtonFace { variant: TazelButtonFace.Ghost; pressed: true; shape: TazelButtonFace.Rectangle; radius: 0 })",
       qRgb(64, 64, 64), qRgb(26, 26, 26)},
      {R"(TazelButtonFace { variant: TazelButtonFace.Primary; part: TazelButtonFace.Overlay; hovered: true; shape: TazelButtonFace.Rectangle; radius: 0 })",
       qRgb(51, 51, 51), qRgb(13, 13, 13)},
      {R"(TazelButtonFace { variant: TazelButtonFace.Ghost; shape: TazelButtonFace.Rectangle; radius: 0 })",
       qRgb(0, 0, 0), qRgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qml);
    QQmlComponent component(&ui.engine);
    component.setData(QByteArray("import QtQuick\nimport Meridale\n") + c.qml, QUrl("f.qml"));
    auto* item = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(item) << component.errorString().toStdString();
    item->setSize(QSizeF(100, 100));
    item->setParentItem(ui.window.contentItem());
    const QImage frame = ui.window.grabWindow();
    // Rows 0 and 99 lie just inside the gradient's ends and blending rounds, so a difference of 2
    // per channel is allowed.
    auto near = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
             std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    EXPECT_TRUE(near(logicalPixel(frame, 50, 0), c.top)) << std::hex << logicalPixel(frame, 50, 0);
    EXPECT_TRUE(near(logicalPixel(frame, 50, 99), c.bottom))
        << std::hex << logicalPixel(frame, 50, 99);
    // Removed before the next pass, because a translucent face must be measured over the black
    // window and not over this one.
    delete item;
  }
}

// The software scene graph draws no shaders: there the frost is a blurred copy of what lies
// behind the button, kept inside its stadium, and made again where the button moves.
TEST_F(CallToActionTest, FrostBlursWhatLiesBehindOnTheSoftwareSceneGraph) {
  // The button covers x 100 to 220 and y 40 to 80. Stripes are 10 wide and odd ones are white, so
  // x = 125 falls in stripe 12, black, and x = 135 in stripe 13, white.
  QQuickItem* scene = ui.create(R"(Item {
    width: 300; height: 120
    property alias button: button
    property alias stripes: stripes
    Row {
      id: stripes
      width: 300; height: 120
      Repeater {
        model: 30
        Rectangle { width: 10; height: 120; color: index % 2 ? "white" : "black" }
      }
    }
    SecondaryButton {
      id: button
      x: 100; y: 40; width: 120; height: 40
      icon: "close"; blurBackground: true; backdrop: stripes; action: function() {}
    } })");
  ASSERT_TRUE(scene);
  scene->setParentItem(ui.window.contentItem());
  auto* button = scene->property("button").value<QQuickItem*>();
  FrostedBackdrop* frost = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Looked up again on each try, as the item may not exist yet; a revision above zero means
        // that a copy has been made.
        frost = button->findChild<FrostedBackdrop*>();
        return frost != nullptr && frost->revision() > 0;
      },
      10000))
      << "no frosted copy was made";

  // The largest difference in a single channel, so 0 means equal colours and 255 black against
  // white.
  const auto spread = [](QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
  };
  QImage frame = ui.window.grabWindow();
  // A black and a white stripe, 10 apart: inside the stadium nearly one grey, beside it as drawn.
  EXPECT_LT(spread(logicalPixel(frame, 125, 60), logicalPixel(frame, 135, 60)), 24);
  // The two limits rule out plain black or white, which would also pass the closeness check above.
  EXPECT_GT(qGray(logicalPixel(frame, 125, 60)), 70);
  EXPECT_LT(qGray(logicalPixel(frame, 125, 60)), 190);
  // At y = 20 the samples lie above the button, where the stripes must keep their full contrast.
  EXPECT_GT(spread(logicalPixel(frame, 125, 20), logicalPixel(frame, 135, 20)), 200);
  // The stadium's corner is left as it was.
  EXPECT_GT(spread(logicalPixel(frame, 101, 41), logicalPixel(frame, 111, 41)), 200);

  // Over a backdrop black on its left half and white on its right, the copy follows the button.
  int made = frost->revision();
  // The Repeater is among the child items too; setting a colour on it merely adds a property that
  // nothing draws.
  for (QQuickItem* stripe : scene->property("stripes").value<QQuickItem*>()->childItems()) {
    if (stripe->x() < 150)
      stripe->setProperty("color", QColor(Qt::black));
    else
      stripe->setProperty("color", QColor(Qt::white));
  }
  // Here the backdrop's colours changed and the button stayed put, so the new copy is asked for
  // explicitly.
  frost->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frost->revision() > made; }, 10000));
  // No refresh() follows this move or the next one: the waits succeed only if a newer copy appears
  // without being asked for.
  button->setX(10);
  made = frost->revision();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frost->revision() > made; }, 10000));
  frame = ui.window.grabWindow();
  // The button now spans x 10 to 130, wholly over the black half, and the sample lies 20 in from
  // its left edge.
  EXPECT_LT(qGray(logicalPixel(frame, 30, 60)), 60);
  button->setX(170);
  made = frost->revision();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frost->revision() > made; }, 10000));
  frame = ui.window.grabWindow();
  // Spanning x 170 to 290, the button is over the white half; a copy kept from the previous place
  // would still be dark here.
  EXPECT_GT(qGray(logicalPixel(frame, 190, 60)), 190);
}

}  // namespace
}  // namespace meridale

#include "call_to_action_test.moc"
