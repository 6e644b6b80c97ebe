/*
 * Gives one component a logger that applies its own options and context before it passes an entry
 * to TazelLogger. The public methods differ in level, in what they carry and in whether they ask
 * for a crash report, which info does not. They all end in log().
 */
#include "tazel_logger/scoped_logger.h"

#include "tazel_logger/tazel_logger.h"

namespace meridale {

// The mode is read from the member, since the parameter has been moved from; options_ therefore
// has to be declared before mode_.
ScopedLogger::ScopedLogger(std::string loggerName, LoggerOptions options)
    : loggerName_(std::move(loggerName)), options_(std::move(options)), mode_(options_.mode) {}

void ScopedLogger::info(std::string_view message, const std::optional<Json>& data) {
  log(LogLevel::info, message, data, std::nullopt, std::nullopt, false);
}

void ScopedLogger::warning(std::string_view message) {
  log(LogLevel::warning, message, std::nullopt, std::nullopt, std::nullopt, true);
}

void ScopedLogger::error(std::string_view message, const std::optional<LogError>& error,
                         const std::optional<StackTrace>& stackTrace) {
  log(LogLevel::error, message, std::nullopt, error, stackTrace, true);
}

void ScopedLogger::log(LogLevel level, std::string_view message, const std::optional<Json>& data,
                       const std::optional<LogError>& error,
                       const std::optional<StackTrace>& stackTrace, bool report) {
  // The options narrow what the facade would do: a disabled scope logs nothing, a silent one
  // only reports, a minimum level drops what lies below it.
  if (mode_ == LogMode::disabled) return;
  if (options_.minLevel && level < *options_.minLevel) return;
  TazelLogger::ScopedCall call;
  if (!context_.empty()) call.context = context_;
  call.data = data;
  call.error = error;
  call.reportToCrashReporting = report && !options_.skipCrashReporting;
  call.stackTrace = stackTrace;
  // A silent scope still sends the entry on, because crash reporting may want it; only the printer
  // is left out.
  call.suppressPrinter = mode_ == LogMode::silent;
  call.scopeTag = options_.tag;
  if (!options_.tag) {
    TazelLogger::logScoped(loggerName_, level, message, call);
    return;
  }
  // The tag "net" turns "done" into "[net] done"; the tag also travels on its own in scopeTag.
  std::string tagged = "[" + *options_.tag + "] ";
  tagged += message;
  TazelLogger::logScoped(loggerName_, level, tagged, call);
}

}  // namespace meridale
