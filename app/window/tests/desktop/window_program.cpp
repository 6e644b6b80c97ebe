// The window and the tray as the program runs them, in a process of its own for the desktop
// tests: a frameless window with the title strip, the tray icon and its menu, the two modes.
//
//   window_program STORE [--tray]
//
// Reads commands from stdin ("enter-tray", "leave-tray") and reports on stdout its window
// ("window ID"), where the tray icon is ("tray-icon X Y W H"), where the menu's items are when it
// opens ("menu-item LABEL X Y W H"), focus changes ("focus 0|1") and the end of a switch
// ("switched"). Ends with 0 when the window is closed.
#include <QApplication>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

#include "box_store/box_store.h"
#include "qml_module/app_qml_module.h"
#include "window/window_services.h"

namespace {

void say(const QString& line) {
  std::cout << line.toStdString() << std::endl;
}

const char kPage[] = R"(
import QtQuick
import Meridale

Rectangle {
  id: page
  color: "#f6f7fb"
  property QtObject appWindow
  Rectangle {
    id: strip
    width: parent.width
    height: page.appWindow.windowToolbarHeight + 8
    color: "#e4e8f2"
    Text {
      anchors.verticalCenter: parent.verticalCenter
      x: 14
      text: "Meridale"
      font.pixelSize: 14
      color: "#1d2433"
    }
  }
  Text {
    anchors.centerIn: parent
    text: page.appWindow.showInSystemTray ? "Tray window" : "Regular window"
    font.pixelSize: 20
    color: "#1d2433"
  }
  WindowDragHandle {
    appWindow: page.appWindow
    visible: !page.appWindow.showInSystemTray
    width: parent.width
    height: page.appWindow.windowToolbarHeight + 8
  }
}
)";

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Meridale"));
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 2) {
    std::cerr << "usage: window_program STORE [--tray]" << std::endl;
    return 2;
  }
  using namespace meridale;
  std::unique_ptr<BoxStore> store = BoxStore::open(arguments[1]);
  Box& settings = store->openBox("settings");
  Box& general = store->openBox("general");
  general.put("is_first_run", false);
  if (arguments.contains(QStringLiteral("--tray"))) {
    settings.put("show_in_system_tray", true);
    settings.put("should_preserve_window_position", false);
  }

  QQuickWindow window;
  window.setTitle(QStringLiteral("Meridale"));
  window.setFramePosition({10, 10});
  window.resize(1280, 720);
  window.create();

  WindowServices services(window, [&settings] { return &settings; });
  AppWindow& appWindow = services.appWindow();
  appWindow.cacheWindowToolbarHeight();
  // As the program ends itself: Quit leaves the loop also when the window it closes is hidden.
  appWindow.setExitHandler(
      [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });

  QQmlEngine engine;
  useAppQmlModule(engine);
  QQmlComponent component(&engine);
  component.setData(kPage, QUrl(QStringLiteral("window_program.qml")));
  auto* page = qobject_cast<QQuickItem*>(
      component.createWithInitialProperties({{"appWindow", QVariant::fromValue(&appWindow)}}));
  if (page == nullptr) {
    std::cerr << component.errorString().toStdString() << std::endl;
    return 1;
  }
  page->setParentItem(window.contentItem());
  QObject::connect(window.contentItem(), &QQuickItem::widthChanged, page,
                   [&] { page->setSize(window.contentItem()->size()); });
  page->setSize(window.contentItem()->size());

  QtSystemTray& tray = services.tray();
  std::shared_ptr<SystemManager> systemManager =
      services.createSystemManager({.generalBox = [&general] { return &general; }, .goTo = {}});
  systemManager->init();
  appWindow.setupWindowManager();
  QObject::connect(window.contentItem(), &QQuickItem::heightChanged, page,
                   [&] { page->setSize(window.contentItem()->size()); });

  say(QStringLiteral("window %1").arg(window.winId()));
  QObject::connect(&appWindow, &AppWindow::windowFocusChanged,
                   [&] { say(QStringLiteral("focus %1").arg(appWindow.windowFocus() ? 1 : 0)); });

  // Where the icon is, once the tray host has embedded it.
  QTimer iconWatch;
  QObject::connect(&iconWatch, &QTimer::timeout, [&] {
    const QRect icon = tray.icon() != nullptr ? tray.icon()->geometry() : QRect();
    if (icon.isEmpty()) return;
    iconWatch.stop();
    say(QStringLiteral("tray-icon %1 %2 %3 %4")
            .arg(icon.x())
            .arg(icon.y())
            .arg(icon.width())
            .arg(icon.height()));
  });
  iconWatch.start(50);
  QTimer menuWatch;
  QObject::connect(&menuWatch, &QTimer::timeout, [&] {
    static bool shown = false;
    QMenu* menu = tray.menu();
    const bool visible = menu != nullptr && menu->isVisible();
    if (visible && !shown) {
      for (QAction* action : menu->actions()) {
        const QRect at = menu->actionGeometry(action).translated(menu->pos());
        say(QStringLiteral("menu-item %1 %2 %3 %4 %5")
                .arg(action->text().replace(' ', '_'))
                .arg(at.x())
                .arg(at.y())
                .arg(at.width())
                .arg(at.height()));
      }
    }
    shown = visible;
  });
  menuWatch.start(50);

  QSocketNotifier commands(0, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      commands.setEnabled(false);
      return;
    }
    if (line == "enter-tray" || line == "leave-tray") {
      [](SystemManager& manager, bool show) -> QCoro::Task<void> {
        co_await manager.toggleSystemTrayMode(show);
        say(QStringLiteral("switched"));
      }(*systemManager, line == "enter-tray");
    }
  });

  const int code = QApplication::exec();
  systemManager->dispose();
  return code;
}
