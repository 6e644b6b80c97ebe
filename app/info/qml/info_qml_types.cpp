/*
 * Gives QML the shared InfoContext, kept under C++ ownership so no engine deletes it.
 */
#include "info_qml_types.h"

namespace meridale {

InfoContext* InfoContextForeign::create(QQmlEngine*, QJSEngine*) {
  auto* context = InfoContext::instance();
  QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
  return context;
}

}  // namespace meridale
