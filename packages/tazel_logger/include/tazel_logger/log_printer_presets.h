#pragma once

#include <memory>

#include "tazel_logger/environment_detector.h"

namespace meridale {

class LogPrinter;

// The printers the logger can be set up with.
class LogPrinterPresets {
 public:
  LogPrinterPresets() = delete;

  // The printer for the environment this process runs in, detected once per process.
  static std::shared_ptr<LogPrinter> automatic();
  // The printer `automatic` gives for an environment.
  static std::shared_ptr<LogPrinter> forEnvironment(const RuntimeEnvironment& environment);

  // A console printer fitted to what the terminal can show.
  static std::shared_ptr<LogPrinter> human(const TerminalCapabilities& capabilities);
  // Timestamp, level word and caller: no emoji, no colours.
  static std::shared_ptr<LogPrinter> ci();
  static std::shared_ptr<LogPrinter> gcp();
  static std::shared_ptr<LogPrinter> aws();
  static std::shared_ptr<LogPrinter> azure();

  static constexpr int defaultWidth = 120;
  static constexpr int minWidth = 40;
  static constexpr int maxWidth = 1024;
};

}  // namespace meridale
