#pragma once

#include <deque>
#include <memory>

#include "crash_reporting/crash_reporting_client.h"

namespace meridale {

// Hands a finished event to the crash service at an endpoint.
using CrashEventSender =
    std::function<QFuture<void>(const std::string& endpoint, const CrashEvent& event)>;

// The client the application starts with. It keeps the latest breadcrumbs for the next event
// and sends nothing until an endpoint and a sender are configured.
class DefaultCrashReportingClient final : public CrashReportingClient {
 public:
  static constexpr std::size_t maxBreadcrumbs = 100;

  DefaultCrashReportingClient() = default;
  DefaultCrashReportingClient(std::string endpoint, CrashEventSender sender);

  void configure(std::string endpoint, CrashEventSender sender);
  bool isConfigured() const { return !endpoint_.empty() && sender_ != nullptr; }
  const std::deque<CrashBreadcrumb>& breadcrumbs() const { return breadcrumbs_; }

  QFuture<void> captureException(const LogError& error, const std::optional<StackTrace>& stackTrace,
                                 const std::function<void(CrashScope&)>& withScope) override;
  QFuture<void> addBreadcrumb(const CrashBreadcrumb& breadcrumb) override;

 private:
  std::string endpoint_;
  CrashEventSender sender_;
  std::deque<CrashBreadcrumb> breadcrumbs_;
};

}  // namespace meridale
