#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <qml_testing/inert_view_services.h>
#include "offscreen/widget_renderer.h"
#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

// A place card as a share picture shows it: a sky, the place, its time and date, two chips.
constexpr const char* kCard = R"(import QtQuick
import Meridale
Rectangle {
  width: 360; height: 220; radius: 16; color: "#1d1b20"
  Sky { x: 0; y: 0; width: 360; height: 120; hour: 14.2; sunrise: 6.5; noon: 12.8; sunset: 19.1 }
  Text { x: 16; y: 16; text: "Lisbon"; color: "white"; font.pixelSize: 22; font.bold: true }
  Text { x: 16; y: 46; text: "Portugal · WET"; color: "white"; font.pixelSize: 13 }
  Text { x: 16; y: 132; text: "14:12"; color: "white"; font.pixelSize: 40 }
  Text { x: 16; y: 184; text: "Friday, 18 December · 1 h behind"; color: "#cac4d0"; font.pixelSize: 14 }
  Repeater {
    model: ["Home", "Family"]
    Rectangle {
      x: 220 + index * 66; y: 140; width: 60; height: 26; radius: 13; color: "#4a4458"
      Text { anchors.centerIn: parent; text: modelData; color: "white"; font.pixelSize: 12 }
    }
  }
})";

struct Fixture {
  Fixture() : component(&engine) {
    useAppQmlModule(engine);
    component.setData(kCard, QUrl(QStringLiteral("card.qml")));
  }
  QQmlEngine engine;
  QQmlComponent component;
};

// One share picture: a private tree built, laid out and painted at 1024 wide, encoded as PNG
// (without the fixed settle wait).
void BM_RenderCardToPng(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    OffscreenRender render(fixture.engine, RenderMedia{});
    render.build(fixture.component);
    const QImage image = render.paint();
    benchmark::DoNotOptimize(WidgetRenderer::encodePng(image));
  }
}
BENCHMARK(BM_RenderCardToPng)->Unit(benchmark::kMillisecond);

// The same without the encoding.
void BM_RenderCard(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    OffscreenRender render(fixture.engine, RenderMedia{});
    render.build(fixture.component);
    benchmark::DoNotOptimize(render.paint());
  }
}
BENCHMARK(BM_RenderCard)->Unit(benchmark::kMillisecond);

// Only the encoding of the 1024 × 626 picture.
void BM_EncodePng(benchmark::State& state) {
  Fixture fixture;
  OffscreenRender render(fixture.engine, RenderMedia{});
  render.build(fixture.component);
  const QImage image = render.paint();
  for (auto _ : state) benchmark::DoNotOptimize(WidgetRenderer::encodePng(image));
  state.counters["width"] = image.width();
  state.counters["height"] = image.height();
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
  }
  return meridale::bench::runBenchmarksIn<QGuiApplication>(argc, argv);
}
