#pragma once

#include <QPointF>
#include <QVector2D>

#include <string>

namespace meridale {

// The kinds of haptic effect, in their fixed order: light, medium and heavy impact, vibration,
// two selection clicks (`click` for taps, `slide` for slider steps) and the three notifications.
enum class HapticFeedbackType {
  lightImpact,
  mediumImpact,
  heavyImpact,
  vibrate,
  click,
  slide,
  success,
  warning,
  error,
};

// "HapticFeedbackType." followed by the member name.
std::string toString(HapticFeedbackType type);

// One haptic effect of that kind. Desktops have no haptic device, so this does nothing.
void feedback(HapticFeedbackType type);

struct VectorHelper {
  static QPointF offset(const QVector2D& vector) {
    return {static_cast<double>(vector.x()), static_cast<double>(vector.y())};
  }
};

}  // namespace meridale
