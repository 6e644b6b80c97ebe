#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include "core/time/world_map.h"
#include "frames/frame_scheduler.h"
#include "records_testing/fake_clock.h"
#include "sky_item.h"
#include "utils/wall_clock/wall_clock.h"
#include "views/sky_painter.h"
#include "views/sky_timeline.h"

namespace meridale {
namespace {

void paintSky(QPainter& painter, const QSizeF& size, double hour) {
  const SkyFrame frame = SkyTimeline::fallback()->frameAt(hour);
  paintSkyGradient(painter, size, frame.gradient, false, 200, false);
  paintSkyStars(painter, size, frame.starOpacity);
}

// One card's sky, 360 × 120, with stars.
void BM_PaintOneSky(benchmark::State& state) {
  QImage image(360, 120, QImage::Format_ARGB32_Premultiplied);
  double hour = 0;
  for (auto _ : state) {
    QPainter painter(&image);
    paintSky(painter, QSizeF(360, 120), hour);
    hour = wrap24(hour + 0.37);
  }
}
BENCHMARK(BM_PaintOneSky)->Unit(benchmark::kMicrosecond);

// A frame of 20 skies animating at once (each repaints with a new hour).
void BM_PaintTwentySkies(benchmark::State& state) {
  std::vector<QImage> images(20, QImage(360, 120, QImage::Format_ARGB32_Premultiplied));
  double hour = 0;
  for (auto _ : state) {
    for (auto& image : images) {
      QPainter painter(&image);
      paintSky(painter, QSizeF(360, 120), hour);
      hour = wrap24(hour + 0.01);
    }
  }
}
BENCHMARK(BM_PaintTwentySkies)->Unit(benchmark::kMillisecond);

// What a sweep does per animation tick: sample the shared timeline.
void BM_FrameAt(benchmark::State& state) {
  auto timeline = SkyTimeline::of(SkySolarEvents{6.1, 13.2, 20.3});
  double hour = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(timeline->frameAt(hour));
    hour = wrap24(hour + 0.013);
  }
}
BENCHMARK(BM_FrameAt);

// A live sky on screen for an hour of simulated time, stepped a second at a time: it should wake
// once a minute (a boundary timer) and ask for no frame in between. Reports the wake-ups and
// frames per simulated hour.
void BM_IdleSkyHour(benchmark::State& state) {
  using namespace std::chrono_literals;
  FrameScheduler frames{FrameScheduler::Manual{}};
  FakeClock clock{TimePoint{1736251520000ms}};
  AppLifecycle lifecycle;
  const auto zone = WorldMap::getLocation("Europe/Berlin");
  WallClocks clocks{WallClockEnvironment{&clock, [&] { return zone; }, &frames, &lifecycle}};
  QQuickWindow window;
  window.resize(360, 120);
  auto* sky = new SkyItem(window.contentItem());
  sky->setFrameScheduler(frames);
  sky->setWallClocks(clocks);
  sky->setSize(QSizeF(360, 120));
  window.show();
  double wakeUps = 0;
  double frameCount = 0;
  double hours = 0;
  for (auto _ : state) {
    const auto timersBefore = clocks.of(WallClockMode::minute).timerExpiries();
    const auto framesBefore = frames.frameCount();
    for (int second = 0; second < 3600; ++second) {
      clock.advance(1s);
      frames.advance(1s);
    }
    wakeUps += static_cast<double>(clocks.of(WallClockMode::minute).timerExpiries() - timersBefore);
    frameCount += static_cast<double>(frames.frameCount() - framesBefore);
    hours += 1;
  }
  state.counters["wakeups_per_hour"] = wakeUps / hours;
  state.counters["frames_per_hour"] = frameCount / hours;
}
BENCHMARK(BM_IdleSkyHour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
