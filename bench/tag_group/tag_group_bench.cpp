#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <core/time/world_map.h>
#include <views/time_controls.h>

#include <qml_testing/inert_view_services.h>
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// Five places, four of them in the group, and the user in Berlin, as home shows a tag's group.
const char* kGroup = R"(
import QtQuick
import Meridale
EffectiveTimeControlsProvider {
  width: 360; height: 200
  property var people: [
    {id: "a", owner: "u", roles: {u: "owner"}, name: "Aiko", userLocation: {type: "timezone", timezone: "Asia/Tokyo"}},
    {id: "b", owner: "u", roles: {u: "owner"}, name: "Mum", userLocation: {type: "timezone", timezone: "Europe/Lisbon"}},
    {id: "c", owner: "u", roles: {u: "owner"}, name: "Sam", userLocation: {type: "timezone", timezone: "America/New_York"}},
    {id: "d", owner: "u", roles: {u: "owner"}, name: "Priya", userLocation: {type: "timezone", timezone: "Asia/Kolkata"}},
    {id: "e", owner: "u", roles: {u: "owner"}, name: "Lima", userLocation: {type: "timezone", timezone: "America/Lima"}}
  ]
  FullBulkTagEntityCard {
    width: 360; margin: ({left: 0, top: 4, right: 0, bottom: 4})
    tags: ["work"]; entities: parent.people; tagsByEntity: ({a: ["work"], c: ["work"], d: ["work"], e: ["work"]})
    viewer: ({id: "me", owner: "u", roles: {u: "owner"}, name: "Me", userLocation: {type: "timezone", timezone: "Europe/Berlin"}})
    store: parent.store
  }
})";

Entity viewer() {
  return Entity::fromJson(
      Json{{"id", "me"},
           {"owner", "u"},
           {"roles", {{"u", "owner"}}},
           {"name", "Me"},
           {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Berlin"}}}});
}

struct Scene {
  QQmlEngine engine;
  QQuickWindow window;
  QQmlComponent component{&engine};
  QQuickItem* root = nullptr;
  TimeControlsStore* store = nullptr;
  // Last, so that the card goes first, while its window and engine are still there.
  LocalizationScope scope{appLocalizationsDelegates()};

  Scene() {
    scope.setLocale(AppLocale("en"));
    useAppQmlModule(engine);
    component.setData(kGroup, QUrl(QStringLiteral("group.qml")));
    root = qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext()));
    if (root == nullptr) qFatal("%s", qPrintable(component.errorString()));
    root->setParent(&scope);
    component.completeCreate();
    root->setParentItem(window.contentItem());
    store = root->property("store").value<TimeControlsStore*>();
    window.resize(360, 200);
    window.show();
    (void)window.grabWindow();
  }
};

// The instant `step` quarter hours after 2025-01-15 00:00 UTC shown, and with `render` the frame
// it is drawn in. Apart so that `valgrind --tool=callgrind --toggle-collect='*scrubStep*'`
// counts exactly the timed work.
[[gnu::noinline]] void scrubStep(Scene& scene, const Entity& me, int step, bool render) {
  static const auto berlin = WorldMap::getLocation("Europe/Berlin");
  scene.store->setCustomDateTime(berlin->at(TimePoint{1736899200000ms} + step * 15min), me);
  if (render) benchmark::DoNotOptimize(scene.window.grabWindow());
}

// One scrub step of 15 minutes across the group's day and back, as a drag on a card above it
// moves the shared instant: "state" is the store, the group's times, the card's bindings (the
// inks of its title and clock among them); "frame" adds the polish, sync and software render
// of the window. A first pass over the same hours warms what a drag to and fro meets again.
void scrub(benchmark::State& state, bool render) {
  Scene scene;
  const Entity me = viewer();
  int step = 0, direction = 1;
  auto next = [&] {
    if (step + direction < 0 || step + direction > 95) direction = -direction;
    step += direction;
    return step;
  };
  const auto berlin = WorldMap::getLocation("Europe/Berlin");
  for (int i = 0; i < 2 * 96; ++i) {
    scene.store->setCustomDateTime(berlin->at(TimePoint{1736899200000ms} + next() * 15min), me);
    (void)scene.window.grabWindow();
  }
  for (auto _ : state) scrubStep(scene, me, next(), render);
}
void BM_ScrubGroupCardState(benchmark::State& state) {
  scrub(state, false);
}
void BM_ScrubGroupCardFrame(benchmark::State& state) {
  scrub(state, true);
}
BENCHMARK(BM_ScrubGroupCardState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrubGroupCardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test; the user is in Berlin.
  meridale::testing::InertViewScope views;
  meridale::TimeViewServices time = views.time();
  time.userLocation = [] { return meridale::WorldMap::getLocation("Europe/Berlin"); };
  views.scope().provide(std::move(time));
  qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
