#pragma once

#include <QPointer>
#include <QQmlComponent>

#include "notifications/permissions.h"

namespace meridale {

// The explanation sheets as bottom sheets (PermissionDeniedBottomSheet.qml) over the calling
// view, their texts from the catalogue of the view's localisation scope.
class QmlPermissionSheets final : public PermissionSheets {
 public:
  // The error sheet's icon colour.
  static constexpr QRgb kErrorRed = 0xFFF44336;

  void showDenied(QQuickItem* context, const QString& text, std::function<void()> retry) override;
  void showPermanentlyDenied(QQuickItem* context, const QString& text,
                             std::function<void()> openSettings) override;

 private:
  void show(QQuickItem* context, QVariantMap properties, std::function<void()> action);

  QPointer<QQmlComponent> component_;
};

}  // namespace meridale
