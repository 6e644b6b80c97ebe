#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tazel_logger/content_extractor.h"
#include "tazel_logger/log_renderer.h"
#include "tazel_logger/log_style.h"
#include "tazel_logger/style_resolver.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {

// Hands one finished output line on.
using LineSink = std::function<void(const std::string& line)>;

// Writes a line and a line feed to standard output.
void printToStdout(const std::string& line);

// The console printer for people; its decorators fix what it draws when it is made.
class ComposablePrinter final : public LogPrinter {
 public:
  explicit ComposablePrinter(LogDecorators decorators, LineSink sink = printToStdout);

  const LogDecorators& decorators() const { return decorators_; }
  const LogStyle& style() const { return style_; }

  std::vector<std::string> format(const LogEntry& entry) const;
  void log(const LogEntry& entry) override;

 private:
  bool logSingleLine(const LogEntry& entry);

  LogDecorators decorators_;
  LogStyle style_;
  LineSink sink_;
  ContentExtractor extractor_;
  StyleResolver resolver_;
  LogRenderer renderer_;
  std::string line_;
};

}  // namespace meridale
