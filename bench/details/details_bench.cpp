/*
 * Times an entity details page from compiling its QML to its first grabbed frame. One throwaway
 * scene is built and drawn before the timing begins; after that each iteration makes a fresh
 * engine, window and localisation scope and times only build() and one grab. The page gets its
 * data directly: build() makes the entity to show and the user's own entity and sets both as
 * properties, so no store is involved here.
 */
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <memory>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <qml_testing/inert_view_services.h>
#include "core/location/geo_name_model.h"
#include "core/location/timezone_model.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"
#include "shell/page_args.h"

namespace meridale {
namespace {

Entity entity(const std::string& id, LocationModelPtr location) {
  Privacy privacy;
  privacy.owner = "u";
  Entity::Fields fields;
  fields.id = id;
  fields.name = id;
  fields.colorKey = "tomato";
  fields.iconKey = "face2";
  fields.userLocation = std::move(location);
  return Entity(std::move(privacy), std::move(fields));
}

// The details page of a place in Paris for a user in Berlin, 420 × 900 (software scene graph).
struct DetailsScene {
  QQmlEngine engine;
  QQuickWindow window;
  // The page finds its texts through the scope above it, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  // Null until build() has run.
  QQuickItem* root = nullptr;

  DetailsScene() {
    english.setLocale(AppLocale("en"));
    useAppQmlModule(engine);
    window.resize(420, 900);
    window.show();
  }
  // This body runs before the members are destroyed, so the page goes while its scope, window and
  // engine still exist. Deleting it also takes it out of the scope's children, so it is not freed
  // twice.
  ~DetailsScene() { delete root; }
  void build() {
    GeoNameModel::Fields place;
    place.id = 1;
    place.name = "Paris";
    place.countryCode = "FR";
    place.timezone = "Europe/Paris";
    EntityPageArgs args;
    args.id = "paris";
    args.entity = std::make_shared<const Entity>(
        entity("paris", std::make_shared<const GeoNameModel>(place, 48.8566, 2.3522)));
    const Entity me =
        entity("me", std::make_shared<const TimezoneModel>("Europe/Berlin", 52.5, 13.4));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Meridale\nItem { anchors.fill: parent\n"
        "property alias page: page\n"
        "EntityDetailsPage { id: page; anchors.fill: parent }\n"
        "OverlayLayer { anchors.fill: parent } }",
        QUrl(QStringLiteral("details.qml")));
    // Creation is split so that the scope is already the parent when completeCreate() finishes the
    // bindings that look up texts.
    QObject* made = component.beginCreate(engine.rootContext());
    if (made == nullptr) qFatal("%s", qPrintable(component.errorString()));
    made->setParent(&english);
    component.completeCreate();
    root = qobject_cast<QQuickItem*>(made);
    auto* page = root->property("page").value<QQuickItem*>();
    page->setProperty(
        "myEntity",
        QJsonDocument::fromJson(QByteArray::fromStdString(me.toJson().dump())).toVariant());
    page->setProperty("args", QVariant::fromValue(args));
    // Until it has a visual parent the root's anchors.fill has nothing to fill; from here it takes
    // the window's 420 × 900.
    root->setParentItem(window.contentItem());
  }
};

void BM_DetailsFirstFrame(benchmark::State& state) {
  {
    // The module's first load and the zone database are start-up costs, not the page's.
    DetailsScene warm;
    warm.build();
    (void)warm.window.grabWindow();
  }
  for (auto _ : state) {
    DetailsScene scene;
    const auto start = std::chrono::steady_clock::now();
    scene.build();
    benchmark::DoNotOptimize(scene.window.grabWindow());
    // Only the time given here is reported, so making and destroying the scene stay out of the
    // figure.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_DetailsFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  // Qt Quick picks its backend when the first window is made, so this must be set earlier.
  qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
