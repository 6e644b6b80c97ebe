#pragma once

#include <array>
#include <optional>
#include <variant>

#include <QColor>
#include <QString>

#include "themes/display_p3.h"
#include "themes/dynamic_scheme.h"

namespace meridale {

class Box;

// A colour as the theme states it: sRGB or Display P3. Painting takes `toQColor` (Display P3
// converted to sRGB); equality compares the stated values, so a Display P3 colour never equals
// its sRGB stand-in.
class ThemeColor {
 public:
  ThemeColor() = default;
  static ThemeColor srgb(material::Argb argb) { return ThemeColor(argb); }
  static ThemeColor displayP3(DisplayP3Color color) { return ThemeColor(color); }

  bool isDisplayP3() const { return std::holds_alternative<DisplayP3Color>(value_); }
  std::optional<DisplayP3Color> asDisplayP3() const;
  // The sRGB value: as stated, or the Display P3 colour converted.
  material::Argb toArgb() const;
  QColor toQColor() const;

  bool operator==(const ThemeColor&) const = default;

 private:
  explicit ThemeColor(std::variant<material::Argb, DisplayP3Color> value) : value_(value) {}
  std::variant<material::Argb, DisplayP3Color> value_ = material::Argb{0xFF000000};
};

enum class ThemeBrightness { light, dark };

// A stroke around a control: its colour and width.
struct BorderSide {
  QColor color;
  double width = 1;
  bool operator==(const BorderSide&) const = default;
};

// Corner shapes: plain rounded rectangles or rounded superellipses (smoother corners).
enum class CornerShape { rounded, superellipse };

struct ScrollbarStyle {
  double thickness = 8;
  bool operator==(const ScrollbarStyle&) const = default;
};

struct DividerStyle {
  QColor color;
  bool operator==(const DividerStyle&) const = default;
};

struct TooltipStyle {
  QColor background;
  CornerShape shape = CornerShape::rounded;
  double radius = 4;
  std::optional<BorderSide> outline;
  QColor textColor;
  double textSize = 12;
  int textWeight = 400;
  bool operator==(const TooltipStyle&) const = default;
};

// Text fields and their outlines.
struct TextFieldStyle {
  enum class LabelBehavior { automatic, never };

  bool filled = false;
  QColor fillColor;
  std::optional<QColor> hoverColor;
  std::optional<double> labelSize;
  QColor hintColor;
  double hintSize = 16;
  LabelBehavior floatingLabel = LabelBehavior::automatic;
  bool labelAlignedToStart = true;
  double paddingHorizontal = 12;
  double paddingVertical = 16;
  bool dense = false;
  bool collapsed = false;
  bool alignLabelWithHint = false;
  CornerShape shape = CornerShape::rounded;
  double radius = 4;
  double gapPadding = 4;
  BorderSide border;
  BorderSide enabledBorder;
  BorderSide focusedBorder;
  BorderSide disabledBorder;
  BorderSide errorBorder;
  bool operator==(const TextFieldStyle&) const = default;
};

struct IconStyle {
  QColor color;
  bool operator==(const IconStyle&) const = default;
};

// Ink feedback of pressed and hovered controls.
struct TouchFeedbackStyle {
  bool splashes = true;
  QColor splashColor;
  QColor hoverColor;
  bool operator==(const TouchFeedbackStyle&) const = default;
};

struct DropdownMenuStyle {
  QColor background;
  std::optional<BorderSide> outline;
  CornerShape shape = CornerShape::rounded;
  double radius = 4;
  bool operator==(const DropdownMenuStyle&) const = default;
};

struct IconButtonStyle {
  QColor foreground;
  QColor hoverOverlay;
  QColor pressedOverlay;
  QColor focusOverlay;
  double iconSize = 24;
  double padding = 8;
  bool operator==(const IconButtonStyle&) const = default;
};

struct CheckboxStyle {
  QColor overlayColor;  // transparent: no overlay in any state
  double splashRadius = 20;
  bool shrinkTapTarget = false;
  double visualDensity = 0;
  CornerShape shape = CornerShape::rounded;
  double radius = 2;
  BorderSide outline;
  bool operator==(const CheckboxStyle&) const = default;
};

// One complete theme: the colour scheme (every generated role, with the roles the theme fixes put
// in), the font, the visual density and the styles of the controls.
struct ThemeData {
  ThemeBrightness brightness = ThemeBrightness::light;
  ThemeColor seedColor;
  // The primary colour as stated; `colors` holds it as painted.
  ThemeColor primary;
  double contrastLevel = 0;
  std::array<QColor, material::kSchemeRoleCount> colors;
  // The primary as ink: texts and icons drawn in the primary over the theme's surfaces. The light
  // theme's orange is too pale to read on its cream surfaces, so it inks with a darker tone of
  // the same hue; the dark theme inks with the primary itself.
  QColor primaryInk;
  QColor scaffoldBackground;
  bool applyElevationOverlayColor = true;
  QString fontFamily;
  // Horizontal and vertical, each between -4 and 4.
  double visualDensityHorizontal = 0;
  double visualDensityVertical = 0;

  ScrollbarStyle scrollbar;
  DividerStyle divider;
  TooltipStyle tooltip;
  TextFieldStyle textField;
  IconStyle icon;
  TouchFeedbackStyle touchFeedback;
  DropdownMenuStyle dropdownMenu;
  IconButtonStyle iconButton;
  CheckboxStyle checkbox;

  const QColor& color(material::SchemeRole role) const {
    return colors[static_cast<std::size_t>(role)];
  }
  bool isDark() const { return brightness == ThemeBrightness::dark; }

  bool operator==(const ThemeData&) const = default;
};

// The family every text of the program is set in.
inline constexpr char kThemeFontFamily[] = "Inter";

// The seed and primary orange of both themes.
inline constexpr material::Argb kLightSeedColor = 0xFFFF9544;
inline constexpr DisplayP3Color kDarkSeedColor = {0.924202, 0.594588, 0.200702, 1};
// The tone of the light theme's primary ink: the seed's hue and chroma at the tone the scheme
// gives its accents, which reads at 4.5 : 1 on the darkest light surface.
inline constexpr double kLightPrimaryInkTone = 40;

// The number under "visual_density" in `settings` (the box "settings"), 0 when absent, not a
// number or the box is not open.
double readVisualDensity(const Box* settings);

// The two themes, built afresh from the current "visual_density" on every call.
ThemeData getLightTheme(const Box* settings);
ThemeData getDarkTheme(const Box* settings);
// The same from a density already read.
ThemeData buildLightTheme(double visualDensity);
ThemeData buildDarkTheme(double visualDensity);

}  // namespace meridale
