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
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"
#include "sheets/bottom_sheet_host.h"

namespace meridale::testing {

// Where bottom sheets show in view tests: a window (400 × 700 unless given) holding a page and a
// bottom-sheet host over it, the host's motion on a manual frame scheduler the test steps.
struct SheetHostScene {
  SheetHostScene() { scope.setLocale(AppLocale("en")); }

  // Builds and shows the scene (call through ASSERT_NO_FATAL_FAILURE). `objectParent`, when
  // given, becomes the views' object parent (a localisation scope the views look up); else the
  // scene's own English scope.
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
    QObject* made = component.beginCreate(engine.rootContext());
    if (made != nullptr) {
      made->setParent(objectParent != nullptr ? objectParent : &scope);
      component.completeCreate();
    }
    root.reset(qobject_cast<QQuickItem*>(made));
    ASSERT_TRUE(root) << component.errorString().toStdString();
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

  // The views' language unless the test gives a scope of its own.
  LocalizationScope scope{appLocalizationsDelegates()};
  QQmlEngine engine;
  FrameScheduler frames{FrameScheduler::Manual{}};
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  BottomSheetHost* host = nullptr;
  QQuickItem* page = nullptr;
};

}  // namespace meridale::testing
