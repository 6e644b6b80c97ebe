/*
 * Prints an event through whichever alternative it holds; each must offer toString().
 */
#include "ulvane_local_timezone/local_timezone_event.h"

namespace meridale {

std::string toString(const LocalTimezoneEvent& event) {
  return std::visit([](const auto& e) { return e.toString(); }, event);
}

}  // namespace meridale
