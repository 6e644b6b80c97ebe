/*
 * Times two parts of opening the tray window: working out its place and size, and the way from an
 * icon press to a drawn frame. The first runs on made-up displays with fixed answers, so no
 * desktop is asked for its screens. The second joins a real window to in-memory settings, presses
 * the icon through the backend and pumps the event loop until a frame is swapped. Its time is set
 * by hand, so hiding the window between presses does not count.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "box_store/box_store.h"
#include "window/app_window.h"
#include "window/platform_tray_helper.h"
#include "window/qt_screen_retriever.h"
#include "window/qt_window_manager.h"
#include "window/system_manager.h"
#include "window/window_geometry.h"

namespace meridale {
namespace {

// Two displays side by side: the left spans x 0 to 1920 and loses 40 units at the bottom, the
// right spans 1920 to 3200 and loses 40 at its right edge. The cursor at (2500, 1000) lies on the
// right one.
class TwoScreens final : public ScreenRetriever {
 public:
  static Display screen(QString id, QRectF full, QRectF work) {
    Display display;
    display.id = std::move(id);
    display.size = full.size();
    display.visiblePosition = work.topLeft();
    display.visibleSize = work.size();
    display.scaleFactor = 1.5;
    // The origin is scaled along with the size: the right display's (1920, 0, 1280, 1024) becomes
    // (2880, 0, 1920, 1536).
    display.displayRect =
        QRectF(full.x() * 1.5, full.y() * 1.5, full.width() * 1.5, full.height() * 1.5);
    return display;
  }
  Display getPrimaryDisplay() const override { return displays.front(); }
  std::vector<Display> getAllDisplays() const override { return displays; }
  QPointF getCursorScreenPoint() const override { return {2500, 1000}; }
  std::optional<Display> getDisplayUnderMouse() const override { return std::nullopt; }

  std::vector<Display> displays{screen("left", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}),
                                screen("right", {1920, 0, 1280, 1024}, {1920, 0, 1240, 1024})};
};

// Where the tray window goes: the display the user works on, its taskbar, the size that fits
// and the corner next to the icon.
void BM_TrayWindowPlacement(benchmark::State& state) {
  TwoScreens screens;
  const PlatformTrayHelper placement(screens);
  for (auto _ : state) {
    const Display display = placement.displayForInteraction();
    const SystemTrayInfo tray = placement.getSystemTray(display);
    const QSizeF size = PlatformTrayHelper::fitToDisplay(display, systemTrayDefaultWindowSize);
    const QPointF at = placement.calculateWindowPosition(display, QPointF(3150, 1000), size);
    benchmark::DoNotOptimize(tray);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_TrayWindowPlacement);

// A press on the tray icon in the tray-window mode, with the window hidden, to the first frame
// of the window on screen.
void BM_TrayToggleToFirstFrame(benchmark::State& state) {
  // Declared first so that it is destroyed last: the callbacks handed to the window and the
  // manager below refer to its boxes.
  std::unique_ptr<BoxStore> store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  Box& general = store->openBox("general");
  settings.put("show_in_system_tray", true);
  settings.put("should_preserve_window_position", false);
  general.put("is_first_run", false);

  QQuickWindow window;
  window.create();
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\nRectangle { width: 360; height: 700; color: '#f6f7fb'\n"
      "  Text { anchors.centerIn: parent; text: 'Meridale'; font.pixelSize: 24 } }",
      QUrl());
  // setParentItem sets the visual parent, not the owner. The pointer frees the item, and does so
  // before the window and engine because it is declared after them.
  std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
  page->setParentItem(window.contentItem());

  QtWindowManager manager(window);
  QtScreenRetriever screens;
  PlatformTrayHelper placement(screens);
  AppWindow appWindow(manager, placement, [&settings] { return &settings; });
  appWindow.setupWindowManager();
  class NoTray final : public SystemTray {
    void setIcon(const QString&, bool) override {}
    void setToolTip(const QString&) override {}
    void setContextMenu(std::vector<TrayMenuItem>) override {}
    void popUpContextMenu() override {}
    std::optional<QRectF> getBounds() const override { return std::nullopt; }
    void destroy() override {}
  } tray;
  SystemManager systemManager(appWindow, createTrayIconBackend(tray, screens),
                              {.generalBox = [&general] { return &general; }});
  systemManager.init();

  bool framed = false;
  QObject::connect(&window, &QQuickWindow::frameSwapped, [&framed] { framed = true; });
  for (auto _ : state) {
    // Cleared before the press, so that a frame from the previous round does not end the wait at
    // once.
    framed = false;
    QElapsedTimer timer;
    timer.start();
    systemManager.backend().onTrayIconMouseDown();
    while (!framed && timer.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    // This does not leave the body: the window is still closed below, and the loop ends at its
    // next check.
    if (!framed) state.SkipWithError("no frame");
    // Hides the window again and lets the pending events run, so that the next press opens it
    // afresh.
    appWindow.closeWindow();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}
BENCHMARK(BM_TrayToggleToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarksIn<QApplication>(argc, argv);
}
