#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <memory>
#include <vector>

#include "box_store/box_store.h"
#include "core/time/world_map.h"
#include "records_testing/fake_clock.h"
#include "utils/app_date_format.h"
#include "utils/app_number_format.h"
#include "utils/utils.h"
#include "utils/wall_clock/wall_clock.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

const TimePoint kNow{std::chrono::milliseconds(1'736'251'507'000)};  // 2025-01-07 12:05:07 UTC

std::vector<std::shared_ptr<const TimeZoneLocation>> hundredZones() {
  std::vector<std::shared_ptr<const TimeZoneLocation>> zones;
  for (const auto& [name, location] : WorldMap::locations()) {
    if (name.find('/') == std::string::npos) continue;
    zones.push_back(location);
    if (zones.size() == 100) break;
  }
  return zones;
}

// Each card shows its place's time and its difference from the user's place, as a home refresh
// does: the formats are taken afresh per card, the way a card's build takes them.
void HomeRefresh100Cards(benchmark::State& state, const char* language) {
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  settings.put("locale_preference", language);
  const auto zones = hundredZones();
  const auto home = WorldMap::getLocation("Europe/Berlin");
  const FakeClock clock(kNow);
  for (auto _ : state) {
    for (const auto& zone : zones) {
      const AppDateFormat format = AppDateFormat::detached(settings);
      benchmark::DoNotOptimize(format.time(zone->localAt(clock.now())));
      benchmark::DoNotOptimize(
          formatDurationDifference(timeDifference(*home, *zone, clock), settings));
    }
  }
  state.counters["per_card"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(HomeRefresh100Cards, english, "en_US")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HomeRefresh100Cards, arabic_native_digits, "ar")->Unit(benchmark::kMicrosecond);

// Wall time that follows the manual scheduler, so the clock's timers fire exactly when due.
class SchedulerClock final : public Clock {
 public:
  explicit SchedulerClock(const FrameScheduler& scheduler) : scheduler_(scheduler) {}
  TimePoint now() const override {
    return kNow + std::chrono::floor<std::chrono::milliseconds>(scheduler_.now());
  }

 private:
  const FrameScheduler& scheduler_;
};

// One listener on the minute clock and nothing else going on, for one simulated hour stepped a
// second at a time: every timer expiry and every frame is a wake-up of the process.
void IdleMinuteClockHour(benchmark::State& state) {
  double timerWakeUps = 0;
  double frames = 0;
  double notifications = 0;
  for (auto _ : state) {
    FrameScheduler scheduler{FrameScheduler::Manual{}};
    SchedulerClock clock(scheduler);
    AppLifecycle lifecycle;
    const auto zone = WorldMap::getLocation("Europe/Berlin");
    WallClocks clocks(
        WallClockEnvironment{&clock, [zone] { return zone; }, &scheduler, &lifecycle});
    WallClock& minute = clocks.of(WallClockMode::minute);
    int told = 0;
    minute.addListener([&] { ++told; });
    for (int second = 0; second < 3600; ++second) scheduler.advance(1s);
    timerWakeUps = static_cast<double>(minute.timerExpiries());
    frames = static_cast<double>(scheduler.frameCount());
    notifications = told;
  }
  state.counters["timer_wakeups_per_hour"] = timerWakeUps;
  state.counters["frames_per_hour"] = frames;
  state.counters["notifications_per_hour"] = notifications;
}
BENCHMARK(IdleMinuteClockHour)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The shared frame scheduler and the lifecycle read the application's screens and state.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return meridale::bench::runBenchmarksIn<QApplication>(argc, argv, {.prepare = [] {
                                                          meridale::WorldMap::load();
                                                          return true;
                                                        }});
}
