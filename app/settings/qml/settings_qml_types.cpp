#include "settings_qml_types.h"

namespace meridale {

AppSettings* AppSettingsForeign::create(QQmlEngine*, QJSEngine*) {
  auto* settings = AppSettings::instance();
  QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
  return settings;
}

}  // namespace meridale
