/*
 * Measures drawing a full window of painted cards, either plain or with each card under a scale
 * effect. The scene owns the window and a manually advanced scheduler that the effects share; one
 * frame advances the scheduler by 16 ms, forces a redraw and runs the event loop until the window
 * reports a swap. The benchmark times that step and also reports resident memory. The surface
 * format and render loop are set in main because they must be in place before the first window.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <memory>
#include <vector>

#include "tazel_effects/effect_builders.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

constexpr int kCards = 24;
constexpr int kColumns = 4;
constexpr QSizeF kCardSize(280, 120);

// A card as the kit draws one: a rounded panel with a title and a large time.
class Card : public QQuickPaintedItem {
 public:
  explicit Card(int index) : index_(index) { setSize(kCardSize); }
  void paint(QPainter* p) override {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QColor(0, 0, 0, 30));
    p->setBrush(QColor(255, 255, 255));
    // The half-pixel inset keeps the one-pixel outline inside the item and on whole pixels.
    p->drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 16, 16);
    p->setPen(QColor(28, 28, 30));
    QFont font = p->font();
    font.setPixelSize(15);
    p->setFont(font);
    p->drawText(QPointF(16, 28), QStringLiteral("Place %1").arg(index_));
    font.setPixelSize(40);
    p->setFont(font);
    // Padded to two digits: card 7 shows 07:41.
    p->drawText(QPointF(16, 92), QStringLiteral("%1:41").arg(index_ % 24, 2, 10, QChar('0')));
  }

 private:
  int index_;
};

// Reads the kB figure from Linux's process status: "VmRSS: 20480 kB" gives 20. Returns 0 when the
// file can't be opened or has no such line.
double residentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  }
  return 0;
}

// A window of 24 cards, each under a scale effect driven by its own driver (or plain).
class Scene {
 public:
  explicit Scene(bool effects) {
    window_.setColor(Qt::white);
    // Cells of 300 × 140 leave 20 px between cards: 24 cards in 4 columns make 6 rows and a window
    // of 1220 × 860. The division drops remainders, so a 25th card would start at y = 860, outside
    // the window.
    window_.resize(kColumns * 300 + 20, (kCards / kColumns) * 140 + 20);
    for (int i = 0; i < kCards; ++i) {
      QQuickItem* item = new Card(i);
      if (effects) {
        auto* driver = AnimatedEffectExt::oneShot(
            ScaleEffectExt::scale(item, 1, 0.8), 1s,
            {.curve = Curve::easeInOut(), .repeat = -1, .reverse = true, .scheduler = &frames_});
        // From here item is the driver, so the parents and position below go to the wrapper and
        // not to the card.
        item = driver;
      }
      item->setParentItem(window_.contentItem());
      // setParentItem() sets only the visual parent; this one makes the content item own and
      // delete the item.
      item->setParent(window_.contentItem());
      item->setPosition({20.0 + (i % kColumns) * 300, 20.0 + (i / kColumns) * 140});
    }
    // Without a receiver the lambda runs in the emitting thread. Under the basic render loop that
    // is the GUI thread, so a plain bool is enough.
    QObject::connect(&window_, &QQuickWindow::frameSwapped, [this] { swapped_ = true; });
    window_.show();
    frame();
    frame();
  }

  // Moves the drivers on by one frame and draws the whole window once.
  void frame() {
    frames_.advance(16ms);
    // A new clear colour each frame makes every frame a full one, with or without effects.
    flip_ = !flip_;
    window_.setColor(flip_ ? QColor(255, 255, 255) : QColor(254, 254, 254));
    // Cleared before the update is requested: left true from the last frame, it would end the wait
    // at once with nothing drawn.
    swapped_ = false;
    window_.update();
    while (!swapped_) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  double pixelRatio() const { return window_.devicePixelRatio(); }

 private:
  // Declared before window_ so that it is destroyed after it, since the drivers in the window were
  // given its address.
  FrameScheduler frames_{FrameScheduler::Manual{}};
  QQuickWindow window_;
  bool swapped_ = false;
  bool flip_ = false;
};

void BM_Frame(benchmark::State& state) {
  const bool effects = state.range(0) != 0;
  Scene scene(effects);
  for (auto _ : state) scene.frame();
  state.SetLabel(QStringLiteral("%1, %2 cards%3, ratio %4")
                     .arg(QQuickWindow::sceneGraphBackend().isEmpty()
                              ? QStringLiteral("rhi")
                              : QQuickWindow::sceneGraphBackend())
                     .arg(kCards)
                     .arg(effects ? QStringLiteral(" under a scale effect") : QString())
                     .arg(scene.pixelRatio())
                     .toStdString());
  // Read while the scene is still alive, so its window and cards are included.
  state.counters["rss_MiB"] = residentMiB();
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->ArgName("effects")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // Frames are measured, not paced by the display.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setSwapInterval(0);
  QSurfaceFormat::setDefaultFormat(format);
  // The basic loop renders on the GUI thread, which puts the drawing inside the timed call.
  qputenv("QSG_RENDER_LOOP", "basic");
  return meridale::bench::runBenchmarksIn<QGuiApplication>(argc, argv);
}
