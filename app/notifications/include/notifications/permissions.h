#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace meridale {

class DesktopNotifications;

enum class Permission { notification, contacts };
// Only granted counts as allowed.
enum class PermissionStatus {
  granted,
  denied,
  permanentlyDenied,
  restricted,
  limited,
  provisional
};

// "PermissionStatus.granted", ...
std::string toString(PermissionStatus status);

// The system's permissions: their status, the prompt, the application's settings page.
class PermissionFacility {
 public:
  virtual ~PermissionFacility() = default;
  virtual QCoro::Task<PermissionStatus> status(Permission permission) = 0;
  virtual QCoro::Task<PermissionStatus> request(Permission permission) = 0;
  virtual void openAppSettings() = 0;
};

// This desktop has no permission prompts: notifications are allowed when a notification service
// is on the bus (denied otherwise, so asking again looks again), and there are no contacts.
class DesktopPermissionFacility final : public PermissionFacility {
 public:
  explicit DesktopPermissionFacility(std::shared_ptr<DesktopNotifications> notifications)
      : notifications_(std::move(notifications)) {}
  QCoro::Task<PermissionStatus> status(Permission permission) override;
  QCoro::Task<PermissionStatus> request(Permission permission) override;
  void openAppSettings() override;

 private:
  std::shared_ptr<DesktopNotifications> notifications_;
};

// The two explanation sheets, shown over the calling view.
class PermissionSheets {
 public:
  virtual ~PermissionSheets() = default;
  // The warning sheet: `text`, and a button that runs `retry`.
  virtual void showDenied(QQuickItem* context, const QString& text,
                          std::function<void()> retry) = 0;
  // The error sheet: `text`, and a button that opens the system settings.
  virtual void showPermanentlyDenied(QQuickItem* context, const QString& text,
                                     std::function<void()> openSettings) = 0;
};

// Checks a permission before a feature uses it, asks once when undecided, and explains a refusal
// in a sheet (opened without waiting for it).
class PermissionUtils {
 public:
  PermissionUtils(std::shared_ptr<PermissionFacility> facility,
                  std::shared_ptr<PermissionSheets> sheets)
      : facility_(std::move(facility)), sheets_(std::move(sheets)) {}

  // Whether the permission is granted at the end. A view that is gone by then gets no sheet.
  QCoro::Task<bool> checkPermission(QPointer<QQuickItem> context, Permission permission,
                                    QString deniedText, std::function<void()> retry,
                                    QString permanentlyDeniedText);
  void showPermissionDeniedBottomSheet(QQuickItem* context, const QString& text,
                                       std::function<void()> retry);
  void showPermissionPermanentlyDeniedBottomSheet(QQuickItem* context, const QString& text);

  PermissionFacility& facility() { return *facility_; }

 private:
  std::shared_ptr<PermissionFacility> facility_;
  std::shared_ptr<PermissionSheets> sheets_;
};

}  // namespace meridale
