#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <memory>

#include <qml_testing/inert_view_services.h>
#include "frame/frame_context.h"
#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

// A settings page as the program shows it: the scaffold, its app bar with a back button and an
// action, a body of rows, the caption buttons over the title strip.
constexpr char kPage[] = R"(
import QtQuick
import Meridale
Item {
  CustomScaffold {
    anchors.fill: parent
    systemTitle: "Settings"
    appBar: AdaptiveAppBar {
      title: "Settings"
      leading: TazelBackButton {}
      actions: [ AppBarButton { icon: "more_vert"; action: () => {} } ]
    }
    Column {
      x: 16; y: 16; spacing: 12
      Repeater {
        model: 12
        Rectangle {
          width: 328; height: 40; radius: 12; color: Theme.colors.surfaceContainerHigh
          Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "Row " + index
                 color: Theme.colors.onSurface; font.pixelSize: 15 }
        }
      }
    }
  }
  WindowButtons { anchors.top: parent.top; anchors.right: parent.right }
}
)";

struct Page {
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;

  Page(int width, int height) {
    useAppQmlModule(engine);
    FrameContext::instance()->setWindowToolbarHeight(32);
    QQmlComponent component(&engine);
    component.setData(kPage, QUrl(QStringLiteral("page.qml")));
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!root) qFatal("%s", qPrintable(component.errorString()));
    root->setParentItem(window.contentItem());
    resize(width, height);
    window.show();
    window.grabWindow();
  }
  void resize(int width, int height) {
    window.resize(width, height);
    root->setSize(QSizeF(width, height));
  }
};

// The whole 800 × 700 page drawn once (the software scene graph, as under the test platform).
void BM_ScaffoldPageRepaint(benchmark::State& state) {
  Page page(800, 700);
  QImage frame;
  for (auto _ : state) {
    frame = page.window.grabWindow();
    benchmark::DoNotOptimize(frame.constBits());
  }
  // Device pixels drawn per frame (1600 × 1400 at pixel ratio 2).
  state.counters["pixels"] = frame.width() * frame.height();
}
BENCHMARK(BM_ScaffoldPageRepaint)->Unit(benchmark::kMillisecond);

// One resize step across the threshold (600 ↔ 601): the page turns into the centred column or
// back, laid out and drawn.
void BM_ResizeAcrossWideThreshold(benchmark::State& state) {
  Page page(600, 700);
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    page.resize(wide ? 601 : 600, 700);
    QImage frame = page.window.grabWindow();
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_ResizeAcrossWideThreshold)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  qputenv("QT_QUICK_BACKEND", "software");
  qputenv("QT_SCALE_FACTOR", "2");
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
