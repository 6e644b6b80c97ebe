#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

#include "window/screen_retriever.h"

namespace meridale {

class WindowManager;

// The screen edge that carries the taskbar (the panel with the tray), in index order: the index
// is what "system_tray_edge" stores.
enum class TrayEdge { up = 0, right = 1, down = 2, left = 3 };

QString trayEdgeName(TrayEdge edge);

// The taskbar band of a screen.
struct SystemTrayInfo {
  SystemTrayInfo(QSizeF size, QPointF position, TrayEdge edge, Display display)
      : size(size),
        position(position),
        edge(edge),
        display(std::move(display)),
        rect(position, size) {}

  QSizeF size;
  QPointF position;
  TrayEdge edge;
  Display display;
  QRectF rect;

  bool operator==(const SystemTrayInfo& other) const {
    return size == other.size && position == other.position && edge == other.edge &&
           display == other.display;
  }
};

// The taskbar as the desktop shell reports it: its edge and rectangle in screen pixels.
struct TaskbarInfo {
  TrayEdge edge;
  QRectF rect;
};

// Where a small window docked to the taskbar goes: the screen the user works on, the taskbar's
// edge, the size that fits and the corner next to the tray icon. Pure geometry over the
// screen-information facility; nothing here moves the window except `centreWindowOn`.
// Rectangles contain their left and top edges, not their right and bottom ones.
class PlatformTrayHelper {
 public:
  // Direct shell queries where the desktop has them; empty functions (or ones answering
  // nothing) fall back to the facility and the inset rule.
  struct ShellQueries {
    std::function<std::optional<TaskbarInfo>()> taskbar;
    std::function<std::optional<QPointF>()> cursorPosition;
  };

  explicit PlatformTrayHelper(const ScreenRetriever& screens, ShellQueries shell = {});

  static constexpr double kMargin = 8;

  const ScreenRetriever& screens() const { return screens_; }

  // Bounds of a display.
  static QRectF boundsOf(const Display& display);
  static QRectF displayBoundsOf(const Display& display);
  static QRectF visibleBoundsOf(const Display& display);

  // Choice of display.
  static Display displayForPoint(QPointF point, const std::vector<Display>& displays,
                                 const Display& primary);
  Display displayContainingCursor() const;
  Display screenWithMouseOrFallback() const;
  Display getCurrentDisplay() const;
  Display displayForInteraction() const { return getCurrentDisplay(); }
  QPointF getCursorPosition() const;

  // Taskbar and tray.
  static TrayEdge resolveTrayEdgeByInsets(const Display& display);
  TrayEdge resolveTrayEdge(const Display& display) const;
  SystemTrayInfo getSystemTray(const Display& display) const;
  static QPointF estimateTrayIconPosition(const Display& display, TrayEdge edge);

  // Window size and position.
  static QSizeF fitToDisplay(const Display& display, QSizeF wanted);
  QPointF calculateWindowPosition(const Display& display, std::optional<QPointF> icon,
                                  QSizeF size) const;
  static QPointF resolveWindowPosition(TrayEdge edge, QPointF icon, const QRectF& area,
                                       QSizeF size);
  static double alignToTrayIcon(double centre, double farEnd, double nearEnd, double extent);
  static QPointF centredPositionOn(const Display& display, QSizeF size);
  void centreWindowOn(WindowManager& window, const Display& display, bool animate = false) const;

 private:
  const ScreenRetriever& screens_;
  ShellQueries shell_;
};

}  // namespace meridale
