#pragma once

#include <QFuture>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <records/clock.h>
#include <records/json.h>
#include <tazel_logger/log_error.h>

namespace meridale {

enum class CrashLevel { debug, info, warning, error, fatal };

std::string_view memberName(CrashLevel level);

struct CrashBreadcrumb {
  std::string message;
  std::string category;
  CrashLevel level = CrashLevel::info;
  TimePoint timestamp;  // UTC

  friend bool operator==(const CrashBreadcrumb&, const CrashBreadcrumb&) = default;
};

// The scope of one captured event: what is set here holds for that event only.
class CrashScope {
 public:
  void setContext(const std::string& name, Json value) { contexts_[name] = std::move(value); }
  void setLevel(CrashLevel level) { level_ = level; }

  const Json& contexts() const { return contexts_; }
  std::optional<CrashLevel> level() const { return level_; }

 private:
  Json contexts_ = Json::object();
  std::optional<CrashLevel> level_;
};

// One event as a client hands it to its sender.
struct CrashEvent {
  LogError error;
  std::optional<StackTrace> stackTrace;
  Json contexts = Json::object();
  CrashLevel level = CrashLevel::error;  // the client's default unless the scope sets one
  std::vector<CrashBreadcrumb> breadcrumbs;
};

// The crash-reporting service as the application sees it. Both calls give back a result that
// completes once the client has taken the item; a failure of the client fails it.
class CrashReportingClient {
 public:
  virtual ~CrashReportingClient() = default;

  virtual QFuture<void> captureException(const LogError& error,
                                         const std::optional<StackTrace>& stackTrace,
                                         const std::function<void(CrashScope&)>& withScope) = 0;
  virtual QFuture<void> addBreadcrumb(const CrashBreadcrumb& breadcrumb) = 0;
};

}  // namespace meridale
