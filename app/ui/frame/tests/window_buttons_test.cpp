/*
 * Drives a row of window buttons with simulated mouse events and checks what follows in two ways:
 * colours read back from the rendered window, and call counts kept by a fake window facility. A
 * click alone changes no count; the action runs with the next frame, so the tests call runFrame()
 * before they read the counters. The helpers look buttons up in the last entry of `items`, so a
 * page must be shown before they are used.
 */
#include "frame/frame_palette.h"
#include "frame/window_button_items.h"
#include "frame_fixture.h"

namespace meridale {
namespace {

using testing::drainEvents;
using testing::FrameFixture;
using testing::near;

// The caption row on a white (light) or black (dark) page, colours without their fades.
class WindowButtonsTest : public FrameFixture {
 protected:
  // With `animated: false` a colour can be read straight after a mouse event, with no wait for a
  // fade to end.
  QQuickItem* showRow(bool dark) {
    QQuickItem* page = show(QByteArray("Rectangle { color: '") + (dark ? "black" : "white") +
                                "'; WindowButtons { objectName: 'row'; animated: false; "
                                "themeMode: TazelWellSurface." +
                                (dark ? "Dark" : "Light") + " } }",
                            {200, 60});
    // The pointer starts clear of the buttons.
    QTest::mouseMove(&window, QPoint(190, 50));
    return find(page, "row");
  }
  QPoint centreOf(const QString& button) {
    return rectOf(find(items.back().get(), button)).center().toPoint();
  }
  // A pixel of the button's background, clear of its icon.
  QColor backgroundOf(const QString& button) {
    const QRectF r = rectOf(find(items.back().get(), button));
    // Each call grabs the window afresh, so the colour belongs to the state at the moment of the
    // call.
    return grab().pixelColor(QPoint(int(r.x()) + 3, int(r.y()) + 3));
  }
  // A pixel on the minimise icon's line.
  QColor minimizeInk() { return grab().pixelColor(QPoint(10 + 8 + 4, 10 + 1 + 5)); }
};

TEST_F(WindowButtonsTest, NeutralButtonsShowInkAtTwoAndFourTenthsInBothSchemes) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    showRow(dark);
    const QColor page = dark ? Qt::black : Qt::white;
    const QColor ink = dark ? Qt::white : Qt::black;
    // Blends ink over page channel by channel. At 0.2 the light scheme gives 0 * 0.2 + 255 * 0.8 =
    // 204 and the dark one 51; at 0.4 they give 153 and 102.
    const auto over = [&](double opacity) {
      return QColor(qRound(ink.red() * opacity + page.red() * (1 - opacity)),
                    qRound(ink.green() * opacity + page.green() * (1 - opacity)),
                    qRound(ink.blue() * opacity + page.blue() * (1 - opacity)));
    };
    EXPECT_TRUE(near(minimizeInk(), ink));
    EXPECT_TRUE(near(backgroundOf("minimizeButton"), page));
    QTest::mouseMove(&window, centreOf("minimizeButton"));
    EXPECT_TRUE(near(backgroundOf("minimizeButton"), over(0.2)));
    EXPECT_TRUE(near(minimizeInk(), ink));
    QTest::mousePress(&window, Qt::LeftButton, {}, centreOf("minimizeButton"));
    // The pressed tint replaces the hover tint. Were 0.4 laid over 0.2, the light scheme would
    // show about 122, not 153.
    EXPECT_TRUE(near(backgroundOf("minimizeButton"), over(0.4)));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf("minimizeButton"));
    items.clear();
  }
}

TEST_F(WindowButtonsTest, CloseTurnsRedWithAWhiteIconAndDarkerRedWhenPressed) {
  QQuickItem* row = showRow(false);
  QTest::mouseMove(&window, centreOf("closeButton"));
  EXPECT_TRUE(near(backgroundOf("closeButton"), QColor::fromRgba(0xFFD32F2F)));
  // The same object is read again after the press, so its `icon` has to change in place.
  auto* look = find(row, "closeButton")->property("look").value<QObject*>();
  EXPECT_EQ(look->property("icon").value<QColor>(), QColor(Qt::white));
  QTest::mousePress(&window, Qt::LeftButton, {}, centreOf("closeButton"));
  EXPECT_TRUE(near(backgroundOf("closeButton"), QColor::fromRgba(0xFFB71C1C)));
  EXPECT_EQ(look->property("icon").value<QColor>(), QColor::fromRgba(0xFFF0F0F0));
}

TEST_F(WindowButtonsTest, ATapActsAfterTheFrameAndAReleaseOutsideDoesNothing) {
  showRow(false);
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("minimizeButton"));
  EXPECT_EQ(facility.minimizeCount, 0) << "runs after the frame, not in the tap";
  frames.runFrame();
  EXPECT_EQ(facility.minimizeCount, 1);
  // The pointer still lies over the button here, so the white comes from the tap and not from
  // leaving.
  EXPECT_TRUE(near(backgroundOf("minimizeButton"), Qt::white)) << "a tap clears the hover look";

  QTest::mousePress(&window, Qt::LeftButton, {}, centreOf("closeButton"));
  QTest::mouseMove(&window, QPoint(190, 50));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(190, 50));
  // Gives a deferred close its chance to run; without this frame a count of 0 would prove nothing.
  frames.runFrame();
  EXPECT_EQ(facility.closeCount, 0);
  EXPECT_EQ(facility.minimizeCount, 1);
  EXPECT_TRUE(near(backgroundOf("closeButton"), Qt::white));
}

// Neither hover nor click has an effect here. The expected outline grey is 255 * 0.7 = 178.5,
// rounded to 179.
TEST_F(WindowButtonsTest, MaximiseIsInertAndDimmed) {
  showRow(false);
  QTest::mouseMove(&window, centreOf("maximizeButton"));
  EXPECT_TRUE(near(backgroundOf("maximizeButton"), Qt::white));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("maximizeButton"));
  frames.runFrame();
  EXPECT_EQ(facility.maximizeCount, 0);
  // The outline's top edge, black at 0.3 over white.
  EXPECT_TRUE(near(grab().pixelColor(QPoint(46 + 10 + 8 + 4, 10 + 1)), QColor(179, 179, 179)));
}

TEST_F(WindowButtonsTest, AMaximiseByTheWindowManagerShowsRestoreWhichUnmaximises) {
  QQuickItem* row = showRow(true);
  facility.systemMaximizes(true);
  // Stops the test here if the button is missing, since the click below needs its position.
  ASSERT_TRUE(find(row, "restoreButton"));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("restoreButton"));
  frames.runFrame();
  EXPECT_EQ(facility.unmaximizeCount, 1);
  EXPECT_FALSE(facility.maximized);
  EXPECT_TRUE(find(row, "maximizeButton"));
}

// The program builds its root view before it hands over the window, and hands it over again
// after a restart of its services.
TEST_F(WindowButtonsTest, ButtonsMadeBeforeTheWindowIsHandedOverActOnItOnceItIs) {
  FrameContext* context = FrameContext::instance();
  context->setWindowManager(nullptr);
  QQuickItem* row = showRow(false);
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("minimizeButton"));
  frames.runFrame();
  EXPECT_EQ(facility.minimizeCount, 0);

  // Set directly before the hand-over, so the row must pick up the current state when it gets the
  // window, not wait for a later change.
  facility.maximized = true;
  context->setWindowManager(&facility);
  EXPECT_TRUE(find(row, "restoreButton")) << "the handed-over window is maximised";
  facility.systemMaximizes(false);
  ASSERT_TRUE(find(row, "maximizeButton"));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("minimizeButton"));
  frames.runFrame();
  // One, not two: the tap made while there was no window is dropped, not kept for later.
  EXPECT_EQ(facility.minimizeCount, 1);
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("closeButton"));
  frames.runFrame();
  EXPECT_EQ(facility.closeCount, 1);

  // Another facility takes its place: the buttons follow it and leave the first one.
  testing::FakeWindowFacility next;
  context->setWindowManager(&next);
  EXPECT_FALSE(facility.hasListener(
      qobject_cast<WindowButtonsState*>(row->property("state").value<QObject*>())));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("closeButton"));
  frames.runFrame();
  EXPECT_EQ(next.closeCount, 1);
  // Still 1 from the earlier click, so this one reached only `next`.
  EXPECT_EQ(facility.closeCount, 1);
  next.systemMaximizes(true);
  EXPECT_TRUE(find(row, "restoreButton"));
  // `next` is a local that dies with this test, so the row goes first and the context then gets
  // the fixture's facility back.
  items.clear();
  context->setWindowManager(&facility);
}

// Needs no window, as the colours are computed directly. The first argument, false, wins over the
// two that are true, and the icon's alpha is 0.3 * 255 = 76.5, rounded to 77.
TEST(WindowButtonColorsTest, DisabledButtonsKeepAFadedIconAndNoBackground) {
  const auto colors = WindowButtonColors::close(true);
  EXPECT_EQ(colors.background(false, true, true).alpha(), 0);
  EXPECT_TRUE(near(colors.icon(false, true, true), QColor(255, 255, 255, qRound(0.3 * 255))));
}

}  // namespace
}  // namespace meridale
