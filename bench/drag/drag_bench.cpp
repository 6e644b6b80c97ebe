#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <time.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <qml_testing/inert_view_services.h>
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

// The user's own card above a list of cards in five zones, in home's rows: the list builds the
// rows in view and 400 px beyond (its cache buffer).
const char* kCards = R"(
import QtQuick
import Meridale
EffectiveTimeControlsProvider {
  id: root
  property int count: 20
  readonly property Item own: own
  width: 360; height: 700
  readonly property var zones: ["Asia/Tokyo", "Europe/Paris", "America/New_York", "Asia/Kolkata",
                                "Australia/Sydney"]
  readonly property var places: [[35.7, 139.7], [48.9, 2.35], [40.7, -74.0], [22.6, 88.4],
                                 [-33.9, 151.2]]
  function entityOf(index, zone) {
    return {id: "e" + index, owner: "u", roles: {u: "owner"}, name: "Person " + index,
            colorKey: "basil", userLocation: {type: "timezone", timezone: root.zones[zone],
            latitude: root.places[zone][0], longitude: root.places[zone][1]}}
  }
  Column {
    EntityCard {
      id: own
      width: 360; margin: ({left: 0, top: 4, right: 0, bottom: 4})
      entity: root.entityOf(-1, 1)
      sliderSlid: function() {}
    }
    ListView {
      width: 360; height: 700 - own.height
      clip: true
      cacheBuffer: 400
      model: root.count
      // Each card in a row that clips it, as home's list shows them.
      delegate: Item {
        required property int index
        width: 360; height: card.implicitHeight
        clip: true
        RowBackdrop {
          anchors.fill: parent
          moment: card.cardState.shownHour
        }
        EntityCard {
          id: card
          width: 360; margin: ({left: 0, top: 4, right: 0, bottom: 4})
          entity: root.entityOf(index, index % 5)
          sliderSlid: function() {}
        }
        RowBackdrop {
          anchors.fill: parent
          moment: card.cardState.shownHour
        }
      }
    }
  }
})";

// The floor: the same list as plain Qt Quick cards of the same size, each a rounded rectangle
// with its name, its time as a label and a Slider showing that time; the own card's Slider is
// the one dragged and every card follows it.
const char* kFloor = R"(
import QtQuick
import QtQuick.Controls.Basic
Item {
  id: root
  property int count: 20
  readonly property Item own: own.slider
  width: 360; height: 700
  component Card: Rectangle {
    id: card
    property int index: 0
    property real shift: index < 0 ? 0 : index % 5 * 0.2
    property alias slider: slider
    property real value: (root.own.value + shift) % 1
    width: 360; height: 118
    color: "#1d2b45"; radius: 16
    Label {
      x: 12; y: 10; color: "white"; font.pixelSize: 16
      text: "Person " + card.index
    }
    Label {
      x: 12; y: 34; color: "white"; font.pixelSize: 24
      text: Math.floor(card.value * 24) + ":" + ("0" + Math.floor(card.value * 1440) % 60).slice(-2)
    }
    Slider {
      id: slider
      x: 0; y: 66; width: 360; height: 52
      stepSize: 1 / 96
      // The own card's is the one dragged; the others show the time their card shows.
      value: card.index < 0 ? 0.3 : card.value
    }
  }
  Column {
    Card { id: own; index: -1 }
    ListView {
      width: 360; height: 700 - 118
      clip: true
      cacheBuffer: 400
      model: root.count
      delegate: Card { required property int index; slider.enabled: false }
    }
  }
})";

double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Work per frame (ms of the whole process's CPU) by case, for the table at the end.
std::map<std::string, double>& figures() {
  static std::map<std::string, double> all;
  return all;
}

struct Scene {
  QQmlEngine engine;
  QQuickWindow window;
  QQmlComponent component{&engine};
  QQuickItem* root = nullptr;
  QQuickItem* slider = nullptr;
  // Last, so that the cards go first, while their window and engine are still there.
  std::unique_ptr<LocalizationScope> scope;

  Scene(const char* qml, int count, bool cards) {
    if (cards) {
      scope = std::make_unique<LocalizationScope>(appLocalizationsDelegates());
      scope->setLocale(AppLocale("en"));
      useAppQmlModule(engine);
    }
    component.setData(qml, QUrl(QStringLiteral("list.qml")));
    root = qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext()));
    if (root == nullptr) qFatal("%s", qPrintable(component.errorString()));
    if (scope) root->setParent(scope.get());
    root->setProperty("count", count);
    component.completeCreate();
    root->setParentItem(window.contentItem());
    auto* own = root->property("own").value<QQuickItem*>();
    slider = cards ? own->property("slider").value<QQuickItem*>() : own;
    window.resize(360, 700);
    window.show();
    (void)window.grabWindow();
  }
  ~Scene() {
    if (!scope) delete root;
  }

  void mouse(QEvent::Type type, double x) {
    const QPointF at = slider->mapToScene(QPointF(x, slider->height() / 2));
    QMouseEvent event(type, at, at, at, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QGuiApplication::sendEvent(&window, &event);
  }
};

// A drag back and forth along the own card's slider, 4 px (about one 15-minute step) a frame:
// each iteration is one move and the frame it is drawn in (software scene graph, the whole
// window). Reports the process's CPU per frame, every thread's work included.
void drag(benchmark::State& state, const char* qml, bool cards, const char* name) {
  const int count = static_cast<int>(state.range(0));
  Scene scene(qml, count, cards);
  double x = 60;
  double direction = 1;
  scene.mouse(QEvent::MouseButtonPress, x);
  for (int i = 0; i < 8; ++i) scene.mouse(QEvent::MouseMove, x += 2);
  (void)scene.window.grabWindow();
  // A first pass paints what the drag shows at all; the measured ones show the same again.
  for (int i = 0; i < 140; ++i) {
    if (x > 320 || x < 40) direction = -direction;
    scene.mouse(QEvent::MouseMove, x += 4 * direction);
    (void)scene.window.grabWindow();
  }
  // A drag that moved nothing would measure nothing.
  const QVariant moved = scene.slider->property(cards ? "currentValue" : "value");
  if (!moved.isValid() || moved.toDouble() == 0.3) state.SkipWithError("the drag moved nothing");
  const double start = processCpuMs();
  for (auto _ : state) {
    if (x > 320 || x < 40) direction = -direction;
    scene.mouse(QEvent::MouseMove, x += 4 * direction);
    benchmark::DoNotOptimize(scene.window.grabWindow());
  }
  const double perFrame = (processCpuMs() - start) / double(state.iterations());
  scene.mouse(QEvent::MouseButtonRelease, x);
  state.counters["cpu_ms_per_frame"] = perFrame;
  figures()[std::string(name) + "/" + std::to_string(count)] = perFrame;
}

void BM_DragOverCards(benchmark::State& state) {
  drag(state, kCards, true, "cards");
}
void BM_DragOverFloor(benchmark::State& state) {
  drag(state, kFloor, false, "floor");
}
BENCHMARK(BM_DragOverFloor)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragOverCards)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runOffscreenBenchmarks(
      argc, argv, {.finish = [](std::size_t) {
        // Side by side: the cards' work per frame against the floor's.
        std::printf("\n%-8s %14s %14s %8s\n", "cards", "ms/frame", "floor ms", "ratio");
        for (const int count : {5, 20, 100}) {
          const auto& all = meridale::figures();
          const auto ours = all.find("cards/" + std::to_string(count));
          const auto floor = all.find("floor/" + std::to_string(count));
          if (ours == all.end() || floor == all.end()) continue;
          std::printf("%-8d %14.3f %14.3f %8.2f\n", count, ours->second, floor->second,
                      ours->second / floor->second);
        }
        return 0;
      }});
}
