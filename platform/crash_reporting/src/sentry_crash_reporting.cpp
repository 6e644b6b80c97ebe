/*
 * Passes the logger's errors and messages on to a crash client. captureError and addBreadcrumb
 * hand back the client's pending result; recordError and log call them and drop it, so a failure
 * thrown at once still reaches their caller while a pending one goes unseen.
 */
#include "crash_reporting/sentry_crash_reporting.h"

namespace meridale {

SentryCrashReporting::SentryCrashReporting(std::shared_ptr<CrashReportingClient> client,
                                           const Clock& clock)
    : client_(std::move(client)), clock_(clock) {}

QFuture<void> SentryCrashReporting::captureError(const LogError& error,
                                                 const std::optional<StackTrace>& stackTrace,
                                                 bool fatal, const std::string& reason) const {
  // The callback borrows reason and fatal by reference, so the client has to run it before
  // captureException returns.
  return client_->captureException(error, stackTrace, [&](CrashScope& scope) {
    scope.setContext(std::string(contextName), Json{{"reason", reason}});
    // Left unset otherwise, so that the client picks its own default level.
    if (fatal) scope.setLevel(CrashLevel::fatal);
  });
}

QFuture<void> SentryCrashReporting::addBreadcrumb(const std::string& message) const {
  return client_->addBreadcrumb(
      CrashBreadcrumb{message, std::string(breadcrumbCategory), CrashLevel::warning, clock_.now()});
}

void SentryCrashReporting::recordError(const LogError& error,
                                       const std::optional<StackTrace>& stackTrace, bool fatal,
                                       const std::string& reason) {
  // A failed pending result just stays unread: nothing waits on it.
  (void)captureError(error, stackTrace, fatal, reason);
}

void SentryCrashReporting::log(const std::string& message) {
  (void)addBreadcrumb(message);
}

}  // namespace meridale
