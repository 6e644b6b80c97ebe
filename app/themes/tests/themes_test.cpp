/*
 * Pins down what the light and dark theme builders produce: role colours, the primary and its ink,
 * control styles, and the visual density read from a settings box. Expected colours are either
 * written out as ARGB numbers or taken from a scheme generated anew in the test. Readability is
 * judged by computed contrast, through helpers that turn 8-bit sRGB channels into luminance and
 * blend tints into opaque colours first. The Display P3 checks tie the dark primary to the sRGB
 * value painted for it. The tests share no state, so they can run in any order.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "box_store/box.h"
#include "box_store/box_store.h"
#include "themes/theme_data.h"

namespace meridale {
namespace {

using material::SchemeRole;

QColor argb(material::Argb value) {
  // fromRgba keeps the alpha byte, while the QColor constructor that takes a QRgb ignores it and
  // yields an opaque colour.
  return QColor::fromRgba(value);
}

// Relative luminance and contrast ratio as WCAG 2.x defines them over sRGB.
double relativeLuminance(const QColor& color) {
  // Undoes the sRGB transfer curve. Channels 0 to 10 fall in its straight part (10 / 255 is 0.039,
  // giving 0.0030); from 11 up the power curve applies. Alpha is not read, so a translucent colour
  // must be blended with over() before it gets here.
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) +
         0.0722 * linear(color.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // Taking max and min makes the argument order irrelevant. Black against white gives 1.05 / 0.05
  // = 21, equal colours give 1. The light primary 0xFFFF9544 has a luminance of about 0.43, so
  // against white it reaches only 1.05 / 0.48, about 2.2.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `color` at `alpha` over the opaque `base`, in 8-bit channels as painted.
QColor over(const QColor& color, double alpha, const QColor& base) {
  const auto mix = [&](int top, int bottom) {
    // Rounds to the nearest step instead of cutting off: 255 at 0.16 over 0 is 40.8 and becomes
    // 41.
    return static_cast<int>(std::lround(top * alpha + bottom * (1 - alpha)));
  };
  return QColor(mix(color.red(), base.red()), mix(color.green(), base.green()),
                mix(color.blue(), base.blue()));
}

TEST(DarkThemeTest, CarriesEveryFixedRole) {
  const ThemeData dark = buildDarkTheme(0);
  const std::pair<SchemeRole, material::Argb> fixed[] = {
      {SchemeRole::onPrimary, 0xFF121212},
      {SchemeRole::primaryContainer, 0xFF2B4678},
      {SchemeRole::primaryFixed, 0xFFD8E2FF},
      {SchemeRole::primaryFixedDim, 0xFFADC6FF},
      {SchemeRole::onPrimaryContainer, 0xFFD8E2FF},
      {SchemeRole::onPrimaryFixed, 0xFF001A42},
      {SchemeRole::onPrimaryFixedVariant, 0xFF2B4678},
      {SchemeRole::secondary, 0xFFBFC6DC},
      {SchemeRole::secondaryContainer, 0xFF3F4759},
      {SchemeRole::secondaryFixed, 0xFFDBE2F9},
      {SchemeRole::secondaryFixedDim, 0xFFBFC6DC},
      {SchemeRole::onSecondary, 0xFF293041},
      {SchemeRole::onSecondaryContainer, 0xFFDBE2F9},
      {SchemeRole::onSecondaryFixed, 0xFF141B2C},
      {SchemeRole::onSecondaryFixedVariant, 0xFF3F4759},
      {SchemeRole::tertiary, 0xFFDEBCDF},
      {SchemeRole::tertiaryContainer, 0xFF583E5B},
      {SchemeRole::tertiaryFixed, 0xFFFBD7FC},
      {SchemeRole::tertiaryFixedDim, 0xFFDEBCDF},
      {SchemeRole::onTertiary, 0xFF402843},
      {SchemeRole::onTertiaryContainer, 0xFFFBD7FC},
      {SchemeRole::onTertiaryFixed, 0xFF29132D},
      {SchemeRole::onTertiaryFixedVariant, 0xFF583E5B},
      {SchemeRole::error, 0xFFFFB4AB},
      {SchemeRole::errorContainer, 0xFF93000A},
      {SchemeRole::onError, 0xFF690005},
      {SchemeRole::onErrorContainer, 0xFFFFDAD6},
      {SchemeRole::surface, 0xFF111111},
      {SchemeRole::surfaceContainer, 0xFF202020},
      {SchemeRole::onSurface, 0xFFFFFFFF},
      {SchemeRole::onSurfaceVariant, 0xFFC4C6D0},
      {SchemeRole::outline, 0xFF899294},
      {SchemeRole::outlineVariant, 0xFF3F484A},
      {SchemeRole::inverseOnSurface, 0xFF2F3036},
      {SchemeRole::inverseSurface, 0xFFDEE3E5},
      {SchemeRole::inversePrimary, 0xFF006874},
      {SchemeRole::scrim, 0xFF000000},
      {SchemeRole::shadow, 0xFF000000},
  };
  // A mismatch is reported under its role's name and the loop goes on, so one run shows all the
  // wrong roles in the table.
  for (const auto& [role, value] : fixed) {
    EXPECT_EQ(dark.color(role), argb(value)) << material::schemeRoleName(role);
  }
  EXPECT_EQ(dark.scaffoldBackground, argb(0xFF0A0A0A));
  EXPECT_TRUE(dark.isDark());
  EXPECT_EQ(dark.contrastLevel, 1.0);
}

TEST(DarkThemeTest, LeavesTheOtherRolesToTheGenerator) {
  const ThemeData dark = buildDarkTheme(0);
  // Seeded with the orange as painted, at high contrast.
  const material::NeutralScheme scheme(0xFFFA9300, true, 1.0);
  // The seed above equals the sRGB value that DisplayP3Test expects for the dark primary, and the
  // level equals the theme's contrastLevel. Changing either in the dark theme means changing it
  // here too, or these roles no longer agree.
  for (const SchemeRole role :
       {SchemeRole::surfaceDim, SchemeRole::surfaceBright, SchemeRole::surfaceContainerLowest,
        SchemeRole::surfaceContainerLow, SchemeRole::surfaceContainerHigh,
        SchemeRole::surfaceContainerHighest, SchemeRole::surfaceVariant, SchemeRole::surfaceTint}) {
    EXPECT_EQ(dark.color(role), argb(scheme.color(role))) << material::schemeRoleName(role);
  }
}

TEST(ThemesTest, PrimaryIsSrgbInTheLightThemeAndDisplayP3InTheDarkOne) {
  const ThemeData light = buildLightTheme(0);
  EXPECT_EQ(light.primary, ThemeColor::srgb(0xFFFF9544));
  EXPECT_FALSE(light.primary.isDisplayP3());
  EXPECT_EQ(light.color(SchemeRole::primary), argb(0xFFFF9544));
  EXPECT_EQ(light.color(SchemeRole::onPrimary), argb(0xFF121212));
  EXPECT_FALSE(light.isDark());
  EXPECT_EQ(light.contrastLevel, 0);

  const ThemeData dark = buildDarkTheme(0);
  // ASSERT rather than EXPECT, because the next line dereferences the P3 value and must not run
  // without one.
  ASSERT_TRUE(dark.primary.isDisplayP3());
  EXPECT_EQ(*dark.primary.asDisplayP3(), (DisplayP3Color{0.924202, 0.594588, 0.200702, 1}));
  EXPECT_EQ(dark.seedColor, dark.primary);
  // Its sRGB stand-in is a different value: it is only what gets painted.
  EXPECT_NE(dark.primary, ThemeColor::srgb(dark.primary.toArgb()));
  // Compared as 8-bit values: QColor stores 16 bits per channel, and its == would also see
  // differences too small for the ARGB form.
  EXPECT_EQ(dark.color(SchemeRole::primary).rgba(), dark.primary.toQColor().rgba());
}

TEST(ThemesTest, LightPrimaryInkReadsAsTextOnEveryLightSurface) {
  const ThemeData light = buildLightTheme(0);
  const QColor ink = light.primaryInk;
  const QColor primary = light.color(SchemeRole::primary);
  // The pale orange itself does not: about 2 : 1 on the cream surface.
  EXPECT_LT(contrastRatio(primary, light.color(SchemeRole::surface)), 3);

  std::vector<std::pair<std::string, QColor>> backgrounds;
  for (const SchemeRole role :
       {SchemeRole::surface, SchemeRole::surfaceDim, SchemeRole::surfaceBright,
        SchemeRole::surfaceContainerLowest, SchemeRole::surfaceContainerLow,
        SchemeRole::surfaceContainer, SchemeRole::surfaceContainerHigh,
        SchemeRole::surfaceContainerHighest, SchemeRole::surfaceVariant, SchemeRole::background}) {
    backgrounds.emplace_back(material::schemeRoleName(role), light.color(role));
  }
  backgrounds.emplace_back("scaffold", light.scaffoldBackground);
  // Panels tinted with the primary (banners, highlighted rows), at their strongest tint.
  for (const SchemeRole role : {SchemeRole::surface, SchemeRole::surfaceContainerHighest}) {
    // contrastRatio ignores alpha, so the tint is worked out as the opaque colour seen on screen.
    backgrounds.emplace_back(
        std::string("primary 16 % over ") + std::string(material::schemeRoleName(role)),
        over(primary, 0.16, light.color(role)));
  }
  for (const auto& [name, background] : backgrounds) {
    // 4.5 is the WCAG AA minimum for text of normal size.
    EXPECT_GE(contrastRatio(ink, background), 4.5) << name;
  }

  // A darker tone of the same orange, not a grey: hue within a few degrees of the seed's.
  EXPECT_LT(ink.lightness(), primary.lightness());
  // hsvHueF runs from 0 to 1, hence the 360. The primary's hue is 60 * (149 - 68) / (255 - 68),
  // about 26 degrees, far enough from the wrap at 0 that a plain difference works. A pure grey has
  // hue -1 and would fail here.
  EXPECT_NEAR(ink.hsvHueF() * 360, primary.hsvHueF() * 360, 6);
  EXPECT_GT(ink.hsvSaturationF(), 0.9);
}

TEST(ThemesTest, DarkPrimaryInkIsThePrimary) {
  const ThemeData dark = buildDarkTheme(0);
  EXPECT_EQ(dark.primaryInk, dark.color(SchemeRole::primary));
  // The dark primary has to pass the text limit by itself, since no separate ink stands in for it.
  EXPECT_GE(contrastRatio(dark.primaryInk, dark.color(SchemeRole::surface)), 4.5);
}

TEST(DisplayP3Test, ConvertsThroughLinearLightAndClampsOutOfGamutColours) {
  // The orange lies outside sRGB (its blue goes negative) and is clamped.
  EXPECT_EQ(displayP3ToSrgbArgb({0.924202, 0.594588, 0.200702, 1}), 0xFFFA9300u);
  // White, black and greys are the same in both spaces.
  EXPECT_EQ(displayP3ToSrgbArgb({1, 1, 1, 1}), 0xFFFFFFFFu);
  EXPECT_EQ(displayP3ToSrgbArgb({0, 0, 0, 1}), 0xFF000000u);
  // 0.6 * 255 is 153, or 0x99, and the alpha 0.5 * 255 = 127.5 rounds up to 0x80. The colour
  // channels are not multiplied by the alpha.
  EXPECT_EQ(displayP3ToSrgbArgb({0.6, 0.6, 0.6, 0.5}), 0x80999999u);
  // An in-gamut colour: linear P3 (0.2, 0.4, 0.6) is linear sRGB (0.155, 0.408, 0.623).
  const QColor inGamut = displayP3ToSrgb({0.484529, 0.665185, 0.797738, 1});
  // The tolerance is finer than an 8-bit step of about 0.0039: red rounded to 110 / 255 would be
  // 0.4314 and miss by 0.0012. The result must therefore keep more precision than the ARGB form.
  EXPECT_NEAR(inGamut.redF(), 0.4302, 0.001);
  EXPECT_NEAR(inGamut.greenF(), 0.6715, 0.001);
  EXPECT_NEAR(inGamut.blueF(), 0.8115, 0.001);
}

TEST(ThemesTest, BothThemesCarryTheStoredVisualDensity) {
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  // Null stands for an absent key, which gives density 0, as does a text value. Numbers pass
  // through with their fraction, except that -9 is held at the lower limit of -4.
  const struct {
    Json stored;
    double density;
  } cases[] = {
      {nullptr, 0}, {-2, -2}, {-2.5, -2.5}, {1, 1}, {"dense", 0}, {-9, -4},
  };
  for (const auto& c : cases) {
    // One box serves all the cases, so the key is removed or overwritten each time.
    if (c.stored.is_null()) {
      settings.remove("visual_density");
    } else {
      settings.put("visual_density", c.stored);
    }
    for (const ThemeData& theme : {getLightTheme(&settings), getDarkTheme(&settings)}) {
      EXPECT_EQ(theme.visualDensityHorizontal, c.density) << c.stored.dump();
      EXPECT_EQ(theme.visualDensityVertical, c.density) << c.stored.dump();
    }
  }
  // Without a box the density falls back to 0 as well.
  EXPECT_EQ(getLightTheme(nullptr).visualDensityVertical, 0);
}

TEST(ThemesTest, StylesTheControlsOfTheDarkThemeAndTheTextFieldsOfTheLightOne) {
  const ThemeData dark = buildDarkTheme(0);
  const QColor onSurface = dark.color(SchemeRole::onSurface);
  // Builds the expected tint with setAlphaF because QColor compares 16-bit alpha: 10 percent is
  // 25.5 of 255, which the whole steps of setAlpha cannot hit.
  const auto at = [&](double percent) {
    QColor c = onSurface;
    c.setAlphaF(static_cast<float>(percent / 100));
    return c;
  };
  EXPECT_EQ(dark.scrollbar.thickness, 4);
  EXPECT_EQ(dark.divider.color, at(10));
  EXPECT_EQ(dark.tooltip.background, dark.color(SchemeRole::surfaceContainer));
  EXPECT_EQ(dark.tooltip.outline, (BorderSide{at(5), 1}));
  EXPECT_EQ(dark.tooltip.textWeight, 600);
  EXPECT_EQ(dark.textField.floatingLabel, TextFieldStyle::LabelBehavior::never);
  EXPECT_EQ(dark.textField.fillColor, at(3));
  EXPECT_EQ(dark.textField.shape, CornerShape::superellipse);
  EXPECT_EQ(dark.textField.radius, 12);
  EXPECT_EQ(dark.textField.errorBorder.color, dark.color(SchemeRole::error));
  EXPECT_EQ(dark.textField.focusedBorder.color, dark.color(SchemeRole::primary));
  EXPECT_FALSE(dark.touchFeedback.splashes);
  EXPECT_EQ(dark.dropdownMenu.radius, 16);
  EXPECT_EQ(dark.iconButton.iconSize, 20);
  EXPECT_EQ(dark.iconButton.pressedOverlay, at(10));
  // Only the alpha is checked: a fully transparent overlay shows nothing, whatever its colour.
  EXPECT_EQ(dark.checkbox.overlayColor.alpha(), 0);
  // The checkbox has a density of its own; the theme itself was built with 0.
  EXPECT_EQ(dark.checkbox.visualDensity, -4);
  EXPECT_EQ(dark.checkbox.outline, (BorderSide{at(50), 1.5}));

  const ThemeData light = buildLightTheme(0);
  const QColor lightOnSurface = light.color(SchemeRole::onSurface);
  QColor fill = lightOnSurface;
  // 5 percent here, against 3 percent for the dark theme's fields.
  fill.setAlphaF(0.05f);
  EXPECT_TRUE(light.textField.filled);
  EXPECT_EQ(light.textField.fillColor, fill);
  EXPECT_EQ(light.textField.hintSize, 15);
  EXPECT_EQ(light.textField.paddingHorizontal, 16);
  EXPECT_EQ(light.textField.paddingVertical, 8);
  // The focus border takes the pale primary itself, not the darker primaryInk used for text.
  EXPECT_EQ(light.textField.focusedBorder, (BorderSide{argb(0xFFFF9544), 1.5}));
  // Only equality is checked, so the family may change as long as both themes get the same one.
  EXPECT_EQ(light.fontFamily, dark.fontFamily);
}

}  // namespace
}  // namespace meridale
