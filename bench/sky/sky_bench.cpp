#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace meridale

BENCHMARK_MAIN();
