#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlEngine>

#include "info/info_context.h"

namespace meridale {

// `InfoContext` in the views: the information pages' texts, links, licences and actions.
struct InfoContextForeign {
  Q_GADGET
  QML_FOREIGN(meridale::InfoContext)
  QML_NAMED_ELEMENT(InfoContext)
  QML_SINGLETON

 public:
  static InfoContext* create(QQmlEngine*, QJSEngine*);
};

}  // namespace meridale
