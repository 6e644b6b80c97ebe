/*
 * Gives haptic feedback types their text names and accepts feedback requests without acting on
 * them.
 */
#include "services_system/haptics.h"

namespace meridale {

std::string toString(HapticFeedbackType type) {
  switch (type) {
    case HapticFeedbackType::lightImpact:
      return "HapticFeedbackType.lightImpact";
    case HapticFeedbackType::mediumImpact:
      return "HapticFeedbackType.mediumImpact";
    case HapticFeedbackType::heavyImpact:
      return "HapticFeedbackType.heavyImpact";
    case HapticFeedbackType::vibrate:
      return "HapticFeedbackType.vibrate";
    case HapticFeedbackType::click:
      return "HapticFeedbackType.click";
    case HapticFeedbackType::slide:
      return "HapticFeedbackType.slide";
    case HapticFeedbackType::success:
      return "HapticFeedbackType.success";
    case HapticFeedbackType::warning:
      return "HapticFeedbackType.warning";
    case HapticFeedbackType::error:
      return "HapticFeedbackType.error";
  }
  // Reached only by a value outside the enumerators. The switch has no default case, so compilers
  // can warn when a new enumerator lacks a name.
  return "HapticFeedbackType.unknown";
}

// Has no effect for any type, so callers need no check before asking for feedback.
void feedback(HapticFeedbackType) {}

}  // namespace meridale
