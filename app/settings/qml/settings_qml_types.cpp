/*
 * Hands the QML engine the program's shared instances as singletons, marked C++-owned so that an
 * engine that goes away does not delete them.
 */
#include "settings_qml_types.h"

namespace meridale {

AppSettings* AppSettingsForeign::create(QQmlEngine*, QJSEngine*) {
  auto* settings = AppSettings::instance();
  QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
  return settings;
}

SettingsContext* SettingsContextForeign::create(QQmlEngine*, QJSEngine*) {
  auto* context = SettingsContext::instance();
  QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
  return context;
}

}  // namespace meridale
