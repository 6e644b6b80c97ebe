/*
 * Checks, for the light and the dark theme in turn, that themePalette() puts a theme's colours
 * into the right QPalette roles and leaves no group or role with a translucent colour.
 */
#include "themes/theme_palette.h"

#include <gtest/gtest.h>

namespace meridale {
namespace {

using material::SchemeRole;

TEST(ThemePaletteTest, CarriesTheThemeAndOnlyOpaqueColours) {
  for (const ThemeData& theme : {buildLightTheme(0), buildDarkTheme(0)}) {
    const QPalette palette = themePalette(theme);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), theme.scaffoldBackground);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::WindowText),
              theme.color(SchemeRole::onSurface));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight),
              theme.color(SchemeRole::primary));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText),
              theme.color(SchemeRole::onPrimary));
    // Links are text: the primary as ink.
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Link), theme.primaryInk);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      for (int role = 0; role < QPalette::NColorRoles; ++role) {
        // NoRole has a value below NColorRoles, so the loop meets it, yet it names no colour that
        // a palette could be asked for.
        if (role == QPalette::NoRole) continue;
        EXPECT_EQ(palette.color(group, static_cast<QPalette::ColorRole>(role)).alpha(), 255)
            << "group " << group << " role " << role << (theme.isDark() ? " dark" : " light");
      }
    }
    // Disabled text sits between the surface and the text colour.
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::ButtonText);
    // Differing from both ends rules out an unblended copy of either one; it does not prove that
    // the colour lies between them.
    EXPECT_NE(disabled, palette.color(QPalette::Active, QPalette::ButtonText));
    EXPECT_NE(disabled, theme.color(SchemeRole::surface));
  }
}

}  // namespace
}  // namespace meridale
