#include "app_manager_types.h"

#include <qcoro/qcoroqml.h>

namespace meridale {

AppManagerObject* AppManagerForeign::create(QQmlEngine*, QJSEngine*) {
  // The actions answer with tasks whose `then` views call.
  static const bool registered = [] {
    QCoro::Qml::registerTypes();
    return true;
  }();
  (void)registered;
  auto* object = AppManagerObject::instance();
  QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
  return object;
}

}  // namespace meridale
