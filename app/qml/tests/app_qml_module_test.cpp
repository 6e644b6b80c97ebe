#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

TEST(AppQmlModuleTest, AnEngineImportsTheModule) {
  QQmlEngine engine;
  useAppQmlModule(engine);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Meridale\nItem {}\n", QUrl("inline.qml"));
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
}

}  // namespace
}  // namespace meridale
