#include "sunlight_slider_item.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <box_store/box.h>
#include <box_store/box_store.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/world_map.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"
#include "themes/theme_object.h"
#include "time_controls_items.h"

namespace meridale {
namespace {

class SunlightSliderItemTest : public ::testing::Test {
 protected:
  void SetUp() override { useAppQmlModule(engine); }

  SunlightSliderItem* load(const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Meridale\n" + qml, QUrl(QStringLiteral("s.qml")));
    auto* item = qobject_cast<SunlightSliderItem*>(testing::createUnder(component, &scope));
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (item == nullptr) return nullptr;
    item->setFeedback({[this] { ++haptics; }, [this] { ++clicks; }, [this](double) { ++ticks; }});
    window.resize(400, 120);
    item->setParentItem(window.contentItem());
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return item;
  }

  testing::EnglishScope scope;
  QQmlEngine engine;
  QQuickWindow window;
  int haptics = 0;
  int clicks = 0;
  int ticks = 0;
};

TEST_F(SunlightSliderItemTest, DragScrubsRelativeToItsStartInSteps) {
  // 384 px: 4 px is one step of 96.
  SunlightSliderItem* slider = load("SunlightSlider { width: 384; shownFraction: 0.25 }");
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->implicitHeight(), 52);
  EXPECT_EQ(slider->baselineOffsetValue(), 50);
  QSignalSpy changed(slider, &SunlightSliderItem::changed);
  QSignalSpy started(slider, &SunlightSliderItem::changeStarted);
  QSignalSpy ended(slider, &SunlightSliderItem::changeEnded);
  const int y = 20;
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, y));
  for (int x = 310; x <= 340; x += 10) QTest::mouseMove(&window, QPoint(x, y));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(340, y));
  ASSERT_EQ(started.size(), 1);
  EXPECT_DOUBLE_EQ(started[0][0].toDouble(), 0.25);  // the shown time, not the touched point
  ASSERT_GE(changed.size(), 2);
  EXPECT_DOUBLE_EQ(changed.last()[0].toDouble(), 0.25 + 10.0 / 96);
  ASSERT_EQ(ended.size(), 1);
  EXPECT_DOUBLE_EQ(ended[0][0].toDouble(), 0.25 + 10.0 / 96);
  EXPECT_EQ(haptics, changed.size() - 1);  // one per step change, none on the start
  EXPECT_EQ(ticks, haptics);
  EXPECT_FALSE(slider->dragging());
}

TEST_F(SunlightSliderItemTest, DoubleTapResetsAndKeysStepAPinnedValue) {
  SunlightSliderItem* slider = load("SunlightSlider { width: 384; value: 0.5 }");
  ASSERT_TRUE(slider);
  QSignalSpy ended(slider, &SunlightSliderItem::changeEnded);
  slider->forceActiveFocus();
  QTest::keyClick(&window, Qt::Key_Right);
  QTest::keyClick(&window, Qt::Key_Up);
  QTest::keyClick(&window, Qt::Key_Left);
  EXPECT_DOUBLE_EQ(slider->currentValue().toDouble(), 0.5 + 1.0 / 96);
  EXPECT_EQ(slider->valueText(), "12:15");
  QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(100, 20));
  ASSERT_FALSE(ended.isEmpty());
  EXPECT_FALSE(ended.last()[0].isValid());
  EXPECT_FALSE(slider->currentValue().isValid());
  EXPECT_EQ(clicks, 1);
  // At now, Escape is not the slider's; a key pins the shown time and steps it.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &escape);
  EXPECT_FALSE(escape.isAccepted());
  const auto before = ended.size();
  QTest::keyClick(&window, Qt::Key_Right);
  EXPECT_EQ(ended.size(), before + 1);
  EXPECT_TRUE(slider->currentValue().isValid());
  // Home goes back to now.
  QTest::keyClick(&window, Qt::Key_Home);
  EXPECT_FALSE(slider->currentValue().isValid());
}

// Screen readers hear the slider's value as the minute of the day its time text says, and a
// group's slider at its average; a decorative one at none.
TEST_F(SunlightSliderItemTest, ScreenReadersHearTheMinuteOfItsTimeOrOfAGroupsAverage) {
  SunlightSliderItem* slider = load("SunlightSlider { width: 384; shownFraction: 0.25 }");
  ASSERT_TRUE(slider);
  auto* access = slider->findChild<QQuickItem*>("sliderAccess");
  ASSERT_TRUE(access);
  const auto heard = [&] { return access->property("value").toDouble(); };
  EXPECT_EQ(heard(), 360);  // 06:00
  struct Case {
    QVariant value;
    const char* text;
    double minute;
  };
  for (const Case& c :
       {Case{0.5, "12:00", 720}, Case{0.5 + 1.0 / 96, "12:15", 735}, Case{0.9993, "23:59", 1439},
        Case{0.9997, "00:00", 0}, Case{1.25, "06:00", 360}, Case{QVariant(), "06:00", 360}}) {
    slider->setValue(c.value);
    EXPECT_EQ(slider->valueText(), c.text) << c.value.toDouble();
    EXPECT_EQ(heard(), c.minute) << c.value.toDouble();
  }
  slider->setShownFraction(0.75);
  EXPECT_EQ(heard(), 1080);
  slider->increase();
  EXPECT_EQ(heard(), 1095);
  // A group: 0.35 of the day is 08:24.
  slider->setFixedTimes({0.3, 0.4});
  slider->setMedian(0.36);
  slider->setAverage(0.35);
  ASSERT_FALSE(slider->markersText().isEmpty());
  EXPECT_EQ(heard(), 504);
  slider->setAverage(0.5);
  EXPECT_EQ(heard(), 720);
  slider->setProperty("decorative", true);
  EXPECT_EQ(heard(), 0);
}

TEST_F(SunlightSliderItemTest, RightIsLaterInARightToLeftLanguageToo) {
  // The day is drawn left to right whatever the language: its keys are not mirrored.
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  SunlightSliderItem* slider = load("SunlightSlider { width: 384; value: 0.5 }");
  ASSERT_TRUE(slider);
  slider->forceActiveFocus();
  QTest::keyClick(&window, Qt::Key_Right);
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  EXPECT_DOUBLE_EQ(slider->currentValue().toDouble(), 0.5 + 1.0 / 96);
}

TEST_F(SunlightSliderItemTest, ADisabledSliderIgnoresInput) {
  SunlightSliderItem* slider =
      load("SunlightSlider { width: 384; value: 0.5; interactive: false }");
  ASSERT_TRUE(slider);
  QSignalSpy changed(slider, &SunlightSliderItem::changed);
  QSignalSpy ended(slider, &SunlightSliderItem::changeEnded);
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(100, 20));
  QTest::mouseMove(&window, QPoint(200, 20));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(200, 20));
  QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(100, 20));
  slider->forceActiveFocus();
  QTest::keyClick(&window, Qt::Key_Right);
  EXPECT_TRUE(changed.isEmpty());
  EXPECT_TRUE(ended.isEmpty());
  EXPECT_EQ(slider->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SunlightSliderItemTest, SunViewsSitOnTheirSortedPoints) {
  SunlightSliderItem* slider = load(R"(SunlightSlider {
    width: 360; interactive: false; topWavePadding: 0; bottomWavePadding: 0; forcedHeight: 56
    fixedTimes: [0.75, 0.25, 0.25]
    sunWidgets: [Rectangle { objectName: "a" }, Rectangle { objectName: "b" },
                 Rectangle { objectName: "c" }]
  })");
  ASSERT_TRUE(slider);
  const auto& points = slider->renderObject().points();
  ASSERT_EQ(points.size(), 3u);
  int i = 0;
  for (const char* name : {"a", "b", "c"}) {
    auto* sun = slider->findChild<QQuickItem*>(name);
    ASSERT_TRUE(sun) << name;
    EXPECT_EQ(sun->size(), QSizeF(12, 12));
    EXPECT_EQ(sun->position(), points[i].value - QPointF(6, 6) + points[i].offset) << name;
    ++i;
  }
  EXPECT_EQ(points[1].offset, QPointF(0, 12));  // the second sun at 0.25 hangs one diameter lower
}

// The texts over a slider ask it what it draws under them at every step; it keeps which of its
// lines cross each box, which a new layout (another width, another height) changes.
TEST_F(SunlightSliderItemTest, TintsOverABoxFollowTheSunAndANewLayout) {
  SunlightSliderItem* slider = load(R"(SunlightSlider {
    width: 360; interactive: false; sunrise: 21600000; noon: 43200000; sunset: 64800000
  })");
  ASSERT_TRUE(slider);
  const SunlightSliderRenderObject& render = slider->renderObject();
  const QPointF morning = render.getCurveFor(render.width(), 0.3);
  const QPointF night = render.getCurveFor(render.width(), 0.1);
  struct Case {
    const char* name;
    QRectF box;
  };
  // Over the day line, over the night's line below the horizon, and across the horizon beside
  // where the curve meets it.
  const std::vector<Case> cases{
      {"day line", QRectF(morning.x() - 10, morning.y() - 6, 20, 12)},
      {"night line", QRectF(night.x() - 10, night.y() - 6, 20, 12)},
      {"horizon", QRectF(render.width() * 0.25 - 30, render.middle() - 8, 24, 16)}};
  const auto direct = [&](const QRectF& box) { return sunlightSliderTintsOver(render, box); };
  for (const Case& c : cases) {
    for (const double shown : {0.3, 0.7, 0.1, 0.3}) {
      slider->setShownFraction(shown);
      EXPECT_EQ(slider->tintsOver(c.box), direct(c.box)) << c.name << " " << shown;
    }
  }
  EXPECT_EQ(sunlightSliderLinesMet(render, cases[0].box).dayLine, true);
  EXPECT_EQ(sunlightSliderLinesMet(render, cases[1].box).nightLine, true);
  for (const Case& c : cases) (void)slider->tintsOver(c.box);
  const auto relaidOut = [&](const char* change) {
    for (const Case& c : cases) {
      EXPECT_EQ(slider->tintsOver(c.box), direct(c.box)) << c.name << " after " << change;
    }
  };
  const std::vector<QColor> before = slider->tintsOver(cases[0].box);
  slider->setWidth(120);
  EXPECT_NE(slider->tintsOver(cases[0].box), before);
  relaidOut("a new width");
  slider->setWidth(360);
  slider->setForcedHeight(60);
  relaidOut("a new height");
  slider->setShowHorizonLine(false);
  relaidOut("the horizon hidden");
}

TEST_F(SunlightSliderItemTest, ThemeAndSettingsTakeEffectAtOnce) {
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  SunlightSliderItem* slider = load("SunlightSlider { width: 384; value: 0.5 }");
  ASSERT_TRUE(slider);
  slider->setSettingsBox(&settings);
  ThemeObject* theme = ThemeObject::of(&engine);
  theme->setDark(false);
  EXPECT_EQ(slider->renderObject().nightLineColor(),
            SunlightSliderDecoration::forTheme(false).nightLine);
  theme->setDark(true);
  EXPECT_EQ(slider->renderObject().nightLineColor(),
            SunlightSliderDecoration::forTheme(true).nightLine);
  settings.put("slider_steps", 24);
  slider->forceActiveFocus();
  QTest::keyClick(&window, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(slider->currentValue().toDouble(), 0.5 + 1.0 / 24);
}

// How far what the window shows of `slider`'s drawing is from drawing it directly there, over
// the window's colour: the largest difference of a channel.
int mostApartFromPainted(const QImage& shown, const SunlightSliderItem& slider) {
  const QQuickItem* canvas = slider.childItems().value(0);
  if (canvas == nullptr) return 255;
  const QRect area =
      canvas->mapRectToScene(QRectF(QPointF(), canvas->size())).toRect() & shown.rect();
  QImage drawing(shown.size(), QImage::Format_ARGB32_Premultiplied);
  drawing.fill(Qt::transparent);
  {
    QPainter painter(&drawing);
    painter.translate(slider.mapToScene(QPointF()));
    slider.paintSlider(painter);
  }
  QImage direct(shown.size(), QImage::Format_ARGB32_Premultiplied);
  direct.fill(shown.pixel(2, 2));
  QPainter(&direct).drawImage(0, 0, drawing);
  int most = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = shown.pixel(x, y);
      const QRgb q = direct.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return most;
}

TEST_F(SunlightSliderItemTest, SlidersThatLookAlikeShareOnePictureAndOthersGetTheirOwn) {
  // Widths no other test uses, so no other test painted these looks.
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Meridale
Column {
  x: 20; y: 20; spacing: 100
  SunlightSlider { objectName: "a"; width: 372; dark: false; shownFraction: 0.3
                   sunrise: 21600000; noon: 43200000; sunset: 64800000 }
  SunlightSlider { objectName: "same"; width: 372; dark: false; shownFraction: 0.3
                   sunrise: 21600000; noon: 43200000; sunset: 64800000 }
  SunlightSlider { objectName: "dark"; width: 372; dark: true; shownFraction: 0.3
                   sunrise: 21600000; noon: 43200000; sunset: 64800000 }
  SunlightSlider { objectName: "events"; width: 372; dark: false; shownFraction: 0.3
                   sunrise: 25200000; noon: 45000000; sunset: 61200000 }
  SunlightSlider { objectName: "size"; width: 356; dark: false; shownFraction: 0.3
                   sunrise: 21600000; noon: 43200000; sunset: 64800000 }
  SunlightSlider { objectName: "selector"; width: 372; dark: false; shownFraction: 0.3
                   value: 0.6; sunrise: 21600000; noon: 43200000; sunset: 64800000 }
})",
                    QUrl(QStringLiteral("shared.qml")));
  std::unique_ptr<QQuickItem> column(
      qobject_cast<QQuickItem*>(testing::createUnder(component, &scope)));
  ASSERT_TRUE(column) << component.errorString().toStdString();
  const int before = SunlightSliderItem::paintedPictures();
  window.resize(420, 960);
  column->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
  // Each look's two pictures beneath and over its suns are painted once and shared: the two
  // alike and the one that only adds a selector share theirs (4 looks).
  EXPECT_EQ(SunlightSliderItem::paintedPictures() - before, 8);
  for (const char* name : {"a", "same", "dark", "events", "size", "selector"}) {
    auto* slider = column->findChild<SunlightSliderItem*>(name);
    ASSERT_TRUE(slider) << name;
    EXPECT_LE(mostApartFromPainted(shown, *slider), 2) << name;
  }
  // A scrub step moves the suns: nothing is painted again.
  const int beforeStep = SunlightSliderItem::paintedPictures();
  for (const char* name : {"a", "same", "events", "selector"}) {
    column->findChild<SunlightSliderItem*>(name)->setShownFraction(0.35);
  }
  (void)window.grabWindow();
  EXPECT_EQ(SunlightSliderItem::paintedPictures() - beforeStep, 0);
}

// A card's slider is shown in layers (horizon, day line and glowing sun, event dots and night
// line, sunken sun, selector and label), which its steps move without painting anything: it
// shows what painting it whole shows by day, at sunrise (with its label), by night (the sun
// sunken) and with a selector, in the light and the dark theme.
TEST_F(SunlightSliderItemTest, ACardsSliderShownInLayersLooksAsPaintedByDayTwilightAndNight) {
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Meridale
SunlightSlider { x: 20; y: 40; width: 364; sunrise: 21600000; noon: 43500000; sunset: 64800000 }
)",
                    QUrl(QStringLiteral("layers.qml")));
  std::unique_ptr<QQuickItem> item(
      qobject_cast<QQuickItem*>(testing::createUnder(component, &scope)));
  ASSERT_TRUE(item) << component.errorString().toStdString();
  auto* slider = qobject_cast<SunlightSliderItem*>(item.get());
  window.resize(420, 200);
  item->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Case {
    const char* name;
    double shown;
    QVariant value;
  };
  for (const bool dark : {false, true}) {
    slider->setDark(dark);
    for (const Case& c :
         {Case{"day", 0.55, {}}, Case{"sunrise", 0.252, {}}, Case{"night", 0.05, {}},
          Case{"selector", 0.4, 0.7}, Case{"selector by night", 0.05, 0.9},
          Case{"selector on the horizon", 0.9, 0.249},
          Case{"sun cut by the horizon, selector", 0.246, 0.5}}) {
      slider->setShownFraction(c.shown);
      slider->setValue(c.value);
      const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
      EXPECT_LE(mostApartFromPainted(shown, *slider), 2) << c.name << (dark ? " dark" : " light");
    }
  }
  // Steps of the sun paint nothing once the looks are there.
  slider->setValue(QVariant());
  const int before = SunlightSliderItem::paintedPictures();
  for (double shown = 0.02; shown < 1; shown += 1.0 / 48) {
    slider->setShownFraction(shown);
    (void)window.grabWindow();
  }
  EXPECT_EQ(SunlightSliderItem::paintedPictures() - before, 0);
  // A drag by night, the sunken sun under the selector, moves their pictures: after the first
  // step, the steps paint none of the slider's own, and each looks as painted whole.
  for (const bool dark : {false, true}) {
    slider->setDark(dark);
    int painted = 0;
    for (double at = 0.8; at < 0.98; at += 1.0 / 96) {
      slider->setShownFraction(at);
      slider->setValue(at);
      const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
      EXPECT_LE(mostApartFromPainted(shown, *slider), 2) << at << (dark ? " dark" : " light");
      if (painted == 0) painted = SunlightSliderItem::paintedOwnPictures();
    }
    EXPECT_EQ(SunlightSliderItem::paintedOwnPictures(), painted) << (dark ? "dark" : "light");
  }
}

// A slider's own pictures (the event label, a sun the horizon cuts) are kept by their look: two
// sliders alike paint one between them, and a scrub back over the same hours paints none again.
TEST_F(SunlightSliderItemTest, ASlidersOwnPicturesAreSharedByTheirLook) {
  QQmlComponent component(&engine);
  // A width no other test shows: its pictures are not painted yet.
  component.setData(R"(import QtQuick
import Meridale
Column {
  // Apart: each drawing reaches past its box.
  spacing: 160
  SunlightSlider { objectName: "a"; width: 333; sunrise: 21600000; noon: 43500000
                   sunset: 64800000; shownFraction: 0.252 }
  SunlightSlider { objectName: "b"; width: 333; sunrise: 21600000; noon: 43500000
                   sunset: 64800000; shownFraction: 0.252 }
})",
                    QUrl(QStringLiteral("own.qml")));
  std::unique_ptr<QQuickItem> column(
      qobject_cast<QQuickItem*>(testing::createUnder(component, &scope)));
  ASSERT_TRUE(column) << component.errorString().toStdString();
  auto* a = column->findChild<SunlightSliderItem*>("a");
  auto* b = column->findChild<SunlightSliderItem*>("b");
  ASSERT_TRUE(a && b);
  const int before = SunlightSliderItem::paintedOwnPictures();
  window.resize(420, 520);
  column->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage first = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(SunlightSliderItem::paintedOwnPictures() - before, 1);
  EXPECT_LE(mostApartFromPainted(first, *b), 2);
  for (const double shown : {0.3, 0.252, 0.3, 0.252}) {
    a->setShownFraction(shown);
    b->setShownFraction(shown);
    const QImage step = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    EXPECT_LE(mostApartFromPainted(step, *a), 2) << shown;
  }
  EXPECT_EQ(SunlightSliderItem::paintedOwnPictures() - before, 1);
}

// How far `shown` (a whole window) is from painting `band` whole over the window's colour: the
// largest difference of a channel anywhere in the window.
int mostApartFromBand(const QImage& window, const SunlightSliderItem& band) {
  const QImage shown = window.convertToFormat(QImage::Format_ARGB32);
  QImage direct(shown.size(), QImage::Format_ARGB32_Premultiplied);
  direct.fill(shown.pixel(2, 2));
  {
    QPainter painter(&direct);
    painter.translate(band.mapToScene(QPointF()));
    band.paintSlider(painter);
  }
  int most = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb p = shown.pixel(x, y);
      const QRgb q = direct.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return most;
}

// A band of a moving sun (the welcome page's) is drawn once; its frames, in which the sun moves,
// show what painting the whole slider there shows.
TEST_F(SunlightSliderItemTest, AMovingSunsFramesPaintNothingAndLookAsPainted) {
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Meridale
Item {
  SunlightSlider { objectName: "band"; x: -100; y: 30; width: 560; height: 170
                   forcedHeight: 170; sunSize: 16; lineThickness: 8; showHorizonLine: false
                   extendOutsideEdges: true; interactive: false; dark: false; shownFraction: 0.1 }
})",
                    QUrl(QStringLiteral("band.qml")));
  std::unique_ptr<QQuickItem> root(
      qobject_cast<QQuickItem*>(testing::createUnder(component, &scope)));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* band = root->findChild<SunlightSliderItem*>("band");
  ASSERT_TRUE(band);
  EXPECT_TRUE(band->showsLineAndSunsOnly());
  window.resize(360, 260);
  root->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  (void)window.grabWindow();
  const int before = SunlightSliderItem::paintedPictures();
  // Jumps, and then glides: the page's own (4 to 5 pixels a step) and one of 2 to 3 pixels a
  // step, over which the columns far from the sun are brought up to date only every few steps.
  std::vector<double> fractions{0.1, 0.27, 0.5, 0.73, 0.98};
  for (int step = 1; step <= 40; ++step) fractions.push_back(0.3 + step / 120.0);
  for (int step = 1; step <= 40; ++step) fractions.push_back(0.64 + step / 250.0);
  const auto mostApart = [&] { return mostApartFromBand(window.grabWindow(), *band); };
  for (double fraction : fractions) {
    band->setShownFraction(fraction);
    EXPECT_LE(mostApart(), 3) << fraction;
  }
  // What the band's ends took on beyond the window's edges (the dark look's line, a sun that
  // glided there) shows once they come into it.
  band->setDark(true);
  for (int step = 0; step <= 10; ++step) {
    band->setShownFraction(0.9 + step / 120.0);
    (void)window.grabWindow();
  }
  for (const double x : {-400.0, 100.0}) {
    band->setX(x);
    band->setShownFraction(band->shownFraction() + 1.0 / 120);
    EXPECT_LE(mostApart(), 3) << "band at " << x;
  }
  EXPECT_EQ(SunlightSliderItem::paintedPictures(), before);
  // A selector, or anything else that needs the painter, takes the painted way again.
  band->setValue(0.4);
  EXPECT_FALSE(band->showsLineAndSunsOnly());
}

// What the window holds after the band's frames went to it one by one, each drawing again only
// what changed (the frames above are drawn whole for the grab): the same pixels as painting the
// band whole there, with no trace of the discs before.
TEST_F(SunlightSliderItemTest, AMovingSunsFramesLeaveOnTheWindowWhatPaintingItShows) {
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Meridale
Item {
  // Beneath the band, in the window's colour: where it moves, the band is drawn again over it
  // though none of the band changed there.
  Rectangle { objectName: "under"; width: 24; height: 260; color: "white" }
  SunlightSlider { objectName: "band"; x: -100; y: 30; width: 560; height: 170
                   forcedHeight: 170; sunSize: 16; lineThickness: 8; showHorizonLine: false
                   extendOutsideEdges: true; interactive: false; dark: false; shownFraction: 0.2 }
})",
                    QUrl(QStringLiteral("shownband.qml")));
  std::unique_ptr<QQuickItem> root(
      qobject_cast<QQuickItem*>(testing::createUnder(component, &scope)));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* band = root->findChild<SunlightSliderItem*>("band");
  auto* under = root->findChild<QQuickItem*>("under");
  ASSERT_TRUE(band && under);
  window.setColor(Qt::white);
  window.resize(360, 260);
  root->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
  const auto onWindow = [&] {
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
  };
  // Steps of the page's glide (4 to 5 pixels), a longer one and a jump back, by day and past
  // sunset, where the disc goes down behind the horizon.
  std::vector<double> fractions;
  for (int step = 1; step <= 30; ++step) fractions.push_back(0.2 + step / 120.0);
  for (double f : {0.55, 0.6, 0.3, 0.7}) fractions.push_back(f);
  for (int step = 1; step <= 10; ++step) fractions.push_back(0.7 + step / 120.0);
  for (double fraction : fractions) {
    frames.clear();
    under->setX(std::fmod(under->x() + 37, 340));
    band->setShownFraction(fraction);
    ASSERT_TRUE(frames.wait(2000)) << fraction;
    EXPECT_LE(mostApartFromBand(onWindow(), *band), 3) << fraction;
  }
}

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

TEST(SliderHintViewsTest, HandsShowWhileActiveAndLetInputThrough) {
  QQmlEngine engine;
  useAppQmlModule(engine);
  QQuickWindow window;
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Meridale
Item {
  width: 400; height: 200
  property int taps: 0
  SliderDragHint {
    objectName: "drag"; width: 400; height: 120; active: true
    MouseArea { anchors.fill: parent; onClicked: parent.parent.parent.taps += 1 }
  }
  ClockTapHint { objectName: "clock"; y: 120; width: 200; height: 80; active: true }
})",
                    QUrl(QStringLiteral("h.qml")));
  auto* root = qobject_cast<QQuickItem*>(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  window.resize(400, 200);
  // The window owns the view, so its scene graph goes with it.
  root->setParentItem(window.contentItem());
  root->setParent(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* drag = root->findChild<QQuickItem*>("drag");
  auto* hand = root->findChild<QQuickItem*>("slider-drag-hint-hand");
  auto* clockHand = root->findChild<QQuickItem*>("clock-tap-hint-hand");
  ASSERT_TRUE(drag && hand && clockHand);
  drag->setProperty("cycle", 1500.0 / 3600);
  EXPECT_TRUE(hand->isVisible());
  EXPECT_NEAR(hand->x(), 48 + 0.5169 * (400 - 144), 0.5);
  EXPECT_DOUBLE_EQ(hand->y(), 120 - 48 + 16);
  EXPECT_EQ(clockHand->x(), 200 - 66 - 48);
  EXPECT_EQ(clockHand->y(), 20);
  // Taps under the hand reach the card.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(230, 110));
  EXPECT_EQ(root->property("taps").toInt(), 1);
  // Off: gone at once, and back from the start of a cycle.
  drag->setProperty("active", false);
  EXPECT_FALSE(hand->isVisible());
  EXPECT_EQ(drag->property("cycle").toDouble(), 0);
}

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

TEST(TimeControlsViewsTest, ProviderGivesItsSubtreeAStore) {
  TimeViewServices views = testing::inertTimeViewServices();
  views.userLocation = [] { return WorldMap::getLocation("Europe/Paris"); };
  testing::testViewScope().provide(std::move(views));
  QQmlEngine engine;
  useAppQmlModule(engine);
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Meridale
EffectiveTimeControlsProvider {
  Item {
    objectName: "card"
    property TimeControlsStore store: TimeControlsStores.nearest(this)
    property bool custom: store ? store.isCustom : false
    property string zone: store ? store.myLocationName : ""
  }
})",
                    QUrl(QStringLiteral("p.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  testing::restoreInertViewServices();
  auto* provider = qobject_cast<EffectiveTimeControlsProviderItem*>(root.get());
  ASSERT_TRUE(provider);
  auto* card = root->findChild<QQuickItem*>("card");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->property("store").value<TimeControlsStore*>(), provider->store());
  EXPECT_EQ(card->property("zone").toString(), "Europe/Paris");
  EXPECT_FALSE(card->property("custom").toBool());
}

}  // namespace
}  // namespace meridale
