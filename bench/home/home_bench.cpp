#include <QAnimationDriver>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantAnimation>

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
    // The window takes its size, and lays its content out to it, from the events of its showing.
    QCoreApplication::processEvents();
    if (window.contentItem()->width() != 420)
      qFatal("the home window is %g px wide", window.contentItem()->width());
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

// Qt Quick's animations on a clock that moves one frame (16 ms) before each frame the benchmark
// draws, as a shown window's frames move them: a row's entry (fading up from opacity 0) runs as
// it does for a user, where a loop of grabs alone would leave the rows undrawn. Between frames
// only queued calls run (animations start through them), so the window's own update requests
// draw nothing beside the grab. An endless animation keeps the clock running: restarted after
// a stop, Qt's timer would take the whole time since its last tick as its first step.
class FrameClock : public QAnimationDriver {
 public:
  FrameClock() {
    install();
    running_.setStartValue(0.0);
    running_.setEndValue(1.0);
    running_.setDuration(1000);
    running_.setLoopCount(-1);
    running_.start();
  }
  ~FrameClock() override {
    running_.stop();
    uninstall();
  }
  void frame() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    now_ += 16;
    advance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
  qint64 elapsed() const override { return now_; }

 private:
  qint64 now_ = 0;
  QVariantAnimation running_;
};

// The frames a user sees once the rows in view have entered.
void settle(HomeScene& scene, FrameClock& clock) {
  (void)scene.window.grabWindow();
  for (int i = 0; i < 30; ++i) clock.frame();
  (void)scene.window.grabWindow();
}

// Stops the run unless the first row wholly in view is drawn: most of its pixels must differ
// from the same window drawn without its card.
void requireCardsDrawn(HomeScene& scene, const char* benchmark) {
  QQuickItem* contents = scene.list->property("contentItem").value<QQuickItem*>();
  QQuickItem* card = nullptr;
  QRect box;
  for (QQuickItem* row : contents->childItems()) {
    auto* rowCard = row->property("card").value<QQuickItem*>();
    if (rowCard == nullptr || !row->isVisible()) continue;
    const QRect rect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).toRect();
    const QRect view =
        scene.list->mapRectToScene(QRectF(0, 0, scene.list->width(), scene.list->height()))
            .toRect();
    if (!view.contains(rect)) continue;
    if (card == nullptr || rect.top() < box.top()) {
      card = rowCard;
      box = rect;
    }
  }
  if (card == nullptr) qFatal("%s: no row wholly in view", benchmark);
  const QImage drawn = scene.window.grabWindow();
  card->setVisible(false);
  const QImage without = scene.window.grabWindow();
  card->setVisible(true);
  (void)scene.window.grabWindow();
  long differing = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (drawn.pixel(x, y) != without.pixel(x, y)) ++differing;
  const long area = static_cast<long>(box.width()) * box.height();
  if (differing * 2 < area)
    qFatal("%s: a row shows the page behind it (%ld of %ld pixels drawn): its card is not drawn",
           benchmark, differing, area);
}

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
  FrameClock clock;
  HomeScene scene;
  scene.build();
  settle(scene, clock);
  requireCardsDrawn(scene, "BM_HomeScrollFrame");
  double y = 0;
  int sinceTop = 1000;  // frames since the list went back to its start
  for (auto _ : state) {
    y += 40;
    ++sinceTop;
    if (y > 40000) {
      y = 0;
      sinceTop = 0;
    }
    scene.list->setProperty("contentY", y);
    clock.frame();
    benchmark::DoNotOptimize(scene.window.grabWindow());
  }
  // The rows that entered while scrolling are drawn too (once their entry had the time to run).
  if (sinceTop > 30) requireCardsDrawn(scene, "BM_HomeScrollFrame");
  state.counters["resident_mb"] = residentMegabytes();
}
BENCHMARK(BM_HomeScrollFrame)->Unit(benchmark::kMillisecond);

// A scrub step: the visit's pinned instant moves and every visible card follows.
void BM_HomeScrubFrame(benchmark::State& state) {
  FrameClock clock;
  HomeScene scene;
  scene.build();
  settle(scene, clock);
  requireCardsDrawn(scene, "BM_HomeScrubFrame");
  TimeControlsStore* controls = scene.store->timeControls();
  const auto focal = scene.store->entities()[0];
  const auto zone = TimezoneModel("Asia/Tokyo").location();
  std::int64_t minutes = 0;
  for (auto _ : state) {
    minutes = (minutes + 15) % (24 * 60);
    controls->setCustomDateTime(zone->at(TimePoint{std::chrono::minutes(29'000'000 + minutes)}),
                                focal);
    clock.frame();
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
