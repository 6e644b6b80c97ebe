/*
 * Records events and breadcrumbs in memory; result() decides first how each call ends: with a
 * throw, a failed future or a ready one.
 */
#include "crash_reporting_testing/recording_crash_reporting_client.h"

#include <stdexcept>

namespace meridale {

QFuture<void> RecordingCrashReportingClient::result() {
  if (failure == Failure::immediate) throw std::runtime_error("crash client failed");
  if (failure == Failure::pending) {
    return QtFuture::makeExceptionalFuture(
        std::make_exception_ptr(std::runtime_error("crash client failed")));
  }
  return QtFuture::makeReadyFuture();
}

QFuture<void> RecordingCrashReportingClient::captureException(
    const LogError& error, const std::optional<StackTrace>& stackTrace,
    const std::function<void(CrashScope&)>& withScope) {
  // Asked before anything is stored: an immediate failure throws here and records nothing, a
  // pending one still records the event.
  auto future = result();
  CrashScope scope;
  if (withScope) withScope(scope);
  // Copies the breadcrumbs so far without clearing them, so later events carry them too.
  events.push_back(CrashEvent{error, stackTrace, scope.contexts(),
                              scope.level().value_or(CrashLevel::error), breadcrumbs});
  return future;
}

QFuture<void> RecordingCrashReportingClient::addBreadcrumb(const CrashBreadcrumb& breadcrumb) {
  auto future = result();
  breadcrumbs.push_back(breadcrumb);
  return future;
}

}  // namespace meridale
