#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <vector>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <qml_testing/inert_view_services.h>
#include "core/time/world_map.h"
#include "entity_card_state.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"
#include "utils/extensions.h"
#include "utils/wall_clock/wall_clock.h"
#include "views/time_controls.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

const char* kCard = R"(
import QtQuick
import Meridale
EntityCard {
  width: 360; margin: ({left: 0, top: 4, right: 0, bottom: 4})
  property string zone: "Asia/Tokyo"
  property int index: 0
  entity: ({id: "e" + index, owner: "u", roles: {u: "owner"}, name: "Person " + index,
            colorKey: "basil", userLocation: {type: "timezone", timezone: zone,
            latitude: 35.7, longitude: 139.7}})
  sliderSlid: function() {}
})";

const char* kZones[] = {"Asia/Tokyo", "Europe/Paris", "America/New_York", "Asia/Kolkata",
                        "Australia/Sydney"};

// One window with its own store, as a page gives its cards, under an English localisation scope
// as the program builds its pages under the root's.
struct Scene {
  QQmlEngine engine;
  QQuickWindow window;
  QQmlComponent component{&engine};
  QQuickItem* column = nullptr;
  TimeControlsStore* store = nullptr;
  // Last, so that the cards it holds go first, while their window and engine are still there.
  LocalizationScope scope{appLocalizationsDelegates()};

  explicit Scene(QSize size) {
    scope.setLocale(AppLocale("en"));
    useAppQmlModule(engine);
    component.setData(kCard, QUrl(QStringLiteral("card.qml")));
    QQmlComponent provider(&engine);
    provider.setData("import QtQuick\nimport Meridale\nEffectiveTimeControlsProvider { Column {} }",
                     QUrl(QStringLiteral("provider.qml")));
    auto* root = qobject_cast<QQuickItem*>(provider.beginCreate(engine.rootContext()));
    root->setParent(&scope);
    provider.completeCreate();
    root->setParentItem(window.contentItem());
    root->setSize(size);
    column = root->childItems().front();
    store = root->property("store").value<TimeControlsStore*>();
    window.resize(size);
    window.show();
  }

  QQuickItem* addCard(int index) {
    auto* card = qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext()));
    card->setProperty("index", index);
    card->setProperty("zone", QString::fromLatin1(kZones[index % 5]));
    card->setParent(&scope);
    card->setParentItem(column);
    component.completeCreate();
    return card;
  }
};

// One more card and the frame it is drawn in (the software scene graph). Apart so that
// `valgrind --tool=callgrind --toggle-collect='*buildAndPaint*'` counts exactly the timed work.
[[gnu::noinline]] QQuickItem* buildAndPaint(Scene& scene, int index) {
  QQuickItem* card = scene.addCard(index);
  benchmark::DoNotOptimize(scene.window.grabWindow());
  return card;
}

// Building one more card as a list does: cards of each zone have warmed the caches (types,
// fonts, clock texts) and the list's other cards keep the minute clock, and with it the watch
// on the device's zone, armed.
void BM_BuildAndPaintOneCard(benchmark::State& state) {
  Scene scene({360, 130});
  const WallClock::ListenerId listOfCards =
      WallClocks::shared().of(WallClockMode::minute).addListener([] {});
  for (int i = 0; i < 5; ++i) {
    QQuickItem* card = scene.addCard(1000 + i);
    (void)scene.window.grabWindow();
    delete card;
  }
  int index = 0;
  for (auto _ : state) {
    QQuickItem* card = buildAndPaint(scene, index++);
    state.PauseTiming();
    // Its nodes go with the next frame: drawn here, that frame is no part of the next card.
    delete card;
    (void)scene.window.grabWindow();
    state.ResumeTiming();
  }
  WallClocks::shared().of(WallClockMode::minute).removeListener(listOfCards);
}
BENCHMARK(BM_BuildAndPaintOneCard)->Unit(benchmark::kMillisecond);

// The same card as the first of its window, every clock disarmed between two: the types are
// loaded, but each card arms the minute clock and the zone watch again.
void BM_BuildAndPaintLoneCard(benchmark::State& state) {
  Scene scene({360, 130});
  int index = 0;
  for (auto _ : state) {
    QQuickItem* card = buildAndPaint(scene, index++);
    state.PauseTiming();
    delete card;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildAndPaintLoneCard)->Unit(benchmark::kMillisecond);

// A scrub frame: the pinned instant moves by one slider step and 50 cards follow. "state" is
// our work (the store, 50 cards worked out again, bindings); "frame" adds the scene graph's
// polish, sync and the software render of the 360 × 700 window they scroll in.
void scrub(benchmark::State& state, bool render) {
  Scene scene({360, 700});
  std::vector<QQuickItem*> cards;
  for (int i = 0; i < 50; ++i) cards.push_back(scene.addCard(i));
  auto* focal = cards.front()->property("cardState").value<EntityCardState*>();
  const Entity entity = *focal->entityValue();
  const auto zone = entity.location();
  double fraction = 0.3;
  for (auto _ : state) {
    fraction += 1.0 / 96;
    if (fraction > 0.9) fraction = 0.3;
    scene.store->setCustomDateTime(toDateTime(fraction, *zone), entity);
    if (render) benchmark::DoNotOptimize(scene.window.grabWindow());
  }
}
void BM_ScrubFiftyCardsState(benchmark::State& state) {
  scrub(state, false);
}
void BM_ScrubFiftyCardsFrame(benchmark::State& state) {
  scrub(state, true);
}
BENCHMARK(BM_ScrubFiftyCardsState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrubFiftyCardsFrame)->Unit(benchmark::kMillisecond);

// Heap per card beyond shared caches: 100 cards built and drawn once, after a first card has
// warmed the caches (fonts, sky timelines, glow discs, blurred text).
void BM_MemoryPerCard(benchmark::State& state) {
  for (auto _ : state) {
    Scene scene({360, 700});
    delete scene.addCard(999);
    (void)scene.window.grabWindow();
    const std::size_t before = mallinfo2().uordblks;
    std::vector<QQuickItem*> cards;
    for (int i = 0; i < 100; ++i) cards.push_back(scene.addCard(i));
    (void)scene.window.grabWindow();
    const std::size_t after = mallinfo2().uordblks;
    state.counters["kb_per_card"] = static_cast<double>(after - before) / 100.0 / 1024.0;
  }
}
BENCHMARK(BM_MemoryPerCard)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
