#pragma once

#include <QtQml/qqmlregistration.h>
#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>

#include "services/app_manager_object.h"

namespace meridale {

// `AppManager` in the views: the store of the signed-in user, as AppManagerObject shows it.
struct AppManagerForeign {
  Q_GADGET
  QML_FOREIGN(meridale::AppManagerObject)
  QML_NAMED_ELEMENT(AppManager)
  QML_SINGLETON

 public:
  static AppManagerObject* create(QQmlEngine* engine, QJSEngine*);
};

}  // namespace meridale
