#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace meridale {

// One screen as the screen-information facility describes it. Sizes and positions are logical
// pixels on the virtual desktop, except `displayRect`, which is in device pixels.
struct Display {
  QString id;
  std::optional<QString> name;
  QSizeF size;
  // The work area: the screen without panels and taskbars.
  std::optional<QPointF> visiblePosition;
  std::optional<QSizeF> visibleSize;
  std::optional<double> scaleFactor;
  std::optional<QRectF> displayRect;

  bool operator==(const Display&) const = default;
};

// The screen-information facility: screens, their work areas and the pointer.
class ScreenRetriever {
 public:
  virtual ~ScreenRetriever() = default;
  virtual Display getPrimaryDisplay() const = 0;
  // Every screen, in the facility's own order.
  virtual std::vector<Display> getAllDisplays() const = 0;
  virtual QPointF getCursorScreenPoint() const = 0;
  // The screen under the pointer, when the facility knows it.
  virtual std::optional<Display> getDisplayUnderMouse() const = 0;
};

}  // namespace meridale
