/*
 * Times the making of a passport card's share picture, from loaded QML to PNG bytes. Each
 * benchmark passes its card's QML to renderToPng, which sets up one fixture and then builds,
 * paints and encodes a new tree in each pass. The fixture provides the view services first, then
 * gives the engine the app's module, and only then loads the QML.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <core/time/world_map.h>
#include <views/time_controls.h>

#include <qml_testing/inert_view_services.h>
#include <share/share_view_services.h>
#include "offscreen/widget_renderer.h"
#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

// As the share actions build them: 460 wide, square corners, the details shown.
constexpr const char* kEntity = R"(import QtQuick
import Meridale
EntityPassportCard {
  width: 460; showDetails: true; rounded: false
  entity: ({id: "l", owner: "u", roles: {u: "owner"}, name: "Rita", colorKey: "basil",
            userLocation: {type: "geoname", geoname_id: 1, name: "Lisbon", country_code: "PT",
                           timezone: "Europe/Lisbon", latitude: 38.72, longitude: -9.14}})
})";

// Four members and the user: five member rows.
constexpr const char* kGroup = R"(import QtQuick
import Meridale
BulkEntityTagPassportCard {
  width: 460; tags: ["work", "family"]
  entities: [
    {id: "a", owner: "u", roles: {u: "owner"}, name: "Aiko", userLocation: {type: "timezone", timezone: "Asia/Tokyo"}},
    {id: "b", owner: "u", roles: {u: "owner"}, name: "Sam", userLocation: {type: "timezone", timezone: "America/New_York"}},
    {id: "c", owner: "u", roles: {u: "owner"}, name: "Priya", userLocation: {type: "timezone", timezone: "Asia/Kolkata"}},
    {id: "d", owner: "u", roles: {u: "owner"}, name: "Mum", userLocation: {type: "timezone", timezone: "Europe/Lisbon"}}
  ]
})";

struct Fixture {
  explicit Fixture(const char* qml) : component(&engine) {
    // Starts from the scope's own time services and replaces only the user's location; the rest
    // stays as it was.
    TimeViewServices time = views.time();
    time.userLocation = [] { return WorldMap::getLocation("Europe/Berlin"); };
    views.scope().provide(std::move(time));
    // A user without an account. The entity is built from JSON again at each call, so that cost
    // counts in the timing whenever a card asks for the user during a pass.
    views.scope().provide(ShareViewServices{
        .user =
            [] {
              return std::optional<Entity>(Entity::fromJson(
                  Json{{"id", "me"},
                       {"owner", "u"},
                       {"roles", {{"u", "owner"}}},
                       {"name", "Me"},
                       {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Berlin"}}}}));
            },
        .account = []() -> std::optional<Account> { return std::nullopt; }});
    // The card's text imports Meridale, so the engine needs the module before setData compiles it.
    // The URL only names the text.
    useAppQmlModule(engine);
    component.setData(qml, QUrl(QStringLiteral("passport.qml")));
  }
  // The user in Berlin; installed while the fixture lives.
  testing::InertViewScope views;
  // The order of the members matters: the component points to the engine, so the engine is
  // constructed before it and destroyed after it, and the services above outlive both.
  QQmlEngine engine;
  QQmlComponent component;
};

// One share picture without the fixed settle wait: built in a private tree, laid out, painted
// at 1024 wide and encoded as PNG.
void renderToPng(benchmark::State& state, const char* qml) {
  // Made outside the loop, so creating the engine and loading the card's text are not timed.
  Fixture fixture(qml);
  for (auto _ : state) {
    // A new render for each pass; its construction and destruction are part of the measured time.
    OffscreenRender render(fixture.engine, RenderMedia{});
    render.setLocale(AppLocale("en"));
    render.build(fixture.component);
    const QImage image = render.paint();
    benchmark::DoNotOptimize(WidgetRenderer::encodePng(image));
    // Each pass overwrites the last value. A height that differs between two runs means the card's
    // layout changed, so their times do not compare like with like.
    state.counters["height"] = image.height();
  }
}

void BM_EntityPassportToPng(benchmark::State& state) {
  renderToPng(state, kEntity);
}
BENCHMARK(BM_EntityPassportToPng)->Unit(benchmark::kMillisecond);

void BM_GroupPassportToPng(benchmark::State& state) {
  renderToPng(state, kGroup);
}
BENCHMARK(BM_GroupPassportToPng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // These must be set before the QGuiApplication exists, because it picks its platform plugin when
  // constructed. If the caller has chosen a platform, both variables are left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
  }
  return meridale::bench::runBenchmarksIn<QGuiApplication>(argc, argv);
}
