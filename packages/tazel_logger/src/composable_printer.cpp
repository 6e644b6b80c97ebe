/*
 * Prints log entries as text lines whose look is set by decorators. The constructor lets each
 * decorator change one shared style, which later calls only read. An entry then takes one of two
 * paths: a fast one that writes a plain single line into a reused buffer, or the full one through
 * extractor and renderer. Both must give the same text, so a change to the layout has to be made
 * in both.
 */
#include "tazel_logger/composable_printer.h"

#include <cstdio>

#include "tazel_logger/iso_time.h"

namespace meridale {

// The appender writes the same time as the formatter but into an existing string; without it a
// style with timestamps cannot take the fast path.
TimestampDecorator::TimestampDecorator()
    : formatter_(localIso8601Text), appender_(appendLocalIso8601Text) {}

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

// The common entry, one line of message and nothing else, written straight into a kept
// buffer: the same text `format` gives, without its intermediate sections and lines.
bool ComposablePrinter::logSingleLine(const LogEntry& entry) {
  // A false return comes before anything has reached the sink, so log can safely start over with
  // format.
  if (style_.box || (style_.timestamp && !style_.timestampAppender)) return false;
  if (entry.error || entry.stackTrace) return false;
  if (entry.message.find('\n') != std::string::npos) return false;
  // Points at the payload's own method text to avoid a copy; it stays null when no method was
  // given.
  const std::optional<std::string>* method = nullptr;
  if (const LogMessage* payload = entry.object.get()) {
    if (payload->data || (payload->context && !payload->context->empty())) return false;
    if (payload->method) {
      method = &payload->method;
    } else if (payload->callStack) {
      return false;  // the caller is searched for in the stack
    }
  }
  std::string& line = line_;
  line.clear();
  if (style_.timestamp) {
    style_.timestampAppender(line, entry.time);
    line += " [";
    line += LogRenderer::levelWord(entry.level);
    line += "] ";
  }
  const bool colored = style_.ansiColors;
  if (colored) {
    line += StyleResolver::levelBackground(entry.level).bg();
    line += AnsiColor::white.fg();
  }
  if (style_.emoji) {
    if (const char* symbol = StyleResolver::emojiText(entry.level)) {
      line += symbol;
      line += ' ';
    }
  }
  // With the method "load" and the message "Ready" this gives "[load] Ready".
  if (style_.prefix && method) {
    line += '[';
    line += **method;
    line += "] ";
  }
  line += entry.message;
  if (colored) line += AnsiColor::reset;
  // The sink sees the reused buffer, so it has to copy the text if it wants to keep it.
  sink_(line);
  return true;
}

void ComposablePrinter::log(const LogEntry& entry) {
  if (logSingleLine(entry)) return;
  for (const auto& line : format(entry)) sink_(line);
}

}  // namespace meridale
