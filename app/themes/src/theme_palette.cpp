/*
 * Turns a ThemeData into a QPalette and installs that palette, with the text font, on the running
 * application. The mapping goes in two passes: every palette role first gets one colour for all
 * its states, then the disabled state is overwritten for the roles that must look faded. Hint and
 * disabled colours are flattened over the surface on the way, because the palette is meant to hold
 * opaque results.
 */
#include "themes/theme_palette.h"

#include <QApplication>
#include <QGuiApplication>

#include "themes/theme_fonts.h"

namespace meridale {

using material::SchemeRole;

namespace {

// `color` at `opacity` laid over the opaque `base`.
QColor over(const QColor& color, double opacity, const QColor& base) {
  // The alpha of both colours is ignored, so a translucent colour has to pass its own alpha as
  // `opacity`. White at 0.38 over #111111 gives 0.38 + 0.067 * 0.62 = 0.42 per channel, about 107
  // of 255.
  const auto mix = [&](double top, double bottom) {
    return top * opacity + bottom * (1 - opacity);
  };
  return QColor::fromRgbF(static_cast<float>(mix(color.redF(), base.redF())),
                          static_cast<float>(mix(color.greenF(), base.greenF())),
                          static_cast<float>(mix(color.blueF(), base.blueF())));
}

}  // namespace

QPalette themePalette(const ThemeData& theme) {
  const auto c = [&](SchemeRole role) { return theme.color(role); };
  QPalette palette;
  const auto set = [&](QPalette::ColorRole role, const QColor& color) {
    // All writes the active, inactive and disabled groups at once, so overrides for a single group
    // have to come after these calls.
    palette.setColor(QPalette::All, role, color);
  };
  set(QPalette::Window, theme.scaffoldBackground);
  set(QPalette::WindowText, c(SchemeRole::onSurface));
  set(QPalette::Base, c(SchemeRole::surface));
  set(QPalette::AlternateBase, c(SchemeRole::surfaceContainer));
  set(QPalette::Text, c(SchemeRole::onSurface));
  set(QPalette::PlaceholderText,
      over(theme.textField.hintColor, theme.textField.hintColor.alphaF(), c(SchemeRole::surface)));
  set(QPalette::Button, c(SchemeRole::surfaceContainerHigh));
  set(QPalette::ButtonText, c(SchemeRole::onSurface));
  set(QPalette::BrightText, c(SchemeRole::error));
  set(QPalette::Highlight, c(SchemeRole::primary));
  set(QPalette::HighlightedText, c(SchemeRole::onPrimary));
  set(QPalette::Link, theme.primaryInk);
  set(QPalette::LinkVisited, c(SchemeRole::tertiary));
  set(QPalette::ToolTipBase, theme.tooltip.background);
  set(QPalette::ToolTipText, theme.tooltip.textColor);
  set(QPalette::Light, c(SchemeRole::surfaceBright));
  set(QPalette::Midlight, c(SchemeRole::surfaceContainerHighest));
  set(QPalette::Mid, c(SchemeRole::outline));
  set(QPalette::Dark, c(SchemeRole::surfaceDim));
  set(QPalette::Shadow, c(SchemeRole::shadow));

  // Disabled content is on-surface at 38 % and disabled fills at 12 %, laid over the surface:
  // the controls blend palette colours as opaque ones, so the palette holds the result.
  const QColor disabled = over(c(SchemeRole::onSurface), 0.38, c(SchemeRole::surface));
  // Moving this loop above the set() calls would lose it, as they write the disabled group too.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                          QPalette::HighlightedText, QPalette::PlaceholderText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  const QColor disabledFill = over(c(SchemeRole::onSurface), 0.12, c(SchemeRole::surface));
  palette.setColor(QPalette::Disabled, QPalette::Button, disabledFill);
  palette.setColor(QPalette::Disabled, QPalette::Highlight, disabledFill);
  return palette;
}

void applyThemeToApplication(const ThemeData& theme) {
  // The bundled files have to be in the font database before a font naming their families is
  // resolved.
  ThemeFonts::registerBundled();
  const QPalette palette = themePalette(theme);
  QFont font = ThemeFonts::textFont();
  font.setFamilies(ThemeFonts::textFamilies());
  // QApplication exists only in programs with widgets; its own setters also reach those widgets.
  // In a plain QGuiApplication the cast gives null.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    QApplication::setPalette(palette);
    QApplication::setFont(font);
  } else {
    QGuiApplication::setPalette(palette);
    QGuiApplication::setFont(font);
  }
}

}  // namespace meridale
