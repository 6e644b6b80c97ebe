#pragma once

#include "crash_reporting/crash_reporting_client.h"

namespace meridale {

// A client for tests: keeps what it was given and can be told to fail.
class RecordingCrashReportingClient final : public CrashReportingClient {
 public:
  std::vector<CrashEvent> events;
  std::vector<CrashBreadcrumb> breadcrumbs;
  // When set, every call fails: at once (throws) or through its pending result.
  enum class Failure { none, immediate, pending } failure = Failure::none;

  QFuture<void> captureException(const LogError& error, const std::optional<StackTrace>& stackTrace,
                                 const std::function<void(CrashScope&)>& withScope) override;
  QFuture<void> addBreadcrumb(const CrashBreadcrumb& breadcrumb) override;

 private:
  QFuture<void> result();
};

}  // namespace meridale
