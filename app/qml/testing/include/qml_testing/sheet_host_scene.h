#pragma once

#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTest>

#include <memory>

#include "frames/frame_scheduler.h"
#include "qml_module/app_qml_module.h"
#include "sheets/bottom_sheet_host.h"

namespace meridale::testing {

// Where bottom sheets show in view tests: a window (400 × 700 unless given) holding a page and a
// bottom-sheet host over it, the host's motion on a manual frame scheduler the test steps.
struct SheetHostScene {
  // Builds and shows the scene (call through ASSERT_NO_FATAL_FAILURE). `objectParent`, when
  // given, becomes the views' object parent (a localisation scope the views look up).
  void show(QObject* objectParent = nullptr, QSize size = QSize(400, 700)) {
    useAppQmlModule(engine);
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import Meridale
Item {
  property alias host: host
  property alias page: page
  Item { id: page; anchors.fill: parent }
  BottomSheetHost { id: host; anchors.fill: parent }
})",
                      QUrl(QStringLiteral("sheet_host_scene.qml")));
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    if (objectParent != nullptr) root->setParent(objectParent);
    host = root->property("host").value<BottomSheetHost*>();
    host->setScheduler(&frames);
    page = root->property("page").value<QQuickItem*>();
    root->setSize(size);
    root->setParentItem(window.contentItem());
    window.resize(size);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Removes the views (before whatever they were given goes).
  void tearDown() {
    if (root) root->setParent(nullptr);
    root.reset();
  }

  QQmlEngine engine;
  FrameScheduler frames{FrameScheduler::Manual{}};
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  BottomSheetHost* host = nullptr;
  QQuickItem* page = nullptr;
};

}  // namespace meridale::testing
