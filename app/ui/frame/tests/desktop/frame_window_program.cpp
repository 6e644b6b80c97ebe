// A frameless window with the page frame over the real window-management facility, for the
// desktop tests: the system title handler, a scaffold announcing "Home" and the caption
// buttons at the top right.
//
//   frame_window_program
//
// Reports on stdout its window ("window ID") and every change of the caption row's maximised
// state ("maximized 0|1").
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <iostream>

#include "frame/frame_context.h"
#include "frame/system_title.h"
#include "frame/window_button_items.h"
#include "qml_module/app_qml_module.h"
#include "window/qt_window_manager.h"

namespace {

const char kPage[] = R"(
import QtQuick
import Meridale

Rectangle {
  color: Theme.scaffoldBackground
  SystemTitleHandler {}
  CustomScaffold {
    anchors.fill: parent
    systemTitle: "Home"
    appBar: AdaptiveAppBar { title: "Home" }
  }
  WindowButtons {
    objectName: "buttons"
    anchors.top: parent.top
    anchors.right: parent.right
    animated: false
  }
}
)";

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Meridale"));
  using namespace meridale;

  QQuickWindow window;
  // The starting title has no page part, so a test that later reads "Meridale | Home" knows the
  // page's title came through.
  window.setTitle(QStringLiteral("Meridale"));
  window.resize(360, 700);
  // Creates the platform window without showing it, before the manager is put over it.
  window.create();
  QtWindowManager manager(window);
  manager.setTitleBarStyle(TitleBarStyle::hidden, true);
  WindowTitleChrome chrome([&manager](const QString& label) { manager.setTitle(label); });
  FrameContext* frame = FrameContext::instance();
  // The context is filled before the page is created, so the page's items find the manager, chrome
  // and toolbar height in place from the start.
  frame->setWindowManager(&manager);
  frame->setSystemChrome(&chrome);
  frame->setWindowToolbarHeight(manager.getTitleBarHeight());

  QQmlEngine engine;
  useAppQmlModule(engine);
  QQmlComponent component(&engine);
  // The page is compiled from memory; the URL only serves as its base and as the name shown in
  // error messages.
  component.setData(kPage, QUrl(QStringLiteral("frame_window_program.qml")));
  auto* page = qobject_cast<QQuickItem*>(component.create());
  if (page == nullptr) {
    std::cerr << component.errorString().toStdString() << std::endl;
    return 1;
  }
  page->setParentItem(window.contentItem());
  page->setSize(window.contentItem()->size());
  // The page is not anchored to the content item, so its size is copied by hand at each change.
  // Width and height have separate signals, and both are needed. Passing page as context ends the
  // connection with it.
  QObject::connect(window.contentItem(), &QQuickItem::widthChanged, page,
                   [&] { page->setSize(window.contentItem()->size()); });
  QObject::connect(window.contentItem(), &QQuickItem::heightChanged, page,
                   [&] { page->setSize(window.contentItem()->size()); });
  auto* buttons = page->findChild<QQuickItem*>(QStringLiteral("buttons"));
  auto* state = qobject_cast<WindowButtonsState*>(buttons->property("state").value<QObject*>());
  // std::endl flushes each line, which matters because the output of a program read through a pipe
  // is otherwise buffered and the waiting test would not see it.
  QObject::connect(state, &WindowButtonsState::maximizedChanged, [state] {
    std::cout << "maximized " << (state->maximized() ? 1 : 0) << std::endl;
  });
  window.show();
  // Printed after show(), so a test that waits for this line starts once the window has been asked
  // to appear. The ID is decimal, as the test's toUInt() expects.
  std::cout << "window " << window.winId() << std::endl;
  const int result = application.exec();
  // FrameContext::instance() outlives this function, while manager and chrome are locals, so their
  // pointers are taken out before they are destroyed.
  frame->setWindowManager(nullptr);
  frame->setSystemChrome(nullptr);
  return result;
}
