#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <records/clock.h>
#include <records/json.h>

#include "tazel_logger/log_error.h"

namespace meridale {

using LogTime = std::chrono::system_clock::time_point;

// One record published through the hierarchical logging facility.
struct LogRecord {
  int level = 0;
  std::string message;
  std::optional<Json> object;  // what the publisher attached; none for a plain text record
  std::string loggerName;
  LogTime time;
  std::optional<LogError> error;
  std::optional<StackTrace> stackTrace;
};

using LogRecordHandler = std::function<void(const LogRecord&)>;

// A named logger of the facility. Names are dotted paths ("cloud.firestore"); the parent of
// "a.b" is "a", the parent of a top-level name is the root (name ""). A logger without a level
// of its own takes its parent's. Loggers are made once per name and live for the process.
class NamedLogger {
 public:
  const std::string& name() const { return name_; }
  const std::string& fullName() const { return fullName_; }
  NamedLogger* parent() const { return parent_; }

  std::optional<int> level() const { return level_; }
  // Sets or clears this logger's own level. Below the root this only works while per-logger
  // levels are switched on; otherwise nothing changes and false comes back.
  bool setLevel(std::optional<int> level);
  int effectiveLevel() const;
  bool isLoggable(int level) const { return level >= effectiveLevel(); }

  // Publishes a record when this logger accepts the level: to this logger's listeners and to
  // those of every ancestor up to the root.
  void log(int level, std::string message, std::optional<Json> object = std::nullopt,
           std::optional<LogError> error = std::nullopt,
           std::optional<StackTrace> stackTrace = std::nullopt);

  // Subscribes to the records of this logger and its descendants. Gives the subscription id.
  std::size_t listen(LogRecordHandler handler);
  void cancel(std::size_t subscription);

 private:
  friend class LoggingFacility;
  NamedLogger(std::string fullName, NamedLogger* parent);

  std::string name_;
  std::string fullName_;
  NamedLogger* parent_;
  std::optional<int> level_;
  std::vector<std::pair<std::size_t, LogRecordHandler>> listeners_;
};

// The process-wide registry of named loggers.
class LoggingFacility {
 public:
  LoggingFacility() = delete;

  // Numeric level a fresh root starts with.
  static constexpr int defaultRootLevel = 800;

  static NamedLogger& root();
  // The logger of that full name, made (with its ancestors) on first use.
  static NamedLogger& logger(std::string_view fullName);

  static bool hierarchicalLoggingEnabled();
  static void setHierarchicalLoggingEnabled(bool enabled);

  // Time source of new records: `clock` (it must outlive its use), or the system's own time
  // (finer than a Clock's milliseconds) when null. Tests install a fake one.
  static void setTimeSource(const Clock* clock);
  static LogTime now();
};

}  // namespace meridale
