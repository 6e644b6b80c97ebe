/*
 * Tests the off-screen renderer against real QML components built from source strings. Some tests
 * drive `OffscreenRender` directly and probe pixels of the painted image; others run the whole
 * coroutine through `renderWithSettle`, which steps a manual timer to just before the end of the
 * settle time, lets the test change something, and then finishes. The PNG tests check the file's
 * colour type and a lossless round trip.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <iostream>
#include <sstream>

#include <tazel_logger_testing/log_recorder.h>

#include "offscreen/widget_renderer.h"

namespace meridale {
namespace {

// A card with a red square at (10, 10) 20 × 20 on white, and what it saw of its screen.
constexpr const char* kCard = R"(import QtQuick
Rectangle {
  property real cardWidth: 360
  property real seenRatio: renderMedia.devicePixelRatio
  property string label: "first"
  width: cardWidth; height: cardWidth / 2
  color: "white"
  Rectangle { x: 10; y: 10; width: 20; height: 20; color: "red" }
  Text { objectName: "label"; x: 40; y: 10; text: parent.label; font.pixelSize: 14 }
})";

class WidgetRendererTest : public ::testing::Test {
 protected:
  // The source is given as data, so no file is read and the URL only names it in error messages.
  std::unique_ptr<QQmlComponent> component(const char* source) {
    auto made = std::make_unique<QQmlComponent>(&engine_);
    made->setData(source, QUrl(QStringLiteral("card.qml")));
    return made;
  }

  // Outlives the components and renders, which are locals of the test bodies.
  QQmlEngine engine_;
};

// Height is half the width, so 360 × 180 becomes 1024 × 512. The width 300.5 gives an inexact
// scale and still has to come out at 512 rows, not 513.
TEST_F(WidgetRendererTest, NarrowViewsAreScaledUpToTheMinimumWidthWiderOnesKeepTheirs) {
  struct Case {
    double width;
    QSize picture;
  };
  for (const Case& c : {Case{360, {1024, 512}}, Case{1024, {1024, 512}}, Case{1200, {1200, 600}},
                        Case{300.5, {1024, 512}}}) {
    SCOPED_TRACE(c.width);
    auto card = component(kCard);
    OffscreenRender render(engine_, RenderMedia{});
    render.build(*card, {{QStringLiteral("cardWidth"), c.width}});
    const QImage image = render.paint();
    EXPECT_EQ(image.size(), c.picture);
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
    // The square lands at the scaled place, painted at the scale rather than enlarged.
    const double scale = c.picture.width() / c.width;
    // At width 360 the scale is 2.84 and the square covers about 28.4 to 85.3 in both directions.
    // The probes are its centre at 57, then x = 88 just right of it and y = 26 just above it.
    EXPECT_EQ(image.pixelColor(qRound(20 * scale), qRound(20 * scale)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(qRound(31 * scale), qRound(20 * scale)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(qRound(20 * scale), qRound(9 * scale)), QColor(Qt::white));
  }
}

// The heights are 1422.2 rounded up to 1423, and exactly 200, which must not gain a row. The last
// view is already wider than the minimum, so only its fractional width is rounded up.
TEST_F(WidgetRendererTest, PictureSizeKeepsTheShapeAndRoundsUp) {
  EXPECT_EQ(OffscreenRender::imageSizeFor({360, 500}), QSize(1024, 1423));
  EXPECT_EQ(OffscreenRender::imageSizeFor({512, 100}), QSize(1024, 200));
  EXPECT_EQ(OffscreenRender::imageSizeFor({2000.4, 10}), QSize(2001, 10));
}

TEST_F(WidgetRendererTest, TheViewSeesTheMediaItWasGiven) {
  auto card = component(kCard);
  OffscreenRender byDefault(engine_, RenderMedia{});
  byDefault.build(*card);
  // The card copies the ratio from "renderMedia" into its own property, which shows that the
  // context property was there during the build.
  EXPECT_EQ(byDefault.view()->property("seenRatio").toDouble(), 3.0);

  QQuickWindow window;
  window.resize(400, 300);
  // Being a child of the content item gives the caller its window; the window need not be shown.
  QQuickItem caller(window.contentItem());
  const RenderMedia media = RenderMedia::of(&caller);
  EXPECT_EQ(media.size, QSizeF(400, 300));
  EXPECT_EQ(media.devicePixelRatio, window.devicePixelRatio());
  EXPECT_EQ(media.textScaleFactor, 1.0);
  EXPECT_EQ(RenderMedia::of(nullptr).devicePixelRatio, 3.0);
}

// The view is doubled to 1024 × 200, so blue ends at x = 512: one probe lies inside it, the other
// in the empty half.
TEST_F(WidgetRendererTest, TransparentWhereTheViewDrawsNothing) {
  auto card = component(
      "import QtQuick\nItem { width: 512; height: 100\n"
      "Rectangle { width: 256; height: 100; color: 'blue' } }");
  OffscreenRender render(engine_, RenderMedia{});
  render.build(*card);
  const QImage image = render.paint();
  EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(900, 100).alpha(), 0);
}

// One render goes through all the refusals, so a failed build must not stop a later one from
// working.
TEST_F(WidgetRendererTest, RefusesWhatCannotBePainted) {
  OffscreenRender render(engine_, RenderMedia{});
  EXPECT_THROW(render.paint(), RenderError);
  auto broken = component("import QtQuick\nRectangle { width: }");
  EXPECT_THROW(render.build(*broken), RenderError);
  auto notItem = component("import QtQml\nQtObject {}");
  EXPECT_THROW(render.build(*notItem), RenderError);
  auto empty = component("import QtQuick\nItem {}");
  // An empty item builds without complaint; its missing size is noticed only when painting.
  render.build(*empty);
  EXPECT_THROW(render.paint(), RenderError);
}

// Runs the call to its end, stepping the settle time by hand.
std::optional<RenderedImage> renderWithSettle(QQmlComponent& card, QQuickItem* caller,
                                              ManualTimerSource& timers,
                                              const std::function<void(bool done)>& atSettle) {
  // The outer optional says whether the coroutine has ended, the inner one whether it gave a
  // picture.
  std::optional<std::optional<RenderedImage>> out;
  auto run = [&]() -> QCoro::Task<void> {
    // The timer source lives on the test's stack, hence the shared pointer with a deleter that
    // does nothing.
    auto task = WidgetRenderer::createImageFromWidget(
        &card, caller, {},
        {.timers = std::shared_ptr<TimerSource>(&timers, [](TimerSource*) {}),
         .settle = std::chrono::milliseconds(1000)});
    auto result = co_await std::move(task);
    out.emplace(std::move(result));
  };
  // The coroutine starts at once and runs until it waits on the manual timer. The task is kept in
  // a local until the result is in.
  auto running = run();
  QCoreApplication::processEvents();
  // One millisecond short of the settle time, so a render that gets as far as waiting is still
  // waiting when `atSettle` is called.
  timers.advance(std::chrono::milliseconds(999));
  QCoreApplication::processEvents();
  atSettle(out.has_value());
  timers.advance(std::chrono::milliseconds(1));
  // A limited number of rounds, so a coroutine that never ends fails the check below instead of
  // hanging the test.
  for (int i = 0; i < 100 && !out; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  EXPECT_TRUE(out.has_value());
  return out ? *out : std::nullopt;
}

TEST_F(WidgetRendererTest, WaitsForTheSettleTimeThenPaintsWhatTheViewBecameAsPng) {
  // Set on the root context, which the render's own context inherits from, so the view's binding
  // follows later changes.
  engine_.rootContext()->setContextProperty(QStringLiteral("squareColor"), QColor(Qt::blue));
  auto card = component(
      "import QtQuick\nRectangle { width: 360; height: 180; color: 'white'\n"
      "Rectangle { x: 10; y: 10; width: 20; height: 20; color: squareColor } }");
  ManualTimerSource timers;
  const auto result = renderWithSettle(*card, nullptr, timers, [&](bool done) {
    EXPECT_FALSE(done);
    // What arrives while it waits (a picture, a late value) is in the picture.
    engine_.rootContext()->setContextProperty(QStringLiteral("squareColor"), QColor(Qt::red));
  });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->size, QSizeF(1024, 512));
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(result->png, "PNG"));
  EXPECT_EQ(decoded.size(), QSize(1024, 512));
  // The square's centre, 20 * 1024 / 360 = 56.9. Red, not the blue it was built with, proves that
  // painting came after the wait.
  EXPECT_EQ(decoded.pixelColor(57, 57), QColor(Qt::red));
}

// Packed without losing a pixel: an opaque picture as three bytes a pixel, a translucent one
// with its alpha; a card-like picture (flat colour, a gradient, lines) comes out small.
TEST(WidgetRendererPngTest, PacksThePictureWithoutLosingAPixel) {
  // Every colour below comes from `qRgb`, which sets alpha to 255, so the encoder should find the
  // picture opaque.
  QImage card(1024, 900, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < card.height(); ++y) {
    for (int x = 0; x < card.width(); ++x) {
      card.setPixel(x, y,
                    y < 300                     ? qRgb(20, 40 + y / 4, 120 + x / 16)
                    : (x / 7 + y / 11) % 9 == 0 ? qRgb(30, 30, 30)
                                                : qRgb(250, 248, 240));
    }
  }
  const QByteArray png = WidgetRenderer::encodePng(card);
  // Byte 25 is the colour type in the PNG header: 8 bytes of signature, 4 of length, 4 of chunk
  // name, 8 of width and height and 1 of bit depth come before it.
  EXPECT_EQ(png.mid(25, 1), QByteArray(1, '\x02')) << "colour type: RGB without alpha";
  QImage back;
  ASSERT_TRUE(back.loadFromData(png, "PNG"));
  // Both sides are brought to one format, so the comparison is about pixels and not about how the
  // decoder stores them.
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), card.convertToFormat(QImage::Format_RGB32));
  // Unpacked, three bytes a pixel would be 1024 * 900 * 3, about 2.7 million bytes.
  EXPECT_LT(png.size(), 200 * 1024) << png.size() << " bytes";

  QImage translucent(40, 30, QImage::Format_ARGB32);
  translucent.fill(qRgba(200, 10, 10, 255));
  // A single transparent pixel is enough to require the alpha channel.
  translucent.setPixel(3, 4, qRgba(0, 0, 0, 0));
  const QByteArray withAlpha = WidgetRenderer::encodePng(translucent);
  EXPECT_EQ(withAlpha.mid(25, 1), QByteArray(1, '\x06')) << "colour type: RGB with alpha";
  ASSERT_TRUE(back.loadFromData(withAlpha, "PNG"));
  EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), translucent);
}

TEST_F(WidgetRendererTest, FailuresGiveNoneAndLogOneErrorWithItsStep) {
  struct Case {
    const char* name;
    const char* source;
    bool dropCaller;
    const char* step;
  };
  // The broken view fails before the settle time starts, the one without a size after it. The lost
  // caller is noticed after the wait but before the step moves on to "paint".
  for (const Case& c : {Case{"broken view", "import QtQuick\nRectangle { width: }", false, "build"},
                        Case{"no size", "import QtQuick\nItem {}", false, "paint"},
                        Case{"caller gone", kCard, true, "wait"}}) {
    SCOPED_TRACE(c.name);
    auto card = component(c.source);
    // Only the last case has a caller, a view's item that goes while the render waits.
    std::unique_ptr<QQuickItem> caller;
    if (c.dropCaller) {
      auto view = component("import QtQuick\nItem {}");
      // Created through a component so that it has a QML context, which the renderer checks along
      // with the item.
      caller.reset(qobject_cast<QQuickItem*>(view->create()));
      ASSERT_TRUE(caller);
    }
    ManualTimerSource timers;
    const auto log = testing::LogRecorder::install();
    std::ostringstream console;
    auto* previous = std::cout.rdbuf(console.rdbuf());
    const auto result = renderWithSettle(*card, caller.get(), timers, [&](bool) {
      // Runs at 999 ms, while the render is suspended.
      if (c.dropCaller) caller.reset();
    });
    // Restored before any assertion can leave the loop body, since `console` is a local and its
    // buffer goes with it.
    std::cout.rdbuf(previous);
    TazelLogger::resetForTesting();
    EXPECT_FALSE(result);
    // Nothing on standard output: the failure goes to the logger as one error with its cause.
    EXPECT_EQ(console.str(), "");
    // Stops the test here if nothing was logged, before `back` is called on the entries.
    ASSERT_EQ(log->messages(LogLevel::error).size(), 1u);
    const LogEntry& entry = log->entries.back();
    ASSERT_TRUE(entry.error);
    EXPECT_FALSE(entry.error->message.empty());
    ASSERT_TRUE(entry.object && entry.object->data);
    EXPECT_EQ((*entry.object->data)["step"], c.step);
  }
}

}  // namespace
}  // namespace meridale
