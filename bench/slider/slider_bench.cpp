#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include "views/sunlight_slider_control.h"
#include "views/sunlight_slider_geometry.h"
#include "views/sunlight_slider_painter.h"

namespace meridale {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

void decorate(SunlightSliderRenderObject& slider) {
  const auto d = SunlightSliderDecoration::forTheme(true);
  slider.setHorizonLineColor(d.horizonLine);
  slider.setNightLineColor(d.nightLine);
  slider.setDayLineColor(d.dayLine);
  slider.setSunAboveHorizonColor(d.sunAboveHorizon);
  slider.setSunBelowHorizonColor(d.sunBelowHorizon);
  slider.setSelectorColor(d.selector);
  slider.setAverageLabel("A");
  slider.setMedianLabel("M");
  slider.setAverageMedianLabel("A/M");
  slider.setSunriseLabel("Sunrise");
  slider.setHighNoonLabel("High Noon");
  slider.setSunsetLabel("Sunset");
}

// The canvas a slider item paints: its 360 × 52 box and the drawing around it.
QImage canvas() {
  QImage image(392, 132, QImage::Format_ARGB32_Premultiplied);
  return image;
}

// As the slider item paints: its canvas cleared, then the drawing, the part beneath the selector
// from the item's kept layer.
void repaint(QImage& image, const SunlightSliderRenderObject& slider, int childCount,
             SunlightSliderLayer& layer) {
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(16, 16);
  paintSunlightSlider(painter, slider, childCount, &layer);
}

std::vector<SunPoint<double>> fiveSuns(double shift = 0) {
  return {{0.21 + shift, {}, {}},
          {0.35 + shift, {}, {}},
          {0.35 + shift, {}, {}},
          {0.6 + shift, {}, {}},
          {0.9, {}, {}}};
}

// A group slider of 360 × 52 with five glowing suns, average and median, repainted with nothing
// beneath the selector changed (a hover, a theme-independent update, a drag elsewhere).
void BM_RepaintFiveSuns(benchmark::State& state) {
  SunlightSliderRenderObject slider;
  decorate(slider);
  slider.setFixedTimes(fiveSuns());
  slider.setAverage(0.48);
  slider.setMedian(0.35);
  slider.layout(360);
  QImage image = canvas();
  SunlightSliderLayer layer;
  for (auto _ : state) repaint(image, slider, 0, layer);
  state.counters["layer_builds"] = layer.builds();
}
BENCHMARK(BM_RepaintFiveSuns)->Unit(benchmark::kMicrosecond);

// The same slider with its suns moving every frame: the whole drawing is done each time.
void BM_RepaintFiveMovingSuns(benchmark::State& state) {
  SunlightSliderRenderObject slider;
  decorate(slider);
  slider.setAverage(0.48);
  slider.setMedian(0.35);
  slider.layout(360);
  QImage image = canvas();
  SunlightSliderLayer layer;
  int i = 0;
  for (auto _ : state) {
    slider.setFixedTimes(fiveSuns(0.001 * (i++ % 50)));
    repaint(image, slider, 0, layer);
  }
  state.counters["layer_builds"] = layer.builds();
}
BENCHMARK(BM_RepaintFiveMovingSuns)->Unit(benchmark::kMicrosecond);

// A card slider: one sun, solar events, a selector and the event label.
void BM_RepaintCardSlider(benchmark::State& state) {
  SunlightSliderRenderObject slider;
  decorate(slider);
  slider.setFixedTimes({{0.3, {}, {}}});
  slider.setSunrise(hours(6));
  slider.setNoon(hours(12) + minutes(5));
  slider.setSunset(hours(18));
  slider.setMobileTime(0.5);
  slider.layout(360);
  QImage image = canvas();
  SunlightSliderLayer layer;
  for (auto _ : state) repaint(image, slider, 0, layer);
}
BENCHMARK(BM_RepaintCardSlider)->Unit(benchmark::kMicrosecond);

// A drag across the whole slider in 120 moves: each move steps and snaps the value, moves the
// selector on the curve and repaints. Reports the slowest move of the run.
void BM_DragAcross(benchmark::State& state) {
  SunlightSliderRenderObject slider;
  decorate(slider);
  slider.setFixedTimes({{0.3, {}, {}}});
  slider.setSunrise(hours(6));
  slider.setNoon(hours(12) + minutes(5));
  slider.setSunset(hours(18));
  slider.layout(360);
  SunlightSliderControl control({[] {}, [] {}, [](double) {}});
  control.setSolarEvents(SliderSolarEvents{hours(6), hours(12) + minutes(5), hours(18)});
  control.setCallbacks({[&](double v) { slider.setMobileTime(v); }, [](double) {}, [](auto) {}});
  control.setShownFraction(0.3);
  control.setValue(std::nullopt);
  QImage image = canvas();
  SunlightSliderLayer layer;
  double worst = 0;
  for (auto _ : state) {
    control.startInteraction(0);
    for (int i = 1; i <= 120; ++i) {
      const auto start = std::chrono::steady_clock::now();
      control.updateInteraction(360.0 * i / 120, 360);
      slider.takeNeeds();
      repaint(image, slider, 0, layer);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      worst = std::max(worst, took.count());
    }
    control.endInteraction();
  }
  state.counters["worst_move_ms"] = worst;
  state.counters["moves"] = benchmark::Counter(120.0 * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DragAcross)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
