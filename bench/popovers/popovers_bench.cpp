/*
 * Measures painting in two ways: the first two benchmarks paint straight into a QImage, while the
 * dropdown ones drive a live QML scene and force each frame with grabWindow(). The dropdown
 * benchmarks share one scene made on first use, so each has to close the menu it opened before the
 * next one runs. main() sets the Qt environment first, because Qt reads it when the application
 * object is made.
 */
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "dropdown/custom_dropdown_core.h"
#include "popovers/anchor_painter.h"
#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

constexpr qreal kDpr = 2;

// Takes logical sizes and allocates kDpr times as many pixels each way: surface(800, 700) holds
// 1600 × 1400 pixels. With the ratio set on the image, QPainter scales by itself and callers draw
// in logical units.
QImage surface(int w, int h) {
  QImage image(static_cast<int>(w * kDpr), static_cast<int>(h * kDpr),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kDpr);
  return image;
}

// One frame of a sign's pop-over gliding with its arrow: a new arrow place (so a new shadow)
// on every frame, 300 × 120 with a border, shadow and the margin around it.
void BM_SignPopoverMoveFrame(benchmark::State& state) {
  AnchorPainter painter;
  painter.radius = 16;
  painter.borderSide = BorderSide{QColor(0xFF, 0x95, 0x44, 0x80), 1};
  painter.fillColor = QColor(0x1E, 0x1B, 0x18);
  painter.shadows = AnchorPainter::defaultShadows();
  // The bleed is added on both sides of the 300 × 120 body, and the painter is moved in by the
  // same amount, so what is drawn outside the body still lands on the image.
  const qreal bleed = painter.bleed();
  QImage image = surface(static_cast<int>(300 + 2 * bleed), static_cast<int>(120 + 2 * bleed));
  int frame = 0;
  for (auto _ : state) {
    // Offsets run from 20 to 259 and then start over, so two frames in a row differ.
    painter.anchorOffset = 20 + (frame++ % 240);
    // The image is reused; without clearing it, translucent pixels would build up from frame to
    // frame.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(bleed, bleed);
    painter.paint(p, QSizeF(300, 120), kDpr);
  }
}
BENCHMARK(BM_SignPopoverMoveFrame)->Unit(benchmark::kMillisecond);

// The sign's dim over an 800 × 700 window, its cut-out moving.
void BM_SignDim800x700(benchmark::State& state) {
  QImage image = surface(800, 700);
  int frame = 0;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // With the odd-even rule a point inside both shapes counts as outside. On the first frame
    // (120, 120) lies in both and stays clear, while (10, 10) lies only in the big rectangle and
    // is dimmed.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(0, 0, 800, 700);
    path.addRoundedRect(QRectF(100 + (frame++ % 50), 100, 40, 40), 16, 16);
    p.fillPath(path, QColor(0, 0, 0, 128));
  }
}
BENCHMARK(BM_SignDim800x700)->Unit(benchmark::kMillisecond);

// A window with a dropdown of 600 time-zone-like rows, drawn by the software scene graph.
struct DropdownScene {
  // The module is set up before setData() because the inline QML imports it.
  DropdownScene() {
    useAppQmlModule(engine);
    window.resize(360, 700);
    window.show();
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import Meridale
Item {
    anchors.fill: parent
    property alias dropdown: dropdown
    CustomDropdownButton {
        id: dropdown
        x: 20; y: 60; width: 200; height: 40
        items: { const rows = ["UTC"]; for (let i = 1; i < 600; ++i) rows.push("Area/City_" + i); return rows }
        value: "Area/City_300"
        searchMatchFn: function(item, text) { return item.indexOf(text) >= 0 }
        Text { text: "UTC" }
    }
    OverlayLayer { anchors.fill: parent }
})",
                      QUrl(QStringLiteral("bench.qml")));
    // create() hands the object to its caller, so root owns it; setParentItem() only places it in
    // the window and moves no ownership.
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    root->setParentItem(window.contentItem());
    dropdown = root->property("dropdown").value<QQuickItem*>();
    core = dropdown->property("core").value<CustomDropdownCore*>();
    // Draws the closed scene once, so its first-frame costs do not fall on whichever benchmark
    // runs first.
    window.grabWindow();
  }
  // Read from the property on each call, so a pointer from an earlier opening is not carried over
  // to the next.
  QQuickItem* route() const { return dropdown->property("route").value<QQuickItem*>(); }
  // processEvents() leaves deferred deletions waiting when no event loop is running, so they are
  // sent explicitly. Otherwise objects released with deleteLater() would pile up over the
  // iterations.
  void close() {
    core->finish(-1);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Members are destroyed in reverse order: the item tree goes first, then the window, then the
  // engine they depend on. dropdown and core are borrowed pointers that become invalid with root.
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  QQuickItem* dropdown = nullptr;
  CustomDropdownCore* core = nullptr;
};

// A function-local static is built on the first call, when the application object exists; a
// namespace-scope object would be built before main(). Repeated runs of a benchmark reuse it.
DropdownScene& scene() {
  static DropdownScene made;
  return made;
}

// Opening: the rows built, the first pass, the menu's first frame.
void BM_DropdownOpen600(benchmark::State& state) {
  DropdownScene& s = scene();
  for (auto _ : state) {
    QMetaObject::invokeMethod(s.dropdown, "open");
    s.window.grabWindow();
    // Closing is left out of the time, but it has to happen here so that the next iteration opens
    // the menu anew.
    state.PauseTiming();
    s.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DropdownOpen600)->Unit(benchmark::kMillisecond);

// One frame of the opening animation, the rows fading in.
void BM_DropdownAnimationFrame(benchmark::State& state) {
  DropdownScene& s = scene();
  QMetaObject::invokeMethod(s.dropdown, "open");
  int frame = 0;
  for (auto _ : state) {
    // Sets the progress by hand instead of letting time drive it, so the work does not depend on
    // machine speed. Values step from 0.5 to 29/60 above it, about 0.98, then repeat.
    s.route()->setProperty("progress", 0.5 + (frame++ % 30) / 60.0);
    s.window.grabWindow();
  }
  s.close();
}
BENCHMARK(BM_DropdownAnimationFrame)->Unit(benchmark::kMillisecond);

// One frame of scrolling the open list.
void BM_DropdownScrollFrame(benchmark::State& state) {
  DropdownScene& s = scene();
  QMetaObject::invokeMethod(s.dropdown, "open");
  // Looked up after opening, since the search starts from the current route; findChild() matches
  // the object name.
  auto* list = s.route()->findChild<QQuickItem*>("rows");
  int frame = 0;
  for (auto _ : state) {
    // Moves 24 units a frame, from 0 to 399 × 24 = 9576, then jumps back to the top.
    list->setProperty("contentY", (frame++ % 400) * 24.0);
    s.window.grabWindow();
  }
  s.close();
}
BENCHMARK(BM_DropdownScrollFrame)->Unit(benchmark::kMillisecond);

// A keystroke: the pass over 600 rows and the repaint.
void BM_DropdownKeystroke(benchmark::State& state) {
  DropdownScene& s = scene();
  QMetaObject::invokeMethod(s.dropdown, "open");
  // The texts grow and then shrink, so both narrowing and widening are timed. By the scene's
  // indexOf match, "123" fits one row alone, Area/City_123.
  const QStringList texts{"1", "12", "123", "12", "1", ""};
  int i = 0;
  for (auto _ : state) {
    s.core->searchController()->setText(texts[i++ % texts.size()]);
    s.window.grabWindow();
  }
  s.close();
}
BENCHMARK(BM_DropdownKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The scale is forced to the same factor as kDpr, while the platform and backend below are only
  // defaults that the caller's environment can replace.
  qputenv("QT_SCALE_FACTOR", "2");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runBenchmarksIn<QGuiApplication>(argc, argv);
}
