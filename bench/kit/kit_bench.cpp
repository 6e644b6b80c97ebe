#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include "ui/blurred_mask.h"
#include "ui/call_to_action.h"
#include "ui/decoration.h"
#include "ui/sun_painter.h"
#include "ui/zoom_curves.h"

namespace meridale {
namespace {

constexpr qreal kDpr = 2;

QImage surface(int w, int h) {
  QImage image(static_cast<int>(w * kDpr), static_cast<int>(h * kDpr),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kDpr);
  image.fill(Qt::transparent);
  return image;
}

// A well's label, laid out once and drawn each frame, as the label's text item keeps its layout.
struct Label {
  QFont font;
  QStaticText text{QStringLiteral("Continue")};
  Label() {
    font.setPixelSize(14);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform::fromScale(kDpr, kDpr), font);
  }
};

// One well of 240 × 48 with its label: the fill in the kit's shape, then the text.
void paintWell(QPainter& painter, const QRectF& rect, const QColor& fill, const Label& label) {
  Decoration decoration = roundedSuperellipseBorder();
  decoration.color = fill;
  paintDecoration(painter, rect, decoration, kDpr);
  painter.setFont(label.font);
  painter.setPen(QColor(0x20, 0x20, 0x20));
  const QSizeF size = label.text.size();
  painter.drawStaticText(rect.center() - QPointF(size.width() / 2, size.height() / 2), label.text);
}

void BM_WellWithLabel(benchmark::State& state) {
  QImage image = surface(240, 48);
  const Label label;
  int i = 0;
  for (auto _ : state) {
    QPainter painter(&image);
    paintWell(painter, QRectF(0, 0, 240, 48), QColor(0x33, 0x66, 0x99, 0x40 + (i++ & 0x3F)), label);
  }
}
BENCHMARK(BM_WellWithLabel)->Unit(benchmark::kMicrosecond);

// A frame in which 100 wells repaint.
void BM_HundredWells(benchmark::State& state) {
  std::vector<QImage> images;
  for (int n = 0; n < 100; ++n) images.push_back(surface(240, 48));
  const std::vector<Label> labels(100);
  int i = 0;
  for (auto _ : state) {
    for (std::size_t n = 0; n < images.size(); ++n) {
      QPainter painter(&images[n]);
      paintWell(painter, QRectF(0, 0, 240, 48), QColor(0x33, 0x66, 0x99, 0x40 + (i++ & 0x3F)),
                labels[n]);
    }
  }
}
BENCHMARK(BM_HundredWells)->Unit(benchmark::kMillisecond);

// The primary button, 160 × 44: its gradient pill, the label, and the hover overlay.
void BM_PrimaryButton(benchmark::State& state) {
  QImage image = surface(160, 44);
  QFont font;
  font.setPixelSize(14);
  font.setWeight(QFont::Medium);
  CtaColors colors;
  colors.primary = QColor(0xFFFF9544u);
  colors.onPrimary = Qt::black;
  bool hovered = false;
  for (auto _ : state) {
    const CtaLook look = ctaLook(CtaVariant::primary, {false, false, hovered, false}, colors);
    hovered = !hovered;
    QPainter painter(&image);
    const QRectF rect(0, 0, 160, 44);
    Decoration decoration;
    decoration.shape = DecorationShape::stadium;
    decoration.gradient = look.fill;
    paintDecoration(painter, rect, decoration, kDpr);
    painter.setFont(font);
    painter.setPen(ctaForeground(CtaVariant::primary, {}, colors));
    painter.drawText(rect, Qt::AlignCenter, QStringLiteral("Continue"));
    if (look.overlay) {
      decoration.gradient = look.overlay;
      paintDecoration(painter, rect, decoration, kDpr);
    }
  }
}
BENCHMARK(BM_PrimaryButton)->Unit(benchmark::kMicrosecond);

// A 40 × 40 stadium blurred at sigma 10 (a shadow's first paint; later paints reuse it).
void BM_BlurForty(benchmark::State& state) {
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, 40, 40), 20, 20);
  for (auto _ : state) benchmark::DoNotOptimize(blurPath(path, 10, kDpr));
}
BENCHMARK(BM_BlurForty)->Unit(benchmark::kMicrosecond);

// A 40 × 40 shadow painted from the cache, tinted.
void BM_CachedShadowForty(benchmark::State& state) {
  QImage image = surface(80, 80);
  Decoration decoration;
  decoration.shape = DecorationShape::stadium;
  decoration.color = Qt::white;
  decoration.shadows = {BoxShadow{QColor(0, 0, 0, 80), QPointF(0, 2), 16, 0}};
  for (auto _ : state) {
    QPainter painter(&image);
    paintDecoration(painter, QRectF(20, 20, 40, 40), decoration, kDpr);
  }
}
BENCHMARK(BM_CachedShadowForty)->Unit(benchmark::kMicrosecond);

// A 360 × 360 sun whose colour changes every frame (its halo was blurred once).
void BM_SunChangingColour(benchmark::State& state) {
  SunPainter sun;
  sun.setSize(QSizeF(360, 360));
  QImage image = surface(360 + 180, 360 + 180);
  int i = 0;
  for (auto _ : state) {
    // A new colour each frame: red, green and blue all move.
    sun.setColor(QColor(255 - (i % 7), 200 + (i % 50), 120 + (i % 80)));
    ++i;
    QPainter painter(&image);
    sun.paintSun(painter, QPointF(270, 270), kDpr);
  }
  state.counters["tints"] = sun.tints();
}
BENCHMARK(BM_SunChangingColour)->Unit(benchmark::kMicrosecond);

// A zoom frame of a 360 × 700 page drawn from its snapshot: scaled about its centre and faded.
void BM_ZoomFrame(benchmark::State& state) {
  QImage snapshot = surface(360, 700);
  snapshot.fill(QColor(0x30, 0x40, 0x50));
  QImage frame = surface(360, 700);
  double t = 0;
  for (auto _ : state) {
    const double scale = zoomScale(ZoomRole::pushed, t);
    const double opacity = zoomOpacity(ZoomRole::pushed, t);
    t = t >= 1 ? 0 : t + 1.0 / 18;
    QPainter painter(&frame);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF target((360 - 360 * scale) / 2, (700 - 700 * scale) / 2, 360 * scale, 700 * scale);
    painter.drawImage(target, snapshot);
  }
}
BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runOffscreenBenchmarks(argc, argv);
}
