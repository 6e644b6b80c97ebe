#pragma once

#include <memory>

#include <records/clock.h>
#include <tazel_logger/tazel_logger.h>

#include "crash_reporting/crash_reporting_client.h"

namespace meridale {

// The logger's crash-reporting adapter: errors become captured events, warnings breadcrumbs.
class SentryCrashReporting final : public CrashReportingDelegate {
 public:
  static constexpr std::string_view contextName = "tazel_logger";
  static constexpr std::string_view breadcrumbCategory = "tazel_logger";

  explicit SentryCrashReporting(std::shared_ptr<CrashReportingClient> client,
                                const Clock& clock = Clock::system());

  // Captures the error in a scope of its own holding the "tazel_logger" context {reason} and,
  // when fatal, the fatal level. Completes once the client has taken the event.
  QFuture<void> captureError(const LogError& error, const std::optional<StackTrace>& stackTrace,
                             bool fatal, const std::string& reason) const;
  // Adds a warning breadcrumb stamped with the current UTC time.
  QFuture<void> addBreadcrumb(const std::string& message) const;

  // The logger never waits: a failure of the client is dropped here.
  void recordError(const LogError& error, const std::optional<StackTrace>& stackTrace, bool fatal,
                   const std::string& reason) override;
  void log(const std::string& message) override;

 private:
  std::shared_ptr<CrashReportingClient> client_;
  const Clock& clock_;
};

}  // namespace meridale
