#include "tazel_logger/log_printer_presets.h"

#include <cstdio>

#include "tazel_logger/tazel_logger.h"

namespace meridale {

namespace {

class PlainConsolePrinter final : public LogPrinter {
 public:
  void log(const LogEntry& entry) override {
    std::string line = "[" + std::string(memberName(entry.level)) + "] " + entry.message;
    if (entry.error) line += " | " + entry.error->toString();
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  }
};

}  // namespace

std::shared_ptr<LogPrinter> LogPrinterPresets::automatic() {
  return std::make_shared<PlainConsolePrinter>();
}

}  // namespace meridale
