/*
 * Shows the bottom sheets for a refused permission: one whose button tries again, one whose button
 * opens the settings. The two public methods choose only the texts, icon and colour and pass them
 * to show(), which loads the QML sheet, opens it over the given item and runs the action when the
 * button closed it.
 */
#include "notifications/qml_permission_sheets.h"

#include <QColor>
#include <QQmlEngine>
#include <QQuickItem>

#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>

#include "sheets/sheets.h"

namespace meridale {
namespace {

AppLocalizations catalogueFor(const QQuickItem* context) {
  return AppLocalizations::of(context);
}

}  // namespace

void QmlPermissionSheets::showDenied(QQuickItem* context, const QString& text,
                                     std::function<void()> retry) {
  const AppLocalizations texts = catalogueFor(context);
  show(context,
       {{"title", texts.servicesUiPermissionRequired()},
        {"message", text},
        {"buttonLabel", texts.entityUiRetry()},
        {"icon", QStringLiteral("warning_amber")}},
       std::move(retry));
}

void QmlPermissionSheets::showPermanentlyDenied(QQuickItem* context, const QString& text,
                                                std::function<void()> openSettings) {
  const AppLocalizations texts = catalogueFor(context);
  show(context,
       {{"title", texts.servicesUiPermissionRequired()},
        {"message", text},
        {"buttonLabel", texts.servicesUiOpenSettings()},
        {"icon", QStringLiteral("error_outline")},
        {"iconColor", QColor::fromRgba(kErrorRed)}},
       std::move(openSettings));
}

void QmlPermissionSheets::show(QQuickItem* context, QVariantMap properties,
                               std::function<void()> action) {
  // Without an item, or with one that belongs to no QML engine, no sheet appears and the action
  // never runs.
  QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
  if (engine == nullptr) return;
  // A component works only with the engine it was made for, so an item from another engine needs a
  // new one; otherwise the loaded one is used again.
  if (!component_ || component_->engine() != engine) {
    component_ = new QQmlComponent(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/PermissionDeniedBottomSheet.qml")),
        engine);
  }
  BottomSheetRoute* route = showStupidBottomSheet(context, component_, {}, properties);
  if (route == nullptr) return;
  // The button's action runs as the sheet starts closing.
  QObject::connect(route, &BottomSheetRoute::closingChanged, route, [route, action] {
    // A sheet closed with another result, or given an empty action, runs nothing.
    if (route->result().toString() == QLatin1String("action") && action) action();
  });
}

}  // namespace meridale
