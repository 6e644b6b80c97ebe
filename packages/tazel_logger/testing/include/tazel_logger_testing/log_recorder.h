/*
 * Keeps the entries the logger prints in memory, so that a test can query them afterwards as the
 * messages of one level or as one text. Installing resets the logger before starting it and hands
 * it the same recorder that the test gets back.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <tazel_logger/tazel_logger.h>

namespace meridale::testing {

// Collects what the logger prints while a test runs.
class LogRecorder final : public LogPrinter {
 public:
  std::vector<LogEntry> entries;
  void log(const LogEntry& entry) override { entries.push_back(entry); }

  // Installs a fresh recorder on a freshly enabled logger.
  static std::shared_ptr<LogRecorder> install() {
    TazelLogger::resetForTesting();
    TazelLogger::init(LogMode::enabled, false);
    auto recorder = std::make_shared<LogRecorder>();
    TazelLogger::setPrinter(recorder);
    return recorder;
  }

  std::vector<std::string> messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& entry : entries)
      if (entry.level == level) out.push_back(entry.message);
    return out;
  }
  // Puts message, data and error on lines of their own, so one search covers all three. Logger
  // name and stack trace are not part of the text.
  std::string all() const {
    std::string out;
    for (const auto& entry : entries) {
      out += entry.message + "\n";
      if (entry.object && entry.object->data) out += entry.object->data->dump() + "\n";
      if (entry.error) out += entry.error->toString() + "\n";
    }
    return out;
  }
};

}  // namespace meridale::testing
