/*
 * Builds QML written in the test through an engine set up by useAppQmlModule and checks the
 * resulting items, so the module's effect types and the Effects singleton must resolve by name and
 * take effect.
 */
#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

std::unique_ptr<QQuickItem> load(QQmlEngine& engine, const QByteArray& body) {
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Meridale\n" + body, QUrl("inline.qml"));
  // A failed build gives null, and so does the cast of a root that is no item; the expectation
  // then prints the component's errors.
  std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
  EXPECT_TRUE(item) << component.errorString().toStdString();
  return item;
}

TEST(AppQmlModuleTest, EffectViewsAndDriversAreQmlTypesOfTheModule) {
  QQmlEngine engine;
  useAppQmlModule(engine);
  // Declared after the engine, so the items are destroyed before it.
  auto root = load(engine, R"(
Item {
  property alias plain: plain
  property alias driven: driven
  EffectWidget {  // no driver: its start
    start: Effects.opacity(0); end: Effects.opacity(1)
    Rectangle { id: plain; width: 280; height: 120 }
  }
  AnimatedEffect {  // at its end from the start
    type: AnimatedEffect.Trigger; trigger: 1; startState: AnimatedEffect.UseCurrentValues
    duration: 300; curve: "easeInOut"
    EffectWidget {
      end: Effects.scale(0.5)
      Rectangle { id: driven; width: 280; height: 120 }
    }
  }
})");
  ASSERT_TRUE(root);
  auto* plain = root->property("plain").value<QQuickItem*>();
  auto* driven = root->property("driven").value<QQuickItem*>();
  EXPECT_EQ(plain->opacity(), 0.0);
  // The widget takes its child's size.
  EXPECT_EQ(plain->parentItem()->size(), QSizeF(280, 120));
  // Scaled by half about its centre: its box maps to the middle half.
  EXPECT_EQ(driven->mapRectToItem(driven->parentItem(), QRectF(0, 0, 280, 120)),
            QRectF(70, 30, 140, 60));
}

}  // namespace
}  // namespace meridale
