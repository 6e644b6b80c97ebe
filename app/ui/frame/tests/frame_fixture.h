#pragma once

#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <vector>

#include <test_support/event_loop.h>

#include "app_router.h"
#include "box_store/box.h"
#include "box_store/box_store.h"
#include "frame/frame_context.h"
#include "frame/system_title.h"
#include "frames/frame_scheduler.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"
#include "shell/router.h"
#include "window_testing/no_op_window.h"

namespace meridale::testing {

// The window facility as the caption buttons see it.
class FakeWindowFacility final : public NoOpWindow {
 public:
  bool maximized = false;
  int minimizeCount = 0;
  int closeCount = 0;
  int maximizeCount = 0;
  int unmaximizeCount = 0;

  bool isMaximized() const override { return maximized; }
  void restore() override { unmaximize(); }
  void minimize() override { ++minimizeCount; }
  void maximize() override {
    ++maximizeCount;
    systemMaximizes(true);
  }
  void unmaximize() override {
    ++unmaximizeCount;
    systemMaximizes(false);
  }
  void close() override { ++closeCount; }
  QSizeF getSize() const override { return {360, 700}; }
  QRectF getBounds() const override { return {0, 0, 360, 700}; }

  // The window manager (a shortcut, a double click elsewhere) changes the state.
  void systemMaximizes(bool on) {
    maximized = on;
    notifyListeners([on](WindowListener& l) {
      if (on) {
        l.onWindowMaximize();
      } else {
        l.onWindowUnmaximize();
      }
    });
  }
};

class RecordingChrome final : public SystemChrome {
 public:
  struct Sent {
    QString label;
    QRgb color;
  };
  std::vector<Sent> sent;
  void setApplicationSwitcherDescription(const QString& label, QRgb color) override {
    sent.push_back({label, color});
  }
};

inline RouteDefinition frameRoute(std::string path) {
  RouteDefinition r;
  r.path = path;
  r.name = path;
  r.view = "RoutePlaceholderPage";
  return r;
}

// A window with the application's module, the frame's context over fakes (an in-memory box
// "settings", a 32-pixel title bar, a manual frame clock) and a router with a few pages.
class FrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scope.setLocale(AppLocale("en"));
    useAppQmlModule(engine);
    boxes = BoxStore::inMemory();
    settings = &boxes->openBox("settings");
    FrameContext* context = FrameContext::instance();
    context->setSettings(settings);
    context->setWindowToolbarHeight(32);
    context->setWindowManager(&facility);
    context->setSystemChrome(&chrome);
    context->setScheduler(&frames);
    context->setSessionRestoreFailed(false);
    context->setDismissSessionRestore({});
    ShellDefinition main{"main",
                         "",
                         {},
                         {frameRoute("/home"), frameRoute("/settings"), frameRoute("/changelogs"),
                          frameRoute("/sign-in")}};
    router = std::make_shared<Router>(
        std::make_shared<const RouteTable>(std::vector<ShellDefinition>{main}),
        Router::Options{.initialLocation = "/settings"});
    AppRouter::instance()->setRouter(router);
    window.resize(360, 700);
  }
  void TearDown() override {
    items.clear();
    drainEvents();
    AppRouter::instance()->setRouter(nullptr);
    FrameContext* context = FrameContext::instance();
    context->setWindowManager(nullptr);
    context->setSystemChrome(nullptr);
    context->setScheduler(nullptr);
    context->setSettings(nullptr);
    context->setDismissSessionRestore({});
  }

  // Makes `qml` (imports added) the window's content at `size`.
  QQuickItem* show(const QByteArray& qml, QSizeF size = {360, 700}) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Meridale\n" + qml, QUrl("frame.qml"));
    // Made under the scope, as the program makes its views under the root's.
    QObject* made = component.beginCreate(engine.rootContext());
    if (made != nullptr) {
      made->setParent(&scope);
      component.completeCreate();
    }
    auto* item = qobject_cast<QQuickItem*>(made);
    EXPECT_TRUE(item) << component.errorString().toStdString();
    if (item == nullptr) return nullptr;
    items.emplace_back(item);
    window.resize(size.toSize());
    item->setParentItem(window.contentItem());
    item->setSize(size);
    if (!window.isVisible()) {
      window.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Polishes (rows, columns) and draws, as a frame would.
    window.grabWindow();
    return item;
  }

  static QQuickItem* find(QQuickItem* item, const QString& objectName) {
    return findItem(item, objectName);
  }
  // The item's rectangle in window coordinates.
  static QRectF rectOf(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  QImage grab() { return window.grabWindow(); }
  // Taps a kit control (a well, or a button widget over one) as assistive technology does.
  static void tap(QObject* control) {
    QObject* well = control->property("well").value<QObject*>();
    QMetaObject::invokeMethod(well ? well : control, "simulateTap");
  }

  // The views' language (English unless a test sets another); outlives the views.
  LocalizationScope scope{appLocalizationsDelegates()};
  QQmlEngine engine;
  QQuickWindow window;
  FrameScheduler frames{FrameScheduler::Manual{}};
  FakeWindowFacility facility;
  RecordingChrome chrome;
  std::unique_ptr<BoxStore> boxes;
  Box* settings = nullptr;
  std::shared_ptr<Router> router;
  std::vector<std::unique_ptr<QQuickItem>> items;
};

// Colours within one step per channel.
inline ::testing::AssertionResult near(QColor actual, QColor expected) {
  const auto close = [](int a, int b) { return std::abs(a - b) <= 1; };
  if (close(actual.red(), expected.red()) && close(actual.green(), expected.green()) &&
      close(actual.blue(), expected.blue()) && close(actual.alpha(), expected.alpha())) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " is not "
                                       << expected.name(QColor::HexArgb).toStdString();
}

}  // namespace meridale::testing
