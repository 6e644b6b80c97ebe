#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "window/platform_tray_helper.h"

namespace meridale {

class Box;

// Window sizes, logical pixels.
inline const QSizeF defaultWindowSize{360, 700};
inline const QSizeF systemTrayDefaultWindowSize{360, 700};
inline const QSizeF defaultMinWindowSize{360, 640};

// Keys of the box "settings" that concern the window.
namespace window_keys {
inline constexpr char windowWidth[] = "window_width";
inline constexpr char windowHeight[] = "window_height";
inline constexpr char windowX[] = "window_x";
inline constexpr char windowY[] = "window_y";
inline constexpr char trayPositionX[] = "tray_position_x";
inline constexpr char trayPositionY[] = "tray_position_y";
inline constexpr char systemTrayEdge[] = "system_tray_edge";
inline constexpr char showInSystemTray[] = "show_in_system_tray";
inline constexpr char shouldPreserveWindowPosition[] = "should_preserve_window_position";
inline constexpr char alwaysOnTop[] = "always_on_top";
inline constexpr char resizableWindow[] = "resizable_window";
}  // namespace window_keys

// The saved window size; "window_width" and "window_height" default to `defaultWindowSize`.
// A stored value that is not a number is ignored with a warning.
QSizeF getSavedWindowSize(const Box& settings);
// The saved window position, or nothing unless both "window_x" and "window_y" hold numbers.
std::optional<QPointF> getSavedWindowPosition(const Box& settings);
// The saved tray window position, or nothing unless both keys hold numbers.
std::optional<QPointF> getSavedTrayPosition(const Box& settings);
// These writes do not fail the caller: a failed write is logged.
void saveTrayPosition(Box& settings, QPointF position);
void saveTrayEdge(Box& settings, TrayEdge edge);

// The saved size made to fit the work area of the screen the window opens on (the one holding
// `position`, else the nearest; the first without one); a length of zero or less is the
// default's. Never larger than that area, even below `defaultMinWindowSize`.
QSizeF fitToScreens(QSizeF size, std::optional<QPointF> position,
                    const std::vector<Display>& displays);
// The window's minimum for a window of `fittedSize`: `defaultMinWindowSize`, or less where the
// screen holds less.
QSizeF minimumSizeOn(QSizeF fittedSize);

// The window kept where the user can reach it: inside the work area of the screen holding its
// corner (else the nearest screen), whole where it fits.
QPointF clampToScreens(QPointF position, QSizeF size, const std::vector<Display>& displays);

}  // namespace meridale
