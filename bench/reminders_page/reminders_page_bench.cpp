/*
 * Times the reminders page from loading its QML to its first drawn frame, over a list of 200
 * reminders. RemindersScene prepares the services, texts, engine and window once; build() then
 * makes one page, which the benchmark destroys again before the next iteration. The services must
 * be provided before build(), since the page's QML uses them.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <memory>
#include <string>

#include <core/time/world_map.h>
#include <reminders_ui/reminders_view_services.h>

#include <qml_testing/inert_view_services.h>
#include <records_testing/fake_clock.h>
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"
#include "reminders_fixture.h"

namespace meridale {
namespace {

constexpr std::int64_t kNow = 1'800'000'000'000;
const char* kZones[] = {"America/New_York", "Europe/Paris", "Asia/Tokyo", "Australia/Sydney"};

// 200 upcoming reminders, one every 90 minutes, half of them sent to every device.
struct RemindersScene {
  // Installed while the scene lives, with the reminders services below.
  testing::InertViewScope views;
  // Declared before the fixture, which is built on it, and therefore destroyed after it.
  FakeClock clock = FakeClock::atMillis(kNow);
  testing::RemindersFixture fixture{clock};
  QQmlEngine engine;
  QQuickWindow window;
  // The page finds its texts through the scope above it, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  // Declared last, so the page goes before the window, engine and services it uses.
  std::unique_ptr<QQuickItem> page;

  RemindersScene() {
    TazelLogger::init(LogMode::silent, false);
    english.setLocale(AppLocale("en"));
    for (int i = 0; i < 200; ++i) {
      // The first is due 90 minutes from now and the last after 18,000 minutes, or 12.5 days. Even
      // with the one-hour lead, the first still fires 30 minutes ahead of the clock.
      const TimePoint at = clock.now() + std::chrono::minutes(90 * (i + 1));
      testing::runTaskFor(fixture.service->createReminder(
          "Reminder " + std::to_string(i), ZonedTime{at, nullptr}, ReminderLeadTime::oneHour,
          kZones[i % 4], i % 2 == 0, "", std::nullopt));
    }
    // The clock and settings are passed as pointers to things this scene holds, so the page must
    // not outlive the scene.
    RemindersViewServices services;
    services.service = fixture.service;
    services.scheduler = fixture.scheduler;
    services.clock = &clock;
    services.settings = &views.settings();
    services.signedIn = [] { return true; };
    views.scope().provide(services);
    useAppQmlModule(engine);
    window.resize(420, 900);
    window.show();
  }
  // The page is also a QObject child of english. Deleting it here takes it off that parent's list,
  // so it is not deleted a second time.
  ~RemindersScene() { page.reset(); }
  void build() {
    QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Meridale/RemindersSettingsPage.qml"_qs));
    // Creation is split in two so that the parent can be set in between: the page finds its text
    // scope by the time completeCreate() runs.
    QObject* made = component.beginCreate(engine.rootContext());
    // Without a page there is nothing to measure, so the run stops with the QML error.
    if (made == nullptr) qFatal("%s", qPrintable(component.errorString()));
    made->setParent(&english);
    component.completeCreate();
    page.reset(qobject_cast<QQuickItem*>(made));
    // The window does not resize its content item's children, so the page gets the window's 420 ×
    // 900 explicitly.
    page->setSize({420, 900});
    page->setParentItem(window.contentItem());
  }
};

// From making the page to its first frame (software scene graph, 420 × 900).
void BM_RemindersPageFirstFrame(benchmark::State& state) {
  RemindersScene scene;
  // Checked before timing, because a shorter list would give a flattering figure.
  if (scene.fixture.service->reminders().size() != 200) {
    state.SkipWithError("the reminders were not made");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.build();
    // grabWindow() renders before it returns, so the end time is taken after a complete frame.
    benchmark::DoNotOptimize(scene.window.grabWindow());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Teardown falls after the clock is read, and manual timing keeps it out of the result.
    scene.page.reset();
  }
}
BENCHMARK(BM_RemindersPageFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  // Set before the runner starts, since the backend is chosen when Qt Quick first needs it.
  qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
