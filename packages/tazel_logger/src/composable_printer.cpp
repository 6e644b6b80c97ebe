#include "tazel_logger/composable_printer.h"

#include <cstdio>

#include "tazel_logger/iso_time.h"

namespace meridale {

TimestampDecorator::TimestampDecorator() : formatter_(localIso8601Text) {}

void printToStdout(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

ComposablePrinter::ComposablePrinter(LogDecorators decorators, LineSink sink)
    : decorators_(std::move(decorators)),
      sink_(std::move(sink)),
      extractor_(StackTraceParser(10), CallerExtractor()) {
  for (const auto& decorator : decorators_) {
    if (decorator) decorator->apply(style_);
  }
}

std::vector<std::string> ComposablePrinter::format(const LogEntry& entry) const {
  return renderer_.render(extractor_.extract(entry), style_, resolver_);
}

void ComposablePrinter::log(const LogEntry& entry) {
  for (const auto& line : format(entry)) sink_(line);
}

}  // namespace meridale
