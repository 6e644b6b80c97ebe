/*
 * Breaks a log entry into the sections a renderer lays out, in a fixed order: message, data,
 * context, error, stack trace. Sections without content are left out, apart from the message,
 * which is present even when empty. The calling method comes from the payload if it was named
 * there, and otherwise from a search of the captured call stack.
 */
#include "tazel_logger/content_extractor.h"

namespace meridale {

std::string toString(SectionKind kind) {
  switch (kind) {
    case SectionKind::message:
      return "SectionKind.message";
    case SectionKind::data:
      return "SectionKind.data";
    case SectionKind::context:
      return "SectionKind.context";
    case SectionKind::error:
      return "SectionKind.error";
    case SectionKind::stackTrace:
      return "SectionKind.stackTrace";
    case SectionKind::timestamp:
      return "SectionKind.timestamp";
  }
  return "SectionKind.message";
}

// Yields one line more than there are newlines: "a\nb\n" gives "a", "b" and an empty line, and an
// empty text gives one empty line.
std::vector<std::string> ContentExtractor::splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t feed = text.find('\n'); feed != std::string_view::npos;
       feed = text.find('\n', start)) {
    lines.emplace_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

// Just objects are spread over indented lines. An array such as [1,2] stays on one line, and a
// plain text is returned as one element even if it contains newlines.
std::vector<std::string> ContentExtractor::formatData(const Json& value) {
  if (!value.is_object()) {
    // The text form: a text as it stands, anything else as compact JSON.
    if (value.is_string()) return {value.get<std::string>()};
    return {value.dump(-1, ' ', false, Json::error_handler_t::replace)};
  }
  try {
    return splitLines(value.dump(2));
  } catch (...) {
    // Text that is no valid UTF-8 cannot be JSON; show it with the bad bytes replaced.
    return {value.dump(-1, ' ', false, Json::error_handler_t::replace)};
  }
}

ExtractionResult ContentExtractor::extract(const LogEntry& entry) const {
  ExtractionResult result;
  result.level = entry.level;
  result.time = entry.time;
  result.sections.push_back({SectionKind::message, splitLines(entry.message)});
  if (const LogMessage* payload = entry.object.get()) {
    if (payload->data) result.sections.push_back({SectionKind::data, formatData(*payload->data)});
    // An empty context is skipped, while data that is present but empty still gets its section.
    if (payload->context && !payload->context->empty()) {
      result.sections.push_back({SectionKind::context, formatData(*payload->context)});
    }
    // A named method spares the stack search, and callerClass is then left unset.
    if (payload->method) {
      result.callerMethod = payload->method;
    } else if (payload->callStack) {
      if (auto caller = callerExtractor_.extract({*payload->callStack})) {
        result.callerClass = caller->className;
        result.callerMethod = caller->method;
      }
    }
  }
  if (entry.error) result.sections.push_back({SectionKind::error, {entry.error->toString()}});
  if (entry.stackTrace) {
    // The parser may return no lines for a trace; the section is dropped then, so no empty block
    // is printed.
    auto lines = parser_.parse({*entry.stackTrace});
    if (!lines.empty()) result.sections.push_back({SectionKind::stackTrace, std::move(lines)});
  }
  return result;
}

}  // namespace meridale
