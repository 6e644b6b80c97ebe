/*
 * Runs small inline QML documents against the app's QML module and reads back what a view would
 * see. Bindings in the documents copy values of the Theme object into root properties, which C++
 * can read by name. Two tests fetch the ThemeObject behind the loaded item and change it with
 * setDark or reload; the change then travels through themeChanged to the bindings and to the
 * application palette. The third covers the icon and colour functions that Theme offers to views.
 */
#include "themes/theme_object.h"

#include <memory>

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "box_store/box.h"
#include "box_store/box_store.h"
#include "qml_module/app_qml_module.h"
#include "themes/theme_fonts.h"

namespace meridale {
namespace {

using material::SchemeRole;

// gtest builds a new fixture for each test, so each has its own engine. Loaded objects are locals
// of the test body and are therefore destroyed before the engine they belong to.
class ThemeObjectTest : public ::testing::Test {
 protected:
  // The module has to be set up before the first load(), or the documents' `import Meridale` would
  // not resolve.
  void SetUp() override { useAppQmlModule(engine); }

  // Returns null when the document fails to compile or create, after recording the QML errors.
  // Callers therefore assert the result before using it.
  std::unique_ptr<QObject> load(const QByteArray& qml) {
    QQmlComponent component(&engine);
    // Inline text has no location of its own; this name is what error messages show.
    component.setData(qml, QUrl(QStringLiteral("inline.qml")));
    // create() hands ownership to the caller, and the object outlives the local component.
    std::unique_ptr<QObject> object(component.create());
    // EXPECT and not ASSERT, as ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
  }

  QQmlEngine engine;
};

TEST_F(ThemeObjectTest, ViewsReadTheThemeInEffectAndFollowItsChanges) {
  auto item = load(R"(
    import QtQuick
    import Meridale
    Item {
      property color surface: Theme.colors.surface
      property color primary: Theme.colors.primary
      property real fieldRadius: Theme.textField.radius
      property string fieldShape: Theme.textField.shape
      property real density: Theme.visualDensity
      property string family: Theme.fontFamily
      property color lightPrimary: Theme.lightColors.primary
      property color darkSurface: Theme.darkColors.surface
      property color ink: Theme.colors.primaryInk
      property color lightInk: Theme.lightColors.primaryInk
    }
  )");
  ASSERT_TRUE(item);
  ThemeObject* theme = ThemeObject::of(item.get());
  ASSERT_NE(theme, nullptr);
  // Dark is in effect from the start, so the first round of expectations uses the dark theme's
  // numbers, such as radius 12. lightColors and darkColors can be read whichever theme is active.
  EXPECT_TRUE(theme->dark());
  EXPECT_EQ(item->property("surface").value<QColor>(), QColor::fromRgba(0xFF111111));
  EXPECT_EQ(item->property("fieldRadius").toDouble(), 12);
  EXPECT_EQ(item->property("fieldShape").toString(), QStringLiteral("superellipse"));
  EXPECT_EQ(item->property("family").toString(), QStringLiteral("Inter"));
  EXPECT_EQ(item->property("lightPrimary").value<QColor>(), QColor::fromRgba(0xFFFF9544));
  EXPECT_EQ(item->property("darkSurface").value<QColor>(), QColor::fromRgba(0xFF111111));
  EXPECT_EQ(item->property("ink").value<QColor>(), theme->darkTheme().primaryInk);
  EXPECT_EQ(item->property("lightInk").value<QColor>(), theme->light().primaryInk);

  int changes = 0;
  // Counts notifications, so the test also catches a change announced twice or a signal sent for
  // nothing.
  QObject::connect(theme, &ThemeObject::themeChanged, [&] { ++changes; });
  theme->setDark(false);
  EXPECT_EQ(changes, 1);
  // The application palette (the tray's widget menu) follows too.
  EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), theme->light().scaffoldBackground);
  // No event loop runs in between: bindings are evaluated again while the change signal is being
  // emitted, so the new values can be read at once.
  EXPECT_EQ(item->property("primary").value<QColor>(), QColor::fromRgba(0xFFFF9544));
  EXPECT_EQ(item->property("ink").value<QColor>(), theme->light().primaryInk);
  EXPECT_EQ(item->property("surface").value<QColor>(), theme->light().color(SchemeRole::surface));
  EXPECT_EQ(item->property("fieldRadius").toDouble(), 4);

  // Rebuilding from the settings box: density -2 reaches the views; the same themes again
  // change nothing.
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  // -2 lies within the -4 to 4 range that the themes accept, so it arrives unclamped, and it
  // differs from the initial density, so reload() has a change to announce.
  settings.put("visual_density", -2);
  theme->reload(&settings);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(item->property("density").toDouble(), -2);
  // Equal rebuilt themes, and a brightness that is already set, must both stay silent, which keeps
  // views from evaluating their bindings again.
  theme->reload(&settings);
  theme->setDark(false);
  EXPECT_EQ(changes, 2);
}

TEST_F(ThemeObjectTest, QuickControlsTakeTheirPaletteFromTheTheme) {
  // The window applies the palette to itself once complete, and the Control inside inherits it.
  // The root properties expose the control's palette, so the test covers that inheritance too.
  auto control = load(R"(
    import QtQuick
    import QtQuick.Controls
    import Meridale
    Window {
      property color window: control.palette.window
      property color highlight: control.palette.highlight
      property color text: control.palette.windowText
      Control { id: control }
      Component.onCompleted: Theme.applyPalette(this)
    }
  )");
  ASSERT_TRUE(control);
  ThemeObject* theme = ThemeObject::of(control.get());
  // Dark is already the starting state and setting it again would announce nothing, so the test
  // leaves it and comes back to force a real update.
  theme->setDark(false);
  theme->setDark(true);
  // The palette's window colour is the scaffold background, not the #111111 surface.
  EXPECT_EQ(control->property("window").value<QColor>(), QColor::fromRgba(0xFF0A0A0A));
  EXPECT_EQ(control->property("text").value<QColor>(), QColor::fromRgba(0xFFFFFFFF));
  theme->setDark(false);
  // Highlight maps to the primary role, which in the light theme is the seed itself.
  EXPECT_EQ(control->property("highlight").value<QColor>(), QColor::fromRgba(0xFFFF9544));
}

TEST_F(ThemeObjectTest, FlavoursForViews) {
  // null and undefined from QML must both count as absent, and a name of blanks as no name. The
  // second argument of entityColor is optional and selects a shade; without it the main one is
  // returned.
  auto item = load(R"(
    import QtQuick
    import Meridale
    Item {
      property string work: Theme.entityIconGlyph("work", "Ada")
      property string none: Theme.entityIconGlyph(null, "  ")
      property string unknown: Theme.entityIconGlyph("rocket", null)
      property string drawn: Theme.entityIconGlyph(undefined, "Ada Lovelace")
      property color tomato: Theme.entityColor("tomato")
      property color tomato50: Theme.entityColor("tomato", 50)
      property color onBanana: Theme.contrastingColor(Theme.entityColor("banana"))
      property int keys: Theme.iconKeys.length
    }
  )");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->property("work").toString(), QString(QChar(0xE8F9)));
  // Nothing to go by and a key the table lacks both end at the place glyph.
  EXPECT_EQ(item->property("none").toString(), QString(QChar(0xE55F)));
  EXPECT_EQ(item->property("unknown").toString(), QString(QChar(0xE55F)));
  EXPECT_EQ(item->property("drawn").toString(), QString(QChar(0xE7E9)));  // birthday, as pinned
  EXPECT_EQ(item->property("tomato").value<QColor>(), QColor::fromRgba(0xFFF44336));
  EXPECT_EQ(item->property("tomato50").value<QColor>(), QColor::fromRgba(0xFFFFEBEE));
  EXPECT_EQ(item->property("onBanana").value<QColor>(), QColor(Qt::black));
  // Only the keys that can be drawn are listed, the same 14 that bound the draw.
  EXPECT_EQ(item->property("keys").toInt(), 14);
}

}  // namespace
}  // namespace meridale
