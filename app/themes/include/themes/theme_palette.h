#pragma once

#include <QPalette>

#include "themes/theme_data.h"

namespace meridale {

// The theme as a palette, for the Qt Quick Controls and the tray's widget menu.
QPalette themePalette(const ThemeData& theme);

// Makes `theme` the application's palette and font (Qt Quick Controls follow the application
// palette; the tray menu is a widget). Needs a QGuiApplication; the bundled fonts are registered
// first.
void applyThemeToApplication(const ThemeData& theme);

}  // namespace meridale
