/*
 * Collects breadcrumbs and joins them with an error and its scope into one event for the
 * configured sender.
 */
#include "crash_reporting/default_crash_reporting_client.h"

namespace meridale {

DefaultCrashReportingClient::DefaultCrashReportingClient(std::string endpoint,
                                                         CrashEventSender sender) {
  configure(std::move(endpoint), std::move(sender));
}

void DefaultCrashReportingClient::configure(std::string endpoint, CrashEventSender sender) {
  endpoint_ = std::move(endpoint);
  sender_ = std::move(sender);
}

QFuture<void> DefaultCrashReportingClient::captureException(
    const LogError& error, const std::optional<StackTrace>& stackTrace,
    const std::function<void(CrashScope&)>& withScope) {
  // Returns before the scope callback runs, so without configuration that callback has no effect.
  if (!isConfigured()) return QtFuture::makeReadyFuture();
  CrashScope scope;
  if (withScope) withScope(scope);
  CrashEvent event;
  event.error = error;
  event.stackTrace = stackTrace;
  event.contexts = scope.contexts();
  event.level = scope.level().value_or(CrashLevel::error);
  // The breadcrumbs are copied and not cleared, so a later event carries them again.
  event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
  return sender_(endpoint_, event);
}

QFuture<void> DefaultCrashReportingClient::addBreadcrumb(const CrashBreadcrumb& breadcrumb) {
  // Kept even while unconfigured, so the first event sent still tells how it came about.
  breadcrumbs_.push_back(breadcrumb);
  // Each call adds one, so dropping one is enough: the 101st pushes out the oldest.
  if (breadcrumbs_.size() > maxBreadcrumbs) breadcrumbs_.pop_front();
  return QtFuture::makeReadyFuture();
}

}  // namespace meridale
