/*
 * Draws small Qt Quick items in a real window and checks them by pixel, size, position or call
 * count. The fixture shows a black 400 by 400 window; a test loads a QML snippet into it, changes
 * the item through its C++ type, and grabs the window to make it draw a frame. Counters on the sun
 * item tell cached work from repeated work, which pixels alone would not show. The colour mapper
 * and the pinned header geometry are plain computations, tested without a window.
 */
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include "grab.h"
#include "qml_testing/qml_window.h"
#include "ui/layout_items.h"
#include "ui/sun_painter.h"
#include "ui/svg_id_color_mapper.h"

namespace meridale {
namespace {

class PaintersTest : public ::testing::Test {
 protected:
  // The wait matters: the tests grab frames, so the window must be exposed first. Black behind the
  // items lets a faint glow or a blank item read as channel values near zero.
  void SetUp() override {
    ui.window.resize(400, 400);
    ui.window.setColor(Qt::black);
    ui.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
  }
  QQuickItem* load(const QByteArray& qml) { return ui.load(qml); }

  testing::QmlWindow ui;
};

TEST_F(PaintersTest, SunIsSolidInsideWithAHaloOutsideAndBlursOncePerSize) {
  auto* sun =
      qobject_cast<SunPainter*>(load("SunPainter { x: 150; y: 150; width: 100; height: 100 }"));
  ASSERT_TRUE(sun);
  QImage frame = ui.window.grabWindow();
  EXPECT_EQ(logicalPixel(frame, 200, 200), 0xFFFFFEB0u);
  // The box spans 150 to 250, so the disc has its centre at (200, 200) and radius 50; this probe
  // is 48 above the centre, just inside the edge.
  EXPECT_EQ(logicalPixel(frame, 200, 152), 0xFFFFFEB0u);
  // 15 past the edge: a glow, dimmer than the disc; 3 sigma past it: nothing.
  const QRgb glow = logicalPixel(frame, 200, 265);
  EXPECT_GT(qRed(glow), 30);
  EXPECT_LT(qRed(glow), 200);
  EXPECT_LT(qRed(logicalPixel(frame, 200, 345)), 4);

  // The baseline for the counts below: a new colour raises the tints to 2 but leaves the blurs at
  // 1, since the blurred halo is kept and only coloured again.
  EXPECT_EQ(sun->tints(), 1);
  sun->setColor(QColor(0, 200, 255));
  frame = ui.window.grabWindow();
  EXPECT_EQ(logicalPixel(frame, 200, 200), qRgb(0, 200, 255));
  // The halo follows the new colour too.
  EXPECT_LT(qRed(logicalPixel(frame, 200, 265)), 2);
  // Over black, a halo of (0, 200, 255) adds no red, so red near zero together with visible blue
  // shows that nothing of the old tint remains.
  EXPECT_GT(qBlue(logicalPixel(frame, 200, 265)), 30);
  EXPECT_EQ(sun->blurs(), 1);
  EXPECT_EQ(sun->tints(), 2);
  // A repaint in the same colour tints nothing.
  sun->update();
  // Moving the item by one pixel changes the scene without touching its size or colour, so the
  // grab draws again with the tint it already has.
  sun->setX(151);
  ui.window.grabWindow();
  EXPECT_EQ(sun->tints(), 2);
  // A wide box: the radius follows the width, so the disc overflows above and below.
  sun->setSize(QSizeF(100, 40));
  frame = ui.window.grabWindow();
  EXPECT_EQ(logicalPixel(frame, 200, 152), qRgb(0, 200, 255));
  // The width is still 100 and so the radius still 50, which lets the blur be reused although the
  // height changed.
  EXPECT_EQ(sun->blurs(), 1);
  sun->setSize(QSizeF(60, 60));
  ui.window.grabWindow();
  // A width of 60 brings the radius down to 30, and the halo has to be blurred a second time.
  EXPECT_EQ(sun->blurs(), 2);
}

TEST_F(PaintersTest, RoundedIconsTheFontLacksAreDrawnInTheIconColour) {
  for (const char* name : {"auto_awesome_rounded", "cloud_off_rounded", "hourglass_bottom_rounded",
                           "now_widgets_rounded", "person_2_rounded"}) {
    auto* icon =
        load(QByteArray("TazelIcon { x: 10; y: 10; size: 48; color: \"#ff0000\"; name: \"") + name +
             "\" }");
    ASSERT_TRUE(icon);
    auto* svg = icon->findChild<TazelSvg*>();
    ASSERT_TRUE(svg) << name;
    EXPECT_EQ(svg->error(), QString()) << name;
    const QImage frame = logicalCopy(ui.window.grabWindow(), QRect(10, 10, 48, 48));
    // Counts the pixels that are exactly the icon's red; blended edge pixels are left out. At
    // pixel ratio 1 the box has 2304 pixels, so more than 230 must match, and the limit grows with
    // the frame at higher ratios.
    int red = 0;
    for (int y = 0; y < frame.height(); ++y) {
      for (int x = 0; x < frame.width(); ++x) red += frame.pixel(x, y) == qRgb(255, 0, 0);
    }
    // Solid in the icon's colour over a fair part of its box, not a blank or a black shape.
    EXPECT_GT(red, frame.width() * frame.height() / 10) << name;
    // The next icon loads at the same place, so this one has to go or its red pixels would be
    // counted again.
    delete icon;
  }
  // Other rounded or outlined names fall back to the font's plain glyph.
  auto* plain = load("TazelIcon { name: \"wb_sunny_outlined\" }");
  ASSERT_TRUE(plain);
  // No SVG child means the font draws the icon: the text item then holds the name without its
  // "_outlined" suffix.
  EXPECT_EQ(plain->findChild<TazelSvg*>(), nullptr);
  auto* text = plain->findChild<QQuickItem*>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->property("text").toString(), QStringLiteral("wb_sunny"));
}

TEST(SvgIdColorMapperTest, SubstitutesFillAndStrokeOfMappedIdsOnly) {
  const SvgIdColorMapper mapper({{"face", Qt::red}});
  struct Case {
    std::optional<QString> id;
    const char* attribute;
    QColor expected;
  };
  const QColor black(Qt::black);
  // Two things must hold for a substitution: the id is in the map, and the attribute is fill or
  // stroke. A missing id counts as unmapped, and the colour passed in comes back.
  for (const Case& c : {Case{"face", "fill", Qt::red}, Case{"face", "stroke", Qt::red},
                        Case{"face", "stop-color", black}, Case{"other", "fill", black},
                        Case{std::nullopt, "fill", black}}) {
    EXPECT_EQ(mapper.substitute(c.id, "path", c.attribute, black), c.expected) << c.attribute;
  }
}

TEST(SvgIdColorMapperTest, RewritesAttributesAndStylesButKeepsNoneUrlsAndStops) {
  // The alpha of 128 becomes a separate opacity in the output, 128 / 255 = 0.502, because the hex
  // colour holds red, green and blue only.
  const SvgIdColorMapper mapper({{"a", QColor(255, 0, 0)}, {"b", QColor(0, 255, 0, 128)}});
  const QByteArray svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 10 10">
<defs><linearGradient id="g"><stop id="a" offset="0" stop-color="#000"/></linearGradient></defs>
<rect id="a" width="5" height="5" fill="#000" stroke="none"/>
<rect id="b" x="5" width="5" height="5" style="fill:#000;stroke:url(#g);opacity:1"/>
<rect id="c" y="5" width="5" height="5" fill="#000"/>
<use xlink:href="#c"/>
</svg>)";
  const auto result = mapper.apply(svg);
  ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
  const QString out = QString::fromUtf8(result.svg);
  EXPECT_TRUE(out.contains(R"(<rect id="a" width="5" height="5" fill="#ff0000" stroke="none")"))
      << out.toStdString();
  EXPECT_TRUE(out.contains(R"(style="fill:#00ff00;fill-opacity:0.502;stroke:url(#g);opacity:1")"))
      << out.toStdString();
  // The gradient stop shares the mapped id "a" with the first rectangle, yet keeps its colour
  // because stop-color is neither fill nor stroke.
  EXPECT_TRUE(out.contains(R"(stop-color="#000")"));
  EXPECT_TRUE(out.contains(R"(<rect id="c" y="5" width="5" height="5" fill="#000")"));
  EXPECT_TRUE(out.contains(R"(xlink:href="#c")"));
}

TEST_F(PaintersTest, SvgItemDrawsMappedColoursAndNothingWhenMalformed) {
  auto* svg = qobject_cast<TazelSvg*>(
      load(R"(TazelSvg { width: 100; height: 100; colors: ({ "box": "#00ff00" }) })"));
  ASSERT_TRUE(svg);
  svg->setData(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect id="box" width="10" height="10" fill="#ff0000"/></svg>)");
  // The raw pixel works at either ratio: at 2 it is logical (25, 25), still inside the 100 by 100
  // item.
  EXPECT_EQ(ui.window.grabWindow().pixel(50, 50), qRgb(0, 255, 0));
  svg->setData("<svg><rect></svg>");
  EXPECT_FALSE(svg->error().isEmpty());
  // The earlier picture is gone as well: the window's black shows where the green square was.
  EXPECT_EQ(ui.window.grabWindow().pixel(50, 50), qRgb(0, 0, 0));
}

TEST(LayoutHelpersTest, PinnedHeaderGeometry) {
  struct Case {
    SliverConstraints constraints;
    qreal paint, layout, origin;
    bool overflow;
  };
  // The three inputs are the scroll offset, the room taken by earlier pinned pieces, and the limit
  // of the room to paint in. For an extent of 60, the layout is 60 less the offset and not below
  // 0: offset 30 leaves 30, offset 200 leaves 0. The paint stays at 60 unless room runs out: 50 -
  // 10 = 40 in the fourth case, which also cuts the layout to 40.
  const Case cases[] = {
      {{0, 0, 600}, 60, 60, 0, false},     // at the top it takes its full extent
      {{30, 0, 600}, 60, 30, 0, false},    // part scrolled: still paints all of it
      {{200, 0, 600}, 60, 0, 0, false},    // scrolled past: takes no room, paints on top
      {{0, 10, 50}, 40, 40, 10, true},     // less room than its extent: cut, overflowing
      {{100, 20, 600}, 60, 0, 20, false},  // below earlier pinned pieces
  };
  for (const Case& c : cases) {
    const SliverGeometry g = pinnedHeaderGeometry(c.constraints, 60);
    EXPECT_EQ(g.scrollExtent, 60);
    EXPECT_EQ(g.paintExtent, c.paint) << c.constraints.scrollOffset;
    EXPECT_EQ(g.layoutExtent, c.layout) << c.constraints.scrollOffset;
    EXPECT_EQ(g.cacheExtent, c.layout);
    EXPECT_EQ(g.paintOrigin, c.origin);
    EXPECT_EQ(g.hasVisualOverflow, c.overflow);
    EXPECT_EQ(g.visible, c.paint > 0);
  }
  EXPECT_EQ(thumbReachHeight(), 24);
  EXPECT_EQ(thumbReachHeight(180), 180);
}

TEST_F(PaintersTest, PlatformSpacingFollowsItsParentsAxis) {
  struct Case {
    const char* qml;
    qreal width, height;
  };
  // A gap takes up width in a Row or a plain Item and height in a Column, with the other side 0.
  // The general or thisPlatform value wins over otherPlatforms, which on its own gives no gap
  // here.
  const Case cases[] = {
      {"Row { PlatformSpacing { otherPlatforms: 32; general: 24 } }", 24, 0},
      {"Column { PlatformSpacing { otherPlatforms: 24; thisPlatform: 16 } }", 0, 16},
      {"Item { PlatformSpacing { general: 20 } }", 20, 0},
      {"Row { PlatformSpacing { otherPlatforms: 8 } }", 0, 0},
  };
  // Positioned as a gap between its neighbours.
  QQuickItem* column = load(R"(Column {
      Rectangle { width: 10; height: 10 }
      PlatformSpacing { thisPlatform: 16 }
      Rectangle { objectName: "below"; width: 10; height: 10 } })");
  ASSERT_TRUE(column);
  // A Column places its children when it is polished, so the position is read after a polish and a
  // frame. The gap follows a rectangle of 10: 10 + 16 = 26.
  column->polish();
  QCoreApplication::processEvents();
  ui.window.grabWindow();
  EXPECT_EQ(column->findChild<QQuickItem*>("below")->y(), 26);
  delete column;
  for (const Case& c : cases) {
    QQuickItem* parent = load(c.qml);
    ASSERT_TRUE(parent);
    auto* gap = parent->findChild<PlatformSpacing*>();
    EXPECT_NEAR(gap->width(), c.width, 0.01) << c.qml;
    EXPECT_NEAR(gap->height(), c.height, 0.01) << c.qml;
    delete parent;
  }
}

TEST_F(PaintersTest, ChildChangeListenerCallsBackOnFirstFrameAndOnMovesOnly) {
  QQuickItem* listener = load("ChildChangeListener { Rectangle { width: 10; height: 10 } }");
  ASSERT_TRUE(listener);
  QSignalSpy moved(listener, SIGNAL(childMoved()));
  auto* typed = qobject_cast<ChildChangeListener*>(listener);
  // The first check has no earlier position to compare with, so it counts as a move. The callback
  // waits in the event queue until processEvents runs.
  typed->checkPosition();
  EXPECT_EQ(moved.count(), 0);  // queued, never inside the frame
  QCoreApplication::processEvents();
  EXPECT_EQ(moved.count(), 1);
  typed->checkPosition();
  QCoreApplication::processEvents();
  EXPECT_EQ(moved.count(), 1);
  listener->setX(30);
  typed->checkPosition();
  QCoreApplication::processEvents();
  EXPECT_EQ(moved.count(), 2);
  // Frames of the window do the same check.
  listener->setX(60);
  ui.window.grabWindow();
  // Here the check runs as part of the window's frame and its callback is queued, so the count is
  // awaited instead of read at once.
  QTRY_COMPARE(moved.count(), 3);
}

}  // namespace
}  // namespace meridale
