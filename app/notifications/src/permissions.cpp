/*
 * Decides whether a feature may go ahead under a permission and, when it may not, explains the
 * refusal in a bottom sheet. The desktop facility derives its answer from whether a notification
 * service is available, and a request simply looks again. The check reads the status first,
 * requests only after a plain denial and picks the sheet from the second answer. It is a
 * coroutine, so the view is held by a QPointer and tested after the waits, before a sheet is
 * shown.
 */
#include "notifications/permissions.h"

#include <tazel_logger/tazel_logger.h>

#include "notifications/desktop_notifications.h"

namespace meridale {

std::string toString(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::granted:
      return "PermissionStatus.granted";
    case PermissionStatus::denied:
      return "PermissionStatus.denied";
    case PermissionStatus::permanentlyDenied:
      return "PermissionStatus.permanentlyDenied";
    case PermissionStatus::restricted:
      return "PermissionStatus.restricted";
    case PermissionStatus::limited:
      return "PermissionStatus.limited";
    case PermissionStatus::provisional:
      return "PermissionStatus.provisional";
  }
  // Reached only by a value outside the enumerators above, which then reads as a denial.
  return "PermissionStatus.denied";
}

QCoro::Task<PermissionStatus> DesktopPermissionFacility::status(Permission permission) {
  if (permission == Permission::contacts) co_return PermissionStatus::restricted;
  // A missing notification object counts as denied, the same as a service that is not available.
  co_return notifications_ && notifications_->isAvailable() ? PermissionStatus::granted
                                                            : PermissionStatus::denied;
}

QCoro::Task<PermissionStatus> DesktopPermissionFacility::request(Permission permission) {
  // Nothing to prompt: a notification service started since the last look counts.
  co_return co_await status(permission);
}

void DesktopPermissionFacility::openAppSettings() {
  TazelLogger::info("This desktop has no settings page for the application's permissions.");
}

QCoro::Task<bool> PermissionUtils::checkPermission(QPointer<QQuickItem> context,
                                                   Permission permission, QString deniedText,
                                                   std::function<void()> retry,
                                                   QString permanentlyDeniedText) {
  PermissionStatus status = co_await facility_->status(permission);
  TazelLogger::info(std::string("Permission status: ") + toString(status));
  switch (status) {
    case PermissionStatus::granted:
      co_return true;
    case PermissionStatus::permanentlyDenied:
      if (context) showPermissionPermanentlyDeniedBottomSheet(context, permanentlyDeniedText);
      co_return false;
    case PermissionStatus::denied:
      break;
    // Restricted, limited and provisional end here: no request and no sheet, as asking would not
    // help.
    default:
      co_return false;
  }
  status = co_await facility_->request(permission);
  TazelLogger::info(std::string("Permission request status: ") + toString(status));
  if (status == PermissionStatus::granted) co_return true;
  if (!context) co_return false;
  // After a request, an answer other than granted or permanentlyDenied gets the denied sheet with
  // its retry.
  if (status == PermissionStatus::permanentlyDenied) {
    showPermissionPermanentlyDeniedBottomSheet(context, permanentlyDeniedText);
  } else {
    showPermissionDeniedBottomSheet(context, deniedText, std::move(retry));
  }
  co_return false;
}

void PermissionUtils::showPermissionDeniedBottomSheet(QQuickItem* context, const QString& text,
                                                      std::function<void()> retry) {
  sheets_->showDenied(context, text, std::move(retry));
}

void PermissionUtils::showPermissionPermanentlyDeniedBottomSheet(QQuickItem* context,
                                                                 const QString& text) {
  // The sheet's callback holds the facility weakly: an open sheet does not keep it alive, and the
  // button does nothing once it is gone.
  std::weak_ptr<PermissionFacility> facility = facility_;
  sheets_->showPermanentlyDenied(context, text, [facility] {
    if (auto alive = facility.lock()) alive->openAppSettings();
  });
}

}  // namespace meridale
