#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tazel_logger/caller_extractor.h"
#include "tazel_logger/stack_trace_parser.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {

enum class SectionKind { message, data, context, error, stackTrace, timestamp };

// "SectionKind.message"
std::string toString(SectionKind kind);

struct LogSection {
  SectionKind kind;
  std::vector<std::string> lines;

  friend bool operator==(const LogSection&, const LogSection&) = default;
};

struct ExtractionResult {
  std::vector<LogSection> sections;
  std::optional<std::string> callerClass;
  std::optional<std::string> callerMethod;
  LogLevel level = LogLevel::info;
  LogTime time;
};

// Turns an entry into plain sections of text lines: message, data, context, error, stack.
class ContentExtractor {
 public:
  ContentExtractor(StackTraceParser parser = StackTraceParser(10),
                   CallerExtractor callerExtractor = CallerExtractor())
      : parser_(parser), callerExtractor_(callerExtractor) {}

  ExtractionResult extract(const LogEntry& entry) const;

  // Cut at every line feed; a trailing line feed leaves a last empty line.
  static std::vector<std::string> splitLines(std::string_view text);
  // A map as JSON indented by two blanks, one member a line; anything else as one line.
  static std::vector<std::string> formatData(const Json& value);

 private:
  StackTraceParser parser_;
  CallerExtractor callerExtractor_;
};

}  // namespace meridale
