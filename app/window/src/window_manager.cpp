/*
 * Keeps the window's listeners and passes events to them in the order they were added, logging
 * what a listener throws so the others still hear the event.
 */
#include "window/window_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "tazel_logger/tazel_logger.h"

namespace meridale {

void WindowManager::addListener(WindowListener* listener) {
  if (listener != nullptr && !hasListener(listener)) listeners_.push_back(listener);
}

void WindowManager::removeListener(WindowListener* listener) {
  std::erase(listeners_, listener);
}

bool WindowManager::hasListener(const WindowListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void WindowManager::notifyListeners(const std::function<void(WindowListener&)>& event) {
  // A copy is walked because a listener may add or remove others; one removed meanwhile is
  // skipped, as it may already be deleted.
  const std::vector<WindowListener*> listeners = listeners_;
  for (WindowListener* listener : listeners) {
    if (!hasListener(listener)) continue;
    try {
      event(*listener);
    } catch (const std::exception& error) {
      TazelLogger::error("Unhandled async error", {.error = LogError::of(error)});
    } catch (...) {
      TazelLogger::error("Unhandled async error");
    }
  }
}

}  // namespace meridale
