/*
 * Turns each log entry into one JSON object on a single line for a cloud log collector and hands
 * it to the sink. The base class assembles the members, while the GCP, AWS and Azure variants
 * supply the level value and the reserved names. Context from the entry is either spread over the
 * top level or nested under "customDimensions", as the variant chooses.
 */
#include "tazel_logger/cloud_json_printer.h"

#include <algorithm>

#include "tazel_logger/iso_time.h"
#include "tazel_logger/log_renderer.h"

namespace meridale {

// Such names tell a reader nothing about the source, so format leaves the "logger" member out for
// them.
bool CloudJsonPrinterBase::isGenericLoggerName(std::string_view name) {
  return name == "dynamic" || name == "Object" || name == "Null";
}

// Indent -1 keeps the output on one line, with newlines inside texts escaped. Bytes that are not
// valid UTF-8 are replaced, where the default handler would throw and lose the entry.
std::string CloudJsonPrinterBase::encode(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string> CloudJsonPrinterBase::format(const LogEntry& entry) const {
  // Context members with a reserved name are dropped here, not just overwritten below. Otherwise a
  // context "error" would show up as the entry's own error on an entry that has none.
  const auto& reserved = reservedNames();
  Json context = Json::object();
  const LogMessage* payload = entry.object.get();
  if (payload && payload->context && payload->context->is_object()) {
    for (const auto& [name, value] : payload->context->items()) {
      if (std::find(reserved.begin(), reserved.end(), name) == reserved.end()) {
        context[name] = value;
      }
    }
  }

  Json line = Json::object();
  if (!nestsContext()) {
    for (const auto& [name, value] : context.items()) line[name] = value;
  }
  line[std::string(levelMember())] = levelValue(entry.level);
  line[std::string(timeMember())] = utcIso8601Text(entry.time);
  if (!isGenericLoggerName(entry.loggerName)) line["logger"] = entry.loggerName;
  // From error level up, the error and stack are also joined into the message, provided both are
  // present. They still get their own members below.
  const bool severe = entry.level >= LogLevel::error;
  if (severe && entry.error && entry.stackTrace) {
    line["message"] =
        entry.message + "\n" + entry.error->toString() + "\n" + entry.stackTrace->toString();
  } else {
    line["message"] = entry.message;
  }
  if (payload && payload->data) line["data"] = *payload->data;
  if (entry.error) line["error"] = entry.error->toString();
  if (entry.stackTrace) line["stackTrace"] = entry.stackTrace->toString();
  // An empty context, or one left empty by the reserved names, adds no member.
  if (nestsContext() && !context.empty()) line["customDimensions"] = context;
  return {encode(line)};
}

void CloudJsonPrinterBase::log(const LogEntry& entry) {
  for (const auto& line : format(entry)) sink_(line);
}

Json GcpJsonPrinter::levelValue(LogLevel level) const {
  switch (level) {
    case LogLevel::trace:
    case LogLevel::debug:
      return "DEBUG";
    case LogLevel::info:
      return "INFO";
    case LogLevel::warning:
      return "WARNING";
    case LogLevel::error:
      return "ERROR";
    case LogLevel::fatal:
      return "CRITICAL";
  }
  // Reached just for a value outside the enumeration, which then counts as info.
  return "INFO";
}

// These must cover the member names that format writes for this variant; a name missing here could
// be taken by the context. The list is static, so the returned reference stays valid.
const std::vector<std::string_view>& GcpJsonPrinter::reservedNames() const {
  static const std::vector<std::string_view> names{"severity", "message", "timestamp", "logger",
                                                   "data",     "error",   "stackTrace"};
  return names;
}

Json AwsJsonPrinter::levelValue(LogLevel level) const {
  // The same words the console shows.
  return std::string(LogRenderer::levelWord(level));
}

const std::vector<std::string_view>& AwsJsonPrinter::reservedNames() const {
  static const std::vector<std::string_view> names{"level", "message", "timestamp", "logger",
                                                   "data",  "error",   "stackTrace"};
  return names;
}

// Severity goes out as a number, from 0 for trace and debug up to 4 for fatal.
Json AzureJsonPrinter::levelValue(LogLevel level) const {
  switch (level) {
    case LogLevel::trace:
    case LogLevel::debug:
      return 0;
    case LogLevel::info:
      return 1;
    case LogLevel::warning:
      return 2;
    case LogLevel::error:
      return 3;
    case LogLevel::fatal:
      return 4;
  }
  return 1;
}

const std::vector<std::string_view>& AzureJsonPrinter::reservedNames() const {
  static const std::vector<std::string_view> names{
      "time",   "severityLevel", "message", "customDimensions",
      "logger", "data",          "error",   "stackTrace"};
  return names;
}

}  // namespace meridale
