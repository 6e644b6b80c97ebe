/*
 * Checks text, icon and loading buttons built from QML: their sizes, colours and whether their
 * well accepts presses. load() creates a button, puts its wells on a manual scheduler, shows it
 * and runs 200 ms of frames so that fills can settle before they are read. Where a colour belongs
 * to the theme, the expected value is read from the engine's ThemeObject, so those checks hold for
 * whichever theme is in use.
 */
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include <memory>

#include "qml_testing/qml_window.h"
#include "themes/theme_object.h"
#include "ui/tazel_well_surface.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// The same colour as the #336699 written in the QML snippets; the two must be changed together.
const QColor kBase(0x33, 0x66, 0x99);

class ButtonsTest : public ::testing::Test {
 protected:
  QQuickItem* load(const QByteArray& qml) {
    QQuickItem* item = ui.create(qml);
    if (item == nullptr) return nullptr;
    // findChildren() covers descendants but not the item itself, so a button that is a well is
    // handled on its own in the next line.
    for (auto* well : item->findChildren<TazelWellSurface*>()) well->setScheduler(&frames);
    if (auto* well = qobject_cast<TazelWellSurface*>(item)) well->setScheduler(&frames);
    ui.window.setColor(Qt::white);
    ui.window.resize(300, 100);
    ui.show(item);
    frames.advanceFrames(200ms);
    return item;
  }
  // A button either is a well or offers one through its well property; with neither, the result is
  // null.
  TazelWellSurface* wellOf(QQuickItem* item) {
    if (auto* well = qobject_cast<TazelWellSurface*>(item)) return well;
    return item->property("well").value<TazelWellSurface*>();
  }
  ThemeColors colors() { return ThemeObject::of(&ui.engine)->colors(); }

  FrameScheduler frames{FrameScheduler::Manual{}};
  testing::QmlWindow ui;
};

TEST_F(ButtonsTest, DisabledTextButtonIgnoresItsColours) {
  // No action is given, and that is what disables this button.
  QQuickItem* button = load(R"(TazelTextButton {
    text: "Retry"; icon: "refresh"; backgroundColor: "#336699"; foregroundColor: "red" })");
  ASSERT_TRUE(button);
  TazelWellSurface* well = wellOf(button);
  EXPECT_FALSE(well->active());
  EXPECT_EQ(well->fill(), well->disabledColor());
  EXPECT_EQ(well->disabledColor().alpha(), ThemeObject::of(&ui.engine)->dark() ? 0x62 : 0x61);
  EXPECT_EQ(button->property("foreground").value<QColor>(), colors().surface);
  // Padding 12 and 16 around an 18-pixel icon, a 4-pixel gap and the label.
  EXPECT_GT(button->implicitWidth(), 12 + 18 + 4 + 12);
  // The icon sets the minimum of 16 + 18 + 16 = 50; a taller label may raise it, so this is not an
  // equality.
  EXPECT_GE(button->implicitHeight(), 16 + 18 + 16);
}

TEST_F(ButtonsTest, EnabledTextButtonUsesItsColoursAndShrinksItsLabel) {
  QQuickItem* button = load(R"(TazelTextButton {
    property int taps: 0
    text: "A label far too long for the room it is given"
    backgroundColor: "#336699"; action: function() { taps++ } })");
  ASSERT_TRUE(button);
  TazelWellSurface* well = wellOf(button);
  QTest::mouseMove(&ui.window, QPoint(299, 99));  // away from the button
  // Lets a hover tint fade out before the fill is compared with the plain background.
  frames.advanceFrames(200ms);
  EXPECT_EQ(well->fill(), kBase);
  EXPECT_EQ(button->property("foreground").value<QColor>(), colors().primaryInk);
  button->setWidth(80);
  for (auto* child : button->findChildren<QQuickItem*>()) {
    // The label is found by class name. With 12 of padding on either side, a button 80 wide leaves
    // it at most 56.
    if (QByteArray(child->metaObject()->className()).contains("Text")) {
      EXPECT_LE(child->width(), 80 - 24);
    }
  }
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(40, 20));
  EXPECT_EQ(button->property("taps").toInt(), 1);
}

TEST_F(ButtonsTest, DisabledIconButtonIsHalfGreyAndHoverColourCoversEveryState) {
  QQuickItem* disabled = load(R"(TazelIconButton { icon: "close" })");
  ASSERT_TRUE(disabled);
  EXPECT_EQ(disabled->property("foreground").value<QColor>().rgba(), qRgba(0x9E, 0x9E, 0x9E, 128));
  EXPECT_EQ(disabled->implicitWidth(), 40);

  QQuickItem* enabled = load(R"(TazelIconButton {
    icon: "close"; hoverColor: "#ff0000"; action: function() {} })");
  ASSERT_TRUE(enabled);
  TazelWellSurface* well = wellOf(enabled);
  EXPECT_EQ(well->overrideColor(), QColor(Qt::red));
  EXPECT_EQ(enabled->property("foreground").value<QColor>(), colors().onSurface);
}

TEST_F(ButtonsTest, LoadingButtonMakesRoomForTheSpinnerAndStopsAtOnce) {
  QQuickItem* button = load(R"(TazelLoadingButton {
    text: "Send"; loading: true; backgroundColor: "#336699"; action: function() {} })");
  ASSERT_TRUE(button);
  TazelWellSurface* well = wellOf(button);
  EXPECT_FALSE(well->active());
  // Loading stops presses but keeps the given background, unlike the disabled text button above,
  // which drops it.
  EXPECT_EQ(well->fill(), kBase);
  auto* spinner = button->findChild<QQuickItem*>(QStringLiteral("loading"));
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(spinner->isVisible());
  EXPECT_EQ(spinner->width(), 16);
  const qreal loadingWidth = button->implicitWidth();

  QQuickItem* idle = load(R"(TazelLoadingButton {
    text: "Send"; backgroundColor: "#336699"; action: function() {} })");
  ASSERT_TRUE(idle);
  // The loading button is wider by the 16-pixel spinner and 8 more beside it, 24 in total, with
  // the same label in both.
  EXPECT_EQ(loadingWidth - idle->implicitWidth(), 16 + 8);
  TazelWellSurface* idleWell = wellOf(idle);
  EXPECT_TRUE(idleWell->active());
  // The pointer rests on the button so that there is a hover tint to lose when loading starts.
  QTest::mouseMove(&ui.window, QPoint(20, 20));
  idle->setProperty("loading", true);
  EXPECT_FALSE(idleWell->active());
  // No frames have run since the change, so the check reads where the fill is heading and not the
  // fill shown now.
  EXPECT_EQ(idleWell->targetFill(), kBase);
}

TEST_F(ButtonsTest, IconLoadingButtonIsTwentyFourPlusPaddingWhileLoading) {
  QQuickItem* button = load(R"(TazelIconLoadingButton { icon: "sync"; loading: true })");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->implicitWidth(), 24 + 16);
  EXPECT_EQ(button->implicitHeight(), 24 + 16);
  auto* spinner = button->findChild<QQuickItem*>(QStringLiteral("loading"));
  ASSERT_TRUE(spinner);
  EXPECT_EQ(spinner->width(), 24);
  EXPECT_FALSE(wellOf(button)->active());
}

}  // namespace
}  // namespace meridale
