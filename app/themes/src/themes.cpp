/*
 * Builds the light and dark ThemeData. Both builders start from baseTheme, fill the role colours
 * from a generated scheme, overwrite chosen roles by hand, and only then let putDefaultStyles
 * derive the control styles, since those copy the role colours. Afterwards each builder replaces
 * the styles in which it differs. From the settings box comes the visual density alone. ThemeColor
 * keeps a colour as packed sRGB or as Display P3 and converts it when it is read.
 */
#include <algorithm>
#include <cmath>

#include "box_store/box.h"
#include "themes/theme_data.h"

namespace meridale {
namespace {

using material::Argb;
using material::SchemeRole;

// fromRgba keeps the alpha byte of the packed value, where the QColor constructor taking a QRgb
// would make the colour opaque.
QColor argb(Argb value) {
  return QColor::fromRgba(value);
}

// `color` with its opacity set to `percent`.
QColor withOpacity(QColor color, double percent) {
  // Replaces the alpha the colour had instead of scaling it. Percent runs from 0 to 100, so 12 is
  // stored as 0.12.
  color.setAlphaF(static_cast<float>(percent / 100.0));
  return color;
}

// Reads the brightness and contrast level from the theme, so both must be set before the call. It
// writes every generated role, so a role set by hand before it would be lost.
void putGenerated(ThemeData& theme, Argb seed) {
  const material::NeutralScheme scheme(seed, theme.isDark(), theme.contrastLevel);
  const auto generated = scheme.colors();
  // The generated list and theme.colors share one index, the numeric value of SchemeRole, which
  // put() uses as well. Changing the order on one side alone would give roles each other's
  // colours.
  for (std::size_t i = 0; i < generated.size(); ++i) theme.colors[i] = argb(generated[i]);
}

void put(ThemeData& theme, SchemeRole role, Argb value) {
  theme.colors[static_cast<std::size_t>(role)] = argb(value);
}

ThemeData baseTheme(ThemeBrightness brightness, double visualDensity) {
  ThemeData theme;
  theme.brightness = brightness;
  theme.fontFamily = QString::fromLatin1(kThemeFontFamily);
  theme.visualDensityHorizontal = visualDensity;
  theme.visualDensityVertical = visualDensity;
  // Set for both brightnesses, as neither builder changes it later.
  theme.applyElevationOverlayColor = true;
  return theme;
}

// What controls look like when a theme leaves them to the colour scheme.
void putDefaultStyles(ThemeData& theme) {
  // Colours are copied out of theme.colors here, so all role overrides must be in place already. A
  // role changed after this call keeps its old colour in the styles.
  const QColor onSurface = theme.color(SchemeRole::onSurface);
  theme.scaffoldBackground = theme.color(SchemeRole::surface);
  theme.scrollbar = {8};
  theme.divider = {theme.color(SchemeRole::outlineVariant)};
  // These braces fill the style by member position. When the struct gains or reorders members,
  // each such list here and in buildDarkTheme has to be adjusted with it.
  theme.tooltip = {theme.color(SchemeRole::inverseSurface),
                   CornerShape::rounded,
                   4,
                   std::nullopt,
                   theme.color(SchemeRole::inverseOnSurface),
                   12,
                   400};
  TextFieldStyle field;
  field.fillColor = theme.color(SchemeRole::surfaceContainerHighest);
  field.hintColor = theme.color(SchemeRole::onSurfaceVariant);
  field.border = {theme.color(SchemeRole::outline), 1};
  field.enabledBorder = {theme.color(SchemeRole::outline), 1};
  field.focusedBorder = {theme.color(SchemeRole::primary), 2};
  field.disabledBorder = {withOpacity(onSurface, 12), 1};
  field.errorBorder = {theme.color(SchemeRole::error), 1};
  theme.textField = field;
  theme.icon = {onSurface};
  // Alpha is derived from the theme's own onSurface, so the same percentages darken a light theme
  // and lighten a dark one.
  theme.touchFeedback = {true, withOpacity(onSurface, 12), withOpacity(onSurface, 8)};
  theme.dropdownMenu = {theme.color(SchemeRole::surfaceContainer), std::nullopt,
                        CornerShape::rounded, 4};
  const QColor variant = theme.color(SchemeRole::onSurfaceVariant);
  theme.iconButton = {
      variant, withOpacity(variant, 8), withOpacity(variant, 10), withOpacity(variant, 10), 24, 8};
  theme.checkbox = {withOpacity(theme.color(SchemeRole::primary), 10),
                    20,
                    false,
                    0,
                    CornerShape::rounded,
                    2,
                    {variant, 2}};
}

}  // namespace

// Gives a value only when the colour was stored as Display P3; an sRGB colour yields nullopt and
// is not converted.
std::optional<DisplayP3Color> ThemeColor::asDisplayP3() const {
  if (const auto* p3 = std::get_if<DisplayP3Color>(&value_)) return *p3;
  return std::nullopt;
}

// A stored sRGB value comes back unchanged; a Display P3 one is converted, which is what the sRGB
// scheme generator needs as its seed.
Argb ThemeColor::toArgb() const {
  if (const auto* p3 = std::get_if<DisplayP3Color>(&value_)) return displayP3ToSrgbArgb(*p3);
  return std::get<Argb>(value_);
}

// Converts Display P3 straight to a QColor, without going through the packed form of toArgb().
QColor ThemeColor::toQColor() const {
  if (const auto* p3 = std::get_if<DisplayP3Color>(&value_)) return displayP3ToSrgb(*p3);
  return QColor::fromRgba(std::get<Argb>(value_));
}

// Without a box the density is 0, and the same 0 is passed as the default for the stored entry.
double readVisualDensity(const Box* settings) {
  if (settings == nullptr) return 0;
  const double value = settings->getDouble("visual_density", 0);
  // Densities outside -4..4 have no meaning for the controls; keep a bad stored number from
  // reaching them.
  if (!std::isfinite(value)) return 0;
  // NaN has to be gone by here: clamp only compares, and comparisons with NaN are false, so it
  // would pass through. Infinities have become 0 too, not the nearest limit, while a finite 9
  // becomes 4.
  return std::clamp(value, -4.0, 4.0);
}

// A null box is accepted and leads to density 0, so a theme can be built before settings are open.
ThemeData getLightTheme(const Box* settings) {
  return buildLightTheme(readVisualDensity(settings));
}

ThemeData getDarkTheme(const Box* settings) {
  return buildDarkTheme(readVisualDensity(settings));
}

ThemeData buildLightTheme(double visualDensity) {
  ThemeData theme = baseTheme(ThemeBrightness::light, visualDensity);
  theme.seedColor = ThemeColor::srgb(kLightSeedColor);
  theme.primary = ThemeColor::srgb(kLightSeedColor);
  // Has to precede putGenerated, which hands it to the generator.
  theme.contrastLevel = 0;
  putGenerated(theme, kLightSeedColor);
  // The generated primary gives way to the seed itself, so controls painted in primary show
  // exactly that colour, with a fixed near-black on top of it.
  put(theme, SchemeRole::primary, kLightSeedColor);
  put(theme, SchemeRole::onPrimary, 0xFF121212);
  // The seed's own chroma keeps the ink orange; the scheme's primary palette is muted.
  const material::Hct seed = material::Hct::fromInt(kLightSeedColor);
  // Same hue and chroma as the seed, taken at another tone: text in this colour stays recognisably
  // the seed's while differing from it in lightness.
  theme.primaryInk =
      argb(material::TonalPalette(seed.hue(), seed.chroma()).tone(kLightPrimaryInkTone));
  // Comes after the two put() calls so that the focused border picks up the seed colour and not
  // the generated primary.
  putDefaultStyles(theme);

  const QColor onSurface = theme.color(SchemeRole::onSurface);
  // A reference into the theme, so members not assigned below, such as the error and disabled
  // borders, keep what putDefaultStyles gave them.
  TextFieldStyle& field = theme.textField;
  field.filled = true;
  field.fillColor = withOpacity(onSurface, 5);
  field.hintColor = withOpacity(onSurface, 50);
  field.hintSize = 15;
  field.floatingLabel = TextFieldStyle::LabelBehavior::automatic;
  field.labelAlignedToStart = true;
  field.paddingHorizontal = 16;
  field.paddingVertical = 8;
  field.dense = false;
  field.collapsed = false;
  field.alignLabelWithHint = false;
  field.shape = CornerShape::rounded;
  field.radius = 4;
  field.gapPadding = 4;
  field.border = {withOpacity(onSurface, 10), 1};
  field.enabledBorder = {withOpacity(onSurface, 15), 1};
  // Given again because the default is 2 wide; the colour is the same primary.
  field.focusedBorder = {theme.color(SchemeRole::primary), 1.5};
  return theme;
}

ThemeData buildDarkTheme(double visualDensity) {
  ThemeData theme = baseTheme(ThemeBrightness::dark, visualDensity);
  theme.seedColor = ThemeColor::displayP3(kDarkSeedColor);
  theme.primary = ThemeColor::displayP3(kDarkSeedColor);
  theme.contrastLevel = 1.0;
  // The generator works in sRGB: it is seeded with the orange as painted.
  putGenerated(theme, theme.seedColor.toArgb());
  // put() takes a packed value only, so the converted QColor is stored directly. It must follow
  // putGenerated, which fills this role as well.
  theme.colors[static_cast<std::size_t>(SchemeRole::primary)] = theme.primary.toQColor();
  theme.primaryInk = theme.primary.toQColor();
  // The fixed values from here on replace generated ones. Roles not named, such as
  // surfaceContainerHigh, surfaceBright and surfaceDim, stay as the generator made them for
  // contrast 1.0.
  put(theme, SchemeRole::onPrimary, 0xFF121212);
  put(theme, SchemeRole::primaryContainer, 0xFF2B4678);
  put(theme, SchemeRole::primaryFixed, 0xFFD8E2FF);
  put(theme, SchemeRole::primaryFixedDim, 0xFFADC6FF);
  put(theme, SchemeRole::onPrimaryContainer, 0xFFD8E2FF);
  put(theme, SchemeRole::onPrimaryFixed, 0xFF001A42);
  put(theme, SchemeRole::onPrimaryFixedVariant, 0xFF2B4678);
  put(theme, SchemeRole::secondary, 0xFFBFC6DC);
  put(theme, SchemeRole::secondaryContainer, 0xFF3F4759);
  put(theme, SchemeRole::secondaryFixed, 0xFFDBE2F9);
  put(theme, SchemeRole::secondaryFixedDim, 0xFFBFC6DC);
  put(theme, SchemeRole::onSecondary, 0xFF293041);
  put(theme, SchemeRole::onSecondaryContainer, 0xFFDBE2F9);
  put(theme, SchemeRole::onSecondaryFixed, 0xFF141B2C);
  put(theme, SchemeRole::onSecondaryFixedVariant, 0xFF3F4759);
  put(theme, SchemeRole::tertiary, 0xFFDEBCDF);
  put(theme, SchemeRole::tertiaryContainer, 0xFF583E5B);
  put(theme, SchemeRole::tertiaryFixed, 0xFFFBD7FC);
  put(theme, SchemeRole::tertiaryFixedDim, 0xFFDEBCDF);
  put(theme, SchemeRole::onTertiary, 0xFF402843);
  put(theme, SchemeRole::onTertiaryContainer, 0xFFFBD7FC);
  put(theme, SchemeRole::onTertiaryFixed, 0xFF29132D);
  put(theme, SchemeRole::onTertiaryFixedVariant, 0xFF583E5B);
  put(theme, SchemeRole::error, 0xFFFFB4AB);
  put(theme, SchemeRole::errorContainer, 0xFF93000A);
  put(theme, SchemeRole::onError, 0xFF690005);
  put(theme, SchemeRole::onErrorContainer, 0xFFFFDAD6);
  put(theme, SchemeRole::surface, 0xFF111111);
  put(theme, SchemeRole::surfaceContainer, 0xFF202020);
  put(theme, SchemeRole::onSurface, 0xFFFFFFFF);
  put(theme, SchemeRole::onSurfaceVariant, 0xFFC4C6D0);
  put(theme, SchemeRole::outline, 0xFF899294);
  put(theme, SchemeRole::outlineVariant, 0xFF3F484A);
  put(theme, SchemeRole::inverseOnSurface, 0xFF2F3036);
  put(theme, SchemeRole::inverseSurface, 0xFFDEE3E5);
  put(theme, SchemeRole::inversePrimary, 0xFF006874);
  put(theme, SchemeRole::scrim, 0xFF000000);
  put(theme, SchemeRole::shadow, 0xFF000000);
  putDefaultStyles(theme);
  // Has to follow putDefaultStyles, which sets the scaffold to the surface colour. The page is
  // thus #0A0A0A, a step darker than the #111111 surfaces lying on it.
  theme.scaffoldBackground = argb(0xFF0A0A0A);

  const QColor onSurface = theme.color(SchemeRole::onSurface);
  const QColor container = theme.color(SchemeRole::surfaceContainer).isValid()
                               ? theme.color(SchemeRole::surfaceContainer)
                               : theme.color(SchemeRole::surface);
  theme.scrollbar = {4};
  // onSurface is white in this theme, so the low percentages used from here on are faint white
  // veils that lighten whatever lies below.
  theme.divider = {withOpacity(onSurface, 10)};
  theme.tooltip = {container, CornerShape::superellipse,
                   8,         BorderSide{withOpacity(onSurface, 5), 1},
                   onSurface, 13,
                   600};

  // Starts from an empty style, unlike the light theme, and replaces the whole default one. All
  // five borders are therefore assigned again, and members left out hold the struct's own
  // defaults.
  TextFieldStyle field;
  field.filled = true;
  field.fillColor = withOpacity(onSurface, 3);
  field.hoverColor = withOpacity(onSurface, 5);
  field.labelSize = 14;
  field.hintColor = withOpacity(onSurface, 50);
  field.hintSize = 14;
  // The label does not move above the field here, whereas the light theme leaves that to the
  // automatic behaviour.
  field.floatingLabel = TextFieldStyle::LabelBehavior::never;
  field.paddingHorizontal = 12;
  field.paddingVertical = 10;
  field.dense = false;
  field.collapsed = false;
  field.shape = CornerShape::superellipse;
  field.radius = 12;
  field.gapPadding = 4;
  field.errorBorder = {theme.color(SchemeRole::error), 1};
  field.focusedBorder = {theme.color(SchemeRole::primary), 1};
  field.disabledBorder = {withOpacity(onSurface, 10), 1};
  field.enabledBorder = {withOpacity(onSurface, 15), 1};
  field.border = {withOpacity(onSurface, 10), 1};
  theme.textField = field;

  theme.icon = {onSurface};
  theme.touchFeedback = {false, withOpacity(onSurface, 5), withOpacity(onSurface, 5)};
  // The menu's fill is the container colour itself, without reduced opacity; only its border is a
  // veil, at 7 %.
  theme.dropdownMenu = {container, BorderSide{withOpacity(onSurface, 7), 1},
                        CornerShape::superellipse, 16};
  theme.iconButton = {onSurface,
                      withOpacity(onSurface, 8),
                      withOpacity(onSurface, 10),
                      withOpacity(onSurface, 10),
                      20,
                      8};
  theme.checkbox = {QColor(Qt::transparent),
                    0,
                    true,
                    -4,
                    CornerShape::superellipse,
                    6,
                    BorderSide{withOpacity(onSurface, 50), 1.5}};
  return theme;
}

}  // namespace meridale
