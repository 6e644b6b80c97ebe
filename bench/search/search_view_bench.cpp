#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include <qml_testing/inert_view_services.h>
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"
#include "search/location_search_view_state.h"

namespace meridale {
namespace {

// A hundred places for any text, at once (more than the first limit asks for: the view shows
// what comes).
class HundredPlaces final : public PlaceSearch {
 public:
  QCoro::Task<GeoNameList> search(std::string, int, SearchSourceMode) override {
    GeoNameList found;
    for (int i = 1; i <= 100; ++i) {
      found.push_back(std::make_shared<GeoNameModel>(
          GeoNameModel::Fields{.id = i,
                               .name = "Place " + std::to_string(i),
                               .countryCode = "FR",
                               .country = "France",
                               .timezone = i % 2 ? "Europe/Paris" : "Asia/Tokyo",
                               .intermediateNames = {"Region", "Area"}},
          48.85, 2.35));
    }
    co_return found;
  }
  QCoro::Task<GeoNameList> searchByCoordinates(int, double, double) override {
    co_return GeoNameList{};
  }
};

class NoPause final : public Debouncer {
 public:
  void run(std::function<void()> action) override { action(); }
  void cancel() override {}
  bool pending() const override { return false; }
};

// From the typed query to the first frame of a search view that shows a hundred online
// results, on the software scene graph at 400 x 800.
void BM_SearchViewHundredTiles(benchmark::State& state) {
  QQmlEngine engine;
  useAppQmlModule(engine);
  // The view finds its texts through the scope above it, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  english.setLocale(AppLocale("en"));
  QQuickWindow window;
  window.resize(400, 800);
  window.show();
  QQmlComponent component(&engine);
  component.setData("import Meridale\nLocationSearchView { width: 400; height: 800 }",
                    QUrl(QStringLiteral("bench.qml")));
  for (auto _ : state) {
    state.PauseTiming();
    QObject* made = component.beginCreate(engine.rootContext());
    if (made == nullptr) qFatal("%s", qPrintable(component.errorString()));
    made->setParent(&english);
    component.completeCreate();
    auto* view = qobject_cast<QQuickItem*>(made);
    view->setParentItem(window.contentItem());
    auto* search = view->property("searchState").value<LocationSearchViewState*>();
    search->setPlaceSearch(std::make_shared<HundredPlaces>());
    search->setDebouncer(std::make_unique<NoPause>());
    search->setStatistic([](const std::string&) {});
    QCoreApplication::processEvents();
    state.ResumeTiming();

    search->textEdited(QStringLiteral("place"));
    for (int i = 0; i < 4 && search->rowsModel()->rowCount() < 100; ++i) search->loadMore();
    benchmark::DoNotOptimize(window.grabWindow());

    state.PauseTiming();
    if (search->rowsModel()->rowCount() < 101) state.SkipWithError("fewer than 100 tiles");
    delete view;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SearchViewHundredTiles)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
