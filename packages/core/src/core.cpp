/*
 * Starts the core by loading the world map and logging how long that took; the logger is set up
 * first because the timing goes through it.
 */
#include "core/core.h"

#include <chrono>

#include <tazel_logger/tazel_logger.h>

#include "core/time/world_map.h"

namespace meridale {

void Core::initialize() {
  TazelLogger::init(LogMode::silent, false);
  const auto started = std::chrono::steady_clock::now();
  WorldMap::load();
  TazelLogger::stopwatch<Core>("Initialized tz database.",
                               std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - started));
}

}  // namespace meridale
