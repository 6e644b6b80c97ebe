/*
 * Times turning a large camera-like photo into a small stored picture, first as a whole and then
 * as separate decode and encode steps. Every benchmark works from one JPEG held in memory, made on
 * first use and shared for the rest of the run. Each asks for it before its timed loop, so the
 * cost of drawing the photo stays out of the results.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include "upload/image_encoding.h"
#include "upload/picture_preparation.h"

namespace meridale {
namespace {

// A 4000 × 3000 JPEG as a camera writes it: gradients, shapes and grain, so that neither the
// decoder nor the quantiser has it easy.
const QByteArray& photo() {
  static const QByteArray bytes = [] {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(0x1d, 0x3b, 0x72));
    sky.setColorAt(0.55, QColor(0xf2, 0x9e, 0x4c));
    sky.setColorAt(1, QColor(0x2a, 0x40, 0x2c));
    // The fill covers the whole image, whose pixels start out uninitialised.
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fixed seed gives the same ellipses and grain on each run of a build, so two runs time
    // the same input.
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i) {
      painter.setBrush(
          QColor::fromHsv(random.bounded(360), 80 + random.bounded(150), 80 + random.bounded(170)));
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QPointF(random.bounded(4000), random.bounded(3000)),
                          20 + random.bounded(200), 20 + random.bounded(200));
    }
    // The painter must let go of the image before the loop below writes its pixels directly.
    painter.end();
    for (int y = 0; y < 3000; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < 4000; ++x) {
        // bounded(17) gives 0 to 16, so the grain runs from -8 to 8. The clamp matters near the
        // ends of the range: 250 + 8 becomes 255 instead of wrapping round to 2.
        const int grain = static_cast<int>(random.bounded(17)) - 8;
        line[x] =
            qRgb(qBound(0, qRed(line[x]) + grain, 255), qBound(0, qGreen(line[x]) + grain, 255),
                 qBound(0, qBlue(line[x]) + grain, 255));
      }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return jpeg;
  }();
  return bytes;
}

// Decode, turn upright, resize to 512 × 384 and encode: what an upload does before sending.
void ResizeAndEncode4000x3000(benchmark::State& state, ImageEncoding::Value encoding) {
  const QByteArray& bytes = photo();
  for (auto _ : state) {
    QByteArray stored = resizeForUpload(bytes, encoding);
    benchmark::DoNotOptimize(stored);
  }
  state.counters["input_MB"] = bytes.size() / 1e6;
}
BENCHMARK_CAPTURE(ResizeAndEncode4000x3000, jpeg, ImageEncoding::jpeg)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResizeAndEncode4000x3000, png, ImageEncoding::png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResizeAndEncode4000x3000, gif, ImageEncoding::gif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResizeAndEncode4000x3000, bmp, ImageEncoding::bmp)->Unit(benchmark::kMillisecond);

// The parts on their own: decoding the photo, and encoding the resized picture.
void Decode4000x3000(benchmark::State& state) {
  const QByteArray& bytes = photo();
  for (auto _ : state) {
    auto image = decodePicture(bytes);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(Decode4000x3000)->Unit(benchmark::kMillisecond);

void Encode512x384(benchmark::State& state, ImageEncoding::Value encoding) {
  // Done once before the loop, so the timing holds just the encoder lookup and the encoding. 4000
  // / 512 and 3000 / 384 are both 7.8125, so the picture keeps its shape.
  const QImage resized = resizeNearest(*decodePicture(photo()), {512, 384});
  for (auto _ : state) {
    QByteArray stored = ImageEncoding(encoding).encoder()(resized);
    benchmark::DoNotOptimize(stored);
  }
}
BENCHMARK_CAPTURE(Encode512x384, jpeg, ImageEncoding::jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode512x384, png, ImageEncoding::png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode512x384, gif, ImageEncoding::gif)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // Qt reads the platform when the application object is built, so this has to come first. A
  // platform already named in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return meridale::bench::runBenchmarksIn<QGuiApplication>(argc, argv);
}
