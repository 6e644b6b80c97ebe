#pragma once

#include <memory>

namespace meridale {

class LogPrinter;

// The printers the logger can be set up with.
class LogPrinterPresets {
 public:
  LogPrinterPresets() = delete;

  // The printer for the environment this process runs in.
  static std::shared_ptr<LogPrinter> automatic();
};

}  // namespace meridale
