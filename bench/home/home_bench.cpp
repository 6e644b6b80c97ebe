#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <qml_testing/inert_view_services.h>
#include "core/location/timezone_model.h"
#include "home/home_search.h"
#include "home/home_sort.h"
#include "home/home_view_services.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"
#include "services/app_manager_state.h"

namespace meridale {
namespace {

const char* kZones[] = {"Asia/Tokyo",       "Europe/Paris", "America/New_York", "Asia/Kolkata",
                        "Australia/Sydney", "Africa/Lagos", "America/Lima",     "Europe/Lisbon"};
const char* kNames[] = {"Tokyo office", "Mum",        "Sam",  "Priya",
                        "Sydney",       "Lagos team", "Lima", "Dad"};

std::vector<Entity> entities(int count) {
  std::vector<Entity> out;
  for (int i = 0; i < count; ++i) {
    Privacy privacy;
    privacy.owner = "u";
    Entity::Fields fields;
    fields.id = "e" + std::to_string(i);
    fields.name = std::string(kNames[i % 8]) + " " + std::to_string(i);
    fields.userLocation = std::make_shared<const TimezoneModel>(kZones[i % 8], 10.0 + i % 50, 20.0);
    out.push_back(Entity(std::move(privacy), std::move(fields)));
  }
  return out;
}

// One keystroke of the home search over 500 entities (the query grows "s", "sy", "syd", ...).
void BM_SearchKeystroke(benchmark::State& state) {
  const auto all = entities(500);
  const QString typed = QStringLiteral("sydney 4");
  const TimePoint now = Clock::system().now();
  int length = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(searchEntities(all, homeSearchQuery(typed.left(length)), now));
    length = length % typed.size() + 1;
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_SortTimeFromMe(benchmark::State& state) {
  const auto all = entities(500);
  const auto mine = TimezoneModel("Europe/Berlin").location();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        sortEntities(all, SortBy::timeFromMe, mine.get(), Clock::system().now()));
}
BENCHMARK(BM_SortTimeFromMe)->Unit(benchmark::kMillisecond);

// The home page of a user with 500 entities in a 420 × 900 window (software scene graph).
struct HomeScene {
  // Installed while the scene lives: the home page reads the data below.
  testing::InertViewScope views;
  AppManagerState data;
  QQmlEngine engine;
  QQuickWindow window;
  // The page finds its texts through the scope above it, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  QQuickItem* root = nullptr;
  QQuickItem* list = nullptr;
  HomeStore* store = nullptr;

  HomeScene() {
    Privacy privacy;
    privacy.owner = "u";
    Entity::Fields me;
    me.id = "me";
    me.name = "Me";
    me.userLocation = std::make_shared<const TimezoneModel>("Europe/Berlin", 52.5, 13.4);
    data.user.set(Entity(privacy, me));
    data.syncingUser.set(false);
    data.syncingAccount.set(false);
    data.syncingEntities.set(false);
    const auto list500 = entities(500);
    Account::Fields account;
    account.id = "u";
    for (const auto& entity : list500) account.entityIds.push_back(entity.id());
    data.unsortedEntities.set(SharedList<Entity>(list500));
    data.account.set(Account(std::move(account)));
    views.scope().provide(
        HomeViewServices{.source =
                             [this] {
                               HomeStoreSource source;
                               source.user = [this] { return data.userView.value(); };
                               source.account = [this] { return data.account.value(); };
                               source.entities = [this] { return data.entities.value(); };
                               source.syncing = [this] { return data.syncing.value(); };
                               return source;
                             },
                         .checkAppVersion = [] {}});
    english.setLocale(AppLocale("en"));
    useAppQmlModule(engine);
    window.resize(420, 900);
    window.show();
  }
  ~HomeScene() { delete root; }
  void build() {
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Meridale\nItem { anchors.fill: parent\n"
        "HomePageWrapper { anchors.fill: parent }\n"
        "OverlayLayer { anchors.fill: parent } }",
        QUrl(QStringLiteral("home.qml")));
    QObject* made = component.beginCreate(engine.rootContext());
    if (made == nullptr) qFatal("%s", qPrintable(component.errorString()));
    made->setParent(&english);
    component.completeCreate();
    root = qobject_cast<QQuickItem*>(made);
    root->setParentItem(window.contentItem());
    list = root->findChild<QQuickItem*>("homeList");
    store = root->findChild<HomeStore*>();
  }
};

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

void BM_HomeFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    HomeScene scene;
    const auto start = std::chrono::steady_clock::now();
    scene.build();
    benchmark::DoNotOptimize(scene.window.grabWindow());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["resident_mb"] = residentMegabytes();
  }
}
BENCHMARK(BM_HomeFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One frame of scrolling 40 px further down the list (rows enter and leave the view).
void BM_HomeScrollFrame(benchmark::State& state) {
  HomeScene scene;
  scene.build();
  (void)scene.window.grabWindow();
  double y = 0;
  for (auto _ : state) {
    y += 40;
    if (y > 40000) y = 0;
    scene.list->setProperty("contentY", y);
    benchmark::DoNotOptimize(scene.window.grabWindow());
  }
  state.counters["resident_mb"] = residentMegabytes();
}
BENCHMARK(BM_HomeScrollFrame)->Unit(benchmark::kMillisecond);

// A scrub step: the visit's pinned instant moves and every visible card follows.
void BM_HomeScrubFrame(benchmark::State& state) {
  HomeScene scene;
  scene.build();
  (void)scene.window.grabWindow();
  TimeControlsStore* controls = scene.store->timeControls();
  const auto focal = scene.store->entities()[0];
  const auto zone = TimezoneModel("Asia/Tokyo").location();
  std::int64_t minutes = 0;
  for (auto _ : state) {
    minutes = (minutes + 15) % (24 * 60);
    controls->setCustomDateTime(zone->at(TimePoint{std::chrono::minutes(29'000'000 + minutes)}),
                                focal);
    benchmark::DoNotOptimize(scene.window.grabWindow());
  }
}
BENCHMARK(BM_HomeScrubFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
