#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlEngine>

#include "settings/app_settings.h"
#include "settings/settings_context.h"

namespace meridale {

// `AppSettings` in the views: the preferences of the box "settings", a property per key.
struct AppSettingsForeign {
  Q_GADGET
  QML_FOREIGN(meridale::AppSettings)
  QML_NAMED_ELEMENT(AppSettings)
  QML_SINGLETON

 public:
  static AppSettings* create(QQmlEngine*, QJSEngine*);
};

// `SettingsContext` in the views: texts, language, version, theme mode and the pages' actions.
struct SettingsContextForeign {
  Q_GADGET
  QML_FOREIGN(meridale::SettingsContext)
  QML_NAMED_ELEMENT(SettingsContext)
  QML_SINGLETON

 public:
  static SettingsContext* create(QQmlEngine*, QJSEngine*);
};

}  // namespace meridale
