#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <records_testing/fake_clock.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <test_support/contrast.h>

#include "card_badge_items.h"
#include "card_sky_item.h"
#include "clock_widget_state.h"
#include "core/time/world_map.h"
#include "date_time_picker_state.h"
#include "entity_card_state.h"
#include "frames/frame_scheduler.h"
#include "ink_over_sky_item.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"
#include "shadowed_text_item.h"
#include "sky_ink.h"
#include "sunlight_slider_item.h"
#include "themes/theme_object.h"
#include "utils/app_date_format.h"
#include "utils/app_number_format.h"
#include "utils/wall_clock/wall_clock.h"
#include "views/time_controls.h"

using meridale::testing::wcagContrast;

namespace meridale {
namespace {

using namespace std::chrono_literals;

// 2025-01-15 12:00:00 UTC: 21:00 in Tokyo, 13:00 in Paris and Berlin.
constexpr TimePoint kNoonUtc{1736942400000ms};

class CardItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useAppQmlModule(engine);
    settings = &boxes->openBox("settings");
    TimeViewServices views = testing::inertTimeViewServices();
    views.settings = settings;
    views.userLocation = [this] { return berlin; };
    testing::testViewScope().provide(std::move(views));
  }
  void TearDown() override {
    delete root;
    testing::restoreInertViewServices();
  }

  QQuickItem* load(const QByteArray& qml, QSize size = {800, 400}) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Meridale\n" + qml, QUrl(QStringLiteral("c.qml")));
    root = qobject_cast<QQuickItem*>(testing::createUnder(component, &scope));
    EXPECT_NE(root, nullptr) << component.errorString().toStdString();
    if (root == nullptr) return nullptr;
    // Every clock of the scene reads the fake one.
    for (auto* state : root->findChildren<EntityCardState*>()) state->setWallClocks(clocks);
    for (auto* state : root->findChildren<ClockWidgetState*>()) state->setWallClocks(clocks);
    window.resize(size);
    root->setParentItem(window.contentItem());
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return root;
  }

  template <typename T>
  T* find(const char* name) const {
    return root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }

  // The views' language; outlives them.
  testing::EnglishScope scope;
  QQmlEngine engine;
  QQuickWindow window;
  QQuickItem* root = nullptr;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  Box* settings = nullptr;
  FrameScheduler frames{FrameScheduler::Manual{}};
  FakeClock clock{kNoonUtc};
  AppLifecycle lifecycle;
  std::shared_ptr<const TimeZoneLocation> berlin = WorldMap::getLocation("Europe/Berlin");
  WallClocks clocks{WallClockEnvironment{&clock, [this] { return berlin; }, &frames, &lifecycle}};
};

const char* kTwoCards = R"(
Item {
  width: 800; height: 400
  property int slid: 0
  EffectiveTimeControlsProvider {
    objectName: "provider"
    anchors.fill: parent
    Column {
      EntityCard {
        objectName: "tokyo"; width: 384; rounded: false
        entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
                  userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
        sliderSlid: function() { root.slid += 1 }
      }
      EntityCard {
        objectName: "paris"; width: 384; rounded: false
        entity: ({id: "p", owner: "u", roles: {u: "owner"}, name: "Pierre",
                  userLocation: {type: "timezone", timezone: "Europe/Paris"}})
        sliderSlid: function() {}
      }
    }
  }
  id: root
})";

TEST_F(CardItemsTest, OneSliderPinsTheInstantOnEveryCardOfTheStore) {
  ASSERT_TRUE(load(kTwoCards));
  auto* tokyo = find<QQuickItem>("tokyo");
  auto* paris = find<QQuickItem>("paris");
  ASSERT_TRUE(tokyo && paris);
  auto* tokyoState = tokyo->property("cardState").value<EntityCardState*>();
  auto* parisState = paris->property("cardState").value<EntityCardState*>();
  auto* tokyoSlider = tokyo->property("slider").value<QQuickItem*>();
  auto* parisSlider = paris->property("slider").value<QQuickItem*>();
  ASSERT_TRUE(tokyoState && parisState && tokyoSlider && parisSlider);
  TimeControlsStore* store = tokyoState->resolvedStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store, parisState->resolvedStore());
  // The 9.107 height rule: 110 + 0 − 0.
  EXPECT_EQ(tokyo->height(), 110);
  EXPECT_DOUBLE_EQ(tokyoSlider->property("shownFraction").toDouble(), 21.0 / 24);

  // The slider reports 0.75 of Tokyo's day: 18:00 there, with its selector; Paris shows 10:00.
  QMetaObject::invokeMethod(tokyoSlider, "changeStarted", Q_ARG(double, 0.75));
  QMetaObject::invokeMethod(tokyoSlider, "changeEnded", Q_ARG(QVariant, QVariant(0.75)));
  EXPECT_TRUE(store->isCustom());
  EXPECT_DOUBLE_EQ(tokyoSlider->property("value").toDouble(), 0.75);
  EXPECT_FALSE(parisSlider->property("value").isValid());
  EXPECT_DOUBLE_EQ(parisSlider->property("shownFraction").toDouble(), 10.0 / 24);
  auto clockOf = [](QQuickItem* card) {
    auto* header = card->property("header").value<QQuickItem*>();
    auto* clockItem = header->property("clock").value<QQuickItem*>();
    return clockItem->property("clockState").value<ClockWidgetState*>();
  };
  EXPECT_EQ(clockOf(tokyo)->timeText() + clockOf(tokyo)->dayPeriodText(), "6:00 PM");
  EXPECT_EQ(clockOf(paris)->timeText() + clockOf(paris)->dayPeriodText(), "10:00 AM");
  EXPECT_FALSE(clockOf(paris)->following());  // a pinned instant stands still
  EXPECT_EQ(root->property("slid").toInt(), 1);
  // Paris seen from Berlin has no difference; Tokyo is eight hours ahead.
  EXPECT_EQ(tokyoState->chipText(), "+8:00");
  EXPECT_EQ(parisState->chipText(), "No Difference");

  // A reset returns every card to now.
  QMetaObject::invokeMethod(tokyoSlider, "changeEnded", Q_ARG(QVariant, QVariant()));
  EXPECT_FALSE(store->isCustom());
  EXPECT_FALSE(tokyoSlider->property("value").isValid());
  EXPECT_EQ(clockOf(tokyo)->timeText() + clockOf(tokyo)->dayPeriodText(), "9:00 PM");
  EXPECT_TRUE(clockOf(paris)->following());
  EXPECT_EQ(root->property("slid").toInt(), 2);
}

TEST_F(CardItemsTest, HeaderTextsOverADarkSkyTakeTheLightColour) {
  ASSERT_TRUE(load(kTwoCards));
  auto* tokyo = find<QQuickItem>("tokyo");
  auto* paris = find<QQuickItem>("paris");
  auto onSurface = [](QQuickItem* card) {
    return card->property("header").value<QQuickItem*>()->property("onSurface").value<QColor>();
  };
  // The light theme.
  tokyo->setProperty("dark", false);
  paris->setProperty("dark", false);
  // 21:00 in Tokyo is night; 13:00 in Paris is day and keeps the theme's dark text.
  EXPECT_GT(onSurface(tokyo).lightnessF(), 0.6);
  EXPECT_LT(onSurface(paris).lightnessF(), 0.4);
  // Noon in Tokyo is 04:00 in Paris: the two swap.
  auto* slider = tokyo->property("slider").value<QQuickItem*>();
  QMetaObject::invokeMethod(slider, "changeEnded", Q_ARG(QVariant, QVariant(0.5)));
  EXPECT_LT(onSurface(tokyo).lightnessF(), 0.4);
  EXPECT_GT(onSurface(paris).lightnessF(), 0.6);
}

TEST_F(CardItemsTest, AScrubStepNotifiesOnlyTheMoment) {
  ASSERT_TRUE(load(kTwoCards));
  auto* paris = find<QQuickItem>("paris");
  auto* state = paris->property("cardState").value<EntityCardState*>();
  QSignalSpy shown(state, &EntityCardState::changed);
  QSignalSpy moment(state, &EntityCardState::momentChanged);
  QSignalSpy chip(state, &EntityCardState::chipChanged);
  QSignalSpy look(state, &EntityCardState::lookChanged);
  QSignalSpy layout(state, &EntityCardState::layoutChanged);
  auto* slider = find<QQuickItem>("tokyo")->property("slider").value<QQuickItem*>();
  // The first step pins the instant; the next ones move only the moment: the zone, the pin and
  // the difference (no clocks change in Paris on that day) stay.
  QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, 0.6));
  EXPECT_EQ(shown.count(), 1);
  EXPECT_TRUE(state->custom());
  EXPECT_GE(moment.count(), 1);
  const int chips = chip.count();
  const double before = state->shownFraction();
  // Paris's clock moves its time within one morning: its date's texts stay.
  auto* clock = paris->findChild<ClockWidgetState*>();
  ASSERT_TRUE(clock);
  QSignalSpy time(clock, &ClockWidgetState::timeTextsChanged);
  QSignalSpy date(clock, &ClockWidgetState::dateTextsChanged);
  const QString dateBefore = clock->dateText();
  for (const double step : {0.65, 0.7}) {
    const int moments = moment.count();
    const int times = time.count();
    const QString timeBefore = clock->timeText();
    QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
    EXPECT_EQ(moment.count(), moments + 1) << step;
    EXPECT_NE(clock->timeText(), timeBefore) << step;
    EXPECT_EQ(time.count(), times + 1) << step;
  }
  EXPECT_EQ(clock->dateText(), dateBefore);
  EXPECT_EQ(date.count(), 0);
  EXPECT_NE(state->shownFraction(), before);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(chip.count(), chips);
  EXPECT_EQ(look.count(), 0);
  EXPECT_EQ(layout.count(), 0);
  // A new name reaches the look; a denser card its sizes.
  paris->setProperty(
      "entity", QVariantMap{{"id", "p"},
                            {"owner", "u"},
                            {"roles", QVariantMap{{"u", "owner"}}},
                            {"name", "Paul"},
                            {"userLocation",
                             QVariantMap{{"type", "timezone"}, {"timezone", "Europe/Paris"}}}});
  EXPECT_EQ(look.count(), 1);
  EXPECT_EQ(state->titleText(), "Paul");
  EXPECT_EQ(layout.count(), 0);
  paris->setProperty("visualDensity", -2);
  EXPECT_EQ(layout.count(), 1);
  EXPECT_EQ(look.count(), 1);
}

// A screen reader hears each card's name, place and clock (time, day period and date, the empty
// ones left out) at every step of a scrub.
TEST_F(CardItemsTest, AScreenReaderHearsEachCardsNameAndClockAtEveryStep) {
  settings->put(AppDateFormat::kUse24HourFormatKey, false);
  ASSERT_TRUE(load(kTwoCards));
  auto* slider = find<QQuickItem>("tokyo")->property("slider").value<QQuickItem*>();
  std::set<QString> heard;
  for (const double step : {0.3, 0.55, 0.8}) {
    QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
    for (const char* name : {"tokyo", "paris"}) {
      auto* card = find<QQuickItem>(name);
      auto* state = card->property("cardState").value<EntityCardState*>();
      auto* clock = card->findChild<ClockWidgetState*>();
      ASSERT_TRUE(state && clock) << name;
      QStringList said;
      for (const QString& part : {state->titleText(), state->subtitleText()})
        if (!part.isEmpty()) said << part;
      QStringList time;
      for (const QString& part : {clock->timeText(), clock->dayPeriodText(), clock->dateText()})
        if (!part.isEmpty()) time << part;
      ASSERT_GE(time.size(), 2) << name;
      said << time.join(u' ');
      QAccessibleInterface* access = QAccessible::queryAccessibleInterface(card);
      ASSERT_NE(access, nullptr) << name;
      EXPECT_EQ(access->text(QAccessible::Name), said.join(QStringLiteral(", ")))
          << name << " at " << step;
      heard.insert(access->text(QAccessible::Name));
    }
  }
  EXPECT_EQ(heard.size(), 6u);
}

// A card its list keeps out of view (scrolled away, in the list's cache buffer) does not follow
// every step of a scrub: it shows the pinned instant once it comes into view.
TEST_F(CardItemsTest, ACardOutOfViewFollowsAScrubWhenItComesIntoView) {
  ASSERT_TRUE(load(R"(
EffectiveTimeControlsProvider {
  width: 400; height: 400
  Column {
    EntityCard {
      objectName: "tokyo"; width: 384; rounded: false
      entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
                userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
    }
    Flickable {
      objectName: "list"; width: 384; height: 100; clip: true; contentHeight: 220
      Column {
        EntityCard {
          objectName: "near"; width: 384; rounded: false
          entity: ({id: "n", owner: "u", roles: {u: "owner"}, name: "Pierre",
                    userLocation: {type: "timezone", timezone: "Europe/Paris"}})
        }
        EntityCard {
          objectName: "far"; width: 384; rounded: false
          entity: ({id: "f", owner: "u", roles: {u: "owner"}, name: "Paul",
                    userLocation: {type: "timezone", timezone: "Europe/Paris"}})
        }
      }
    }
  }
})"));
  auto* slider = find<QQuickItem>("tokyo")->property("slider").value<QQuickItem*>();
  auto* near = find<QQuickItem>("near")->property("cardState").value<EntityCardState*>();
  auto* far = find<QQuickItem>("far")->property("cardState").value<EntityCardState*>();
  ASSERT_TRUE(slider && near && far);
  EXPECT_DOUBLE_EQ(far->shownFraction(), 13.0 / 24);
  // 18:00 in Tokyo, 10:00 in Paris.
  QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, 0.75));
  EXPECT_DOUBLE_EQ(near->shownFraction(), 10.0 / 24);
  EXPECT_DOUBLE_EQ(far->shownFraction(), 13.0 / 24);
  find<QQuickItem>("list")->setProperty("contentY", 120);
  EXPECT_DOUBLE_EQ(far->shownFraction(), 10.0 / 24);
  // In view, it follows every step again.
  QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, 0.5));
  EXPECT_DOUBLE_EQ(far->shownFraction(), 4.0 / 24);
}

// A card that the own card hides whole (the own card drawn over the list) waits as one out of
// view does; one that shows above the own card's rounded top, or under a card that is fading,
// follows every step.
TEST_F(CardItemsTest, ACardHiddenUnderTheOwnCardFollowsAScrubWhenItShows) {
  ASSERT_TRUE(load(R"(
EffectiveTimeControlsProvider {
  width: 400; height: 400
  Flickable {
    objectName: "list"; width: 384; height: 400; clip: true; contentHeight: 800
    EntityCard {
      objectName: "tokyo"; width: 384; rounded: false
      entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
                userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
    }
    EntityCard {
      objectName: "peeking"; y: 150; width: 384; rounded: false
      entity: ({id: "p", owner: "u", roles: {u: "owner"}, name: "Pierre",
                userLocation: {type: "timezone", timezone: "Europe/Paris"}})
    }
    EntityCard {
      objectName: "hidden"; y: 330; width: 384; rounded: false
      entity: ({id: "h", owner: "u", roles: {u: "owner"}, name: "Paul",
                userLocation: {type: "timezone", timezone: "Europe/Paris"}})
    }
  }
  EntityCard {
    objectName: "own"; width: 384; y: 400 - height; coversCards: true; margin: 0
    borderRadius: ({topLeft: 24, topRight: 24, bottomRight: 0, bottomLeft: 0})
    entity: ({id: "m", owner: "u", roles: {u: "owner"}, name: "Me",
              userLocation: {type: "timezone", timezone: "Europe/Berlin"}})
  }
})"));
  auto* slider = find<QQuickItem>("tokyo")->property("slider").value<QQuickItem*>();
  auto* own = find<QQuickItem>("own");
  auto* peeking = find<QQuickItem>("peeking")->property("cardState").value<EntityCardState*>();
  auto* hidden = find<QQuickItem>("hidden")->property("cardState").value<EntityCardState*>();
  ASSERT_TRUE(slider && own && peeking && hidden);
  // What the list shows of the hidden card lies under the own card, below its rounded top;
  // the peeking card shows above that top.
  ASSERT_LE(own->y() + 24, 330);
  ASSERT_GT(own->y(), 150);
  EXPECT_DOUBLE_EQ(hidden->shownFraction(), 13.0 / 24);
  // 18:00 in Tokyo, 10:00 in Paris.
  QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, 0.75));
  EXPECT_DOUBLE_EQ(peeking->shownFraction(), 10.0 / 24);
  EXPECT_DOUBLE_EQ(hidden->shownFraction(), 13.0 / 24);
  // Fading, the own card lets the list through: the hidden card shows and catches up.
  own->setOpacity(0.5);
  QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, 0.5));
  EXPECT_DOUBLE_EQ(hidden->shownFraction(), 4.0 / 24);
  own->setOpacity(1);
  QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, 0.75));
  EXPECT_DOUBLE_EQ(hidden->shownFraction(), 4.0 / 24);
  // Scrolled up from under the own card, it shows the pinned instant.
  find<QQuickItem>("list")->setProperty("contentY", 200);
  EXPECT_DOUBLE_EQ(hidden->shownFraction(), 10.0 / 24);
}

// The texts of a card over its sky at every phase of the day, in both themes: each text's ink
// (its opacity laid over what lies behind it) against every pixel rendered under the part of its
// box it writes on, with the text and the slider hidden (the scrim under it shown). Normal text
// needs 4.5 : 1, large text (24 px, or 18.66 px bold) 3 : 1. Cards behind, ahead of and level
// with the user's Berlin show each tint of the difference chip. Pinned at each solar event, the
// slider's label joins them, read over the slider's own drawing with the label alone hidden:
// over twilight at sunrise and sunset, the day at noon, and the night at the noon of a polar
// night in Longyearbyen.
TEST_F(CardItemsTest, EveryTextOverTheSkyReadsAtEveryPhaseInBothThemes) {
  ASSERT_TRUE(load(R"(
Column {
  width: 400
  EffectiveTimeControlsProvider {
    width: 400; height: 200
    EntityCard {
      objectName: "card0"; width: 384; margin: 0
      entity: ({id: "a", owner: "u", roles: {u: "owner"}, name: "Kofi Mensah",
                userLocation: {type: "timezone", timezone: "Africa/Accra",
                               latitude: 5.56, longitude: -0.19}})
    }
  }
  EffectiveTimeControlsProvider {
    width: 400; height: 200
    EntityCard {
      objectName: "card1"; width: 384; margin: 0
      entity: ({id: "b", owner: "u", roles: {u: "owner"}, name: "Teuea Tabai",
                userLocation: {type: "timezone", timezone: "Pacific/Kiritimati",
                               latitude: 1.87, longitude: -157.43}})
    }
  }
  EffectiveTimeControlsProvider {
    width: 400; height: 200
    EntityCard {
      objectName: "card2"; width: 384; margin: 0
      entity: ({id: "c", owner: "u", roles: {u: "owner"}, name: "Lena Vogt",
                userLocation: {type: "timezone", timezone: "Europe/Berlin",
                               latitude: 52.52, longitude: 13.40}})
    }
  }
  EffectiveTimeControlsProvider {
    width: 400; height: 200
    EntityCard {
      objectName: "card3"; width: 384; margin: 0
      entity: ({id: "d", owner: "u", roles: {u: "owner"}, name: "Ingrid Dahl",
                userLocation: {type: "timezone", timezone: "Arctic/Longyearbyen",
                               latitude: 78.22, longitude: 15.65}})
    }
  }
})",
                   {400, 800}));
  ThemeObject* theme = ThemeObject::of(&engine);
  // The two inks a text over a sky takes: the dark theme's (light) and the light theme's (dark).
  const QColor lightInk = theme->darkColors().onSurface;
  const QColor darkInk = theme->lightColors().onSurface;
  struct Kind {
    std::string name;
    QQuickItem* item;
    QColor ink;
    // The pixels it writes on, in the window.
    QRect box;
    bool large;
    std::function<void(bool)> show;
    // Read over the slider's drawing (the slider's label), not over the sky alone.
    bool overSlider = false;
  };
  auto isLarge = [](QQuickItem* item) {
    const QFont font = item->property("font").value<QFont>();
    return font.pixelSize() >= 24 || (font.pixelSize() >= 19 && font.weight() >= QFont::Bold);
  };
  // Kiritimati's date is the day after Berlin's for half of its day: the tinted date is read.
  int otherDays = 0;
  // The slider's label over light and dark skies.
  int labelsOverDark = 0, labelsOverLight = 0;
  for (const char* cardName : {"card0", "card1", "card2", "card3"}) {
    auto* card = find<QQuickItem>(cardName);
    ASSERT_TRUE(card) << cardName;
    auto* header = card->property("header").value<QQuickItem*>();
    auto* slider = card->property("slider").value<QQuickItem*>();
    ASSERT_TRUE(header && slider);
    // The sky shows each pinned hour at once, not after its glide there.
    auto* sky = card->findChild<CardSkyItem*>();
    ASSERT_TRUE(sky);
    sky->setProperty("transition", QVariant::fromValue(int(SkyItem::None)));
    auto textOf = [&](const QString& text) -> QQuickItem* {
      for (auto* item : header->findChildren<QQuickItem*>())
        if ((item->inherits("QQuickText") || item->inherits("meridale::TextLineItem")) &&
            item->property("text").toString() == text)
          return item;
      return nullptr;
    };
    auto* state = card->property("cardState").value<QObject*>();
    QQuickItem* place = textOf(state->property("subtitleText").toString());
    QQuickItem* name = textOf(state->property("titleText").toString());
    QQuickItem* clock = header->property("clock").value<QQuickItem*>();
    auto* chip = header->findChild<ChipLabelItem*>("differenceChip");
    ASSERT_TRUE(place && name && clock && chip);
    QQuickItem* timeLine = nullptr;
    QQuickItem* dateLine = nullptr;
    auto* clockState = clock->property("clockState").value<QObject*>();
    for (auto* text : clock->findChildren<ShadowedTextItem*>())
      (text->property("text") == clockState->property("dateText") ? dateLine : timeLine) = text;
    ASSERT_TRUE(timeLine && dateLine);
    auto* labelArea = card->findChild<QQuickItem*>("eventLabelArea");
    ASSERT_TRUE(labelArea);
    auto line = [&](const char* what, QQuickItem* item) {
      return Kind{what, item, {}, {}, isLarge(item), [item](bool on) { item->setOpacity(on); }};
    };
    // Every phase of the day, each 45 minutes of the place's own, then its solar events.
    std::vector<double> hours;
    for (double hour = 0.5; hour < 24; hour += 0.75) hours.push_back(hour);
    const std::vector<double> events = {state->property("sunriseHour").toDouble(),
                                        state->property("noonHour").toDouble(),
                                        state->property("sunsetHour").toDouble()};
    hours.insert(hours.end(), events.begin(), events.end());
    for (bool dark : {true, false}) {
      theme->setDark(dark);
      card->setProperty("dark", dark);
      for (const double hour : hours) {
        // A sun that never sets (Longyearbyen's from late April to late August) has its
        // "sunrise" and "sunset" half a day either side of its noon: the slider names its noon
        // alone.
        const bool neverSets = events[2] - events[0] >= 24 - 1e-6;
        const bool atEvent = neverSets
                                 ? hour == events[1]
                                 : std::find(events.begin(), events.end(), hour) != events.end();
        QMetaObject::invokeMethod(slider, "changeEnded", Q_ARG(QVariant, QVariant(hour / 24)));
        std::vector<Kind> kinds = {line("place", place),
                                   line("name", name),
                                   // The time's suffix is small: normal text, as the
                                   // date under it (on its tint on another day).
                                   line("time", timeLine),
                                   line("date", dateLine),
                                   // The chip's text, over its tint: the tint stays.
                                   {"difference chip", chip, {}, {}, false, {}}};
        // Laid out for the new hour first: the clock's column takes its lines' widths then.
        window.grabWindow();
        otherDays += clockState->property("otherDay").toBool();
        // On a solar event the slider names it.
        if (atEvent) {
          EXPECT_TRUE(labelArea->isVisible()) << cardName << ", " << hour << " h";
        }
        if (labelArea->isVisible()) {
          const QColor ink = slider->property("eventLabelColor").value<QColor>();
          (sky->dark() ? labelsOverDark : labelsOverLight) += 1;
          kinds.push_back({"slider's event label",
                           labelArea,
                           ink,
                           {},
                           false,
                           [slider, ink](bool on) {
                             slider->setProperty("eventLabelColor",
                                                 on ? ink : QColor(Qt::transparent));
                           },
                           true});
        }
        for (Kind& kind : kinds) {
          if (!kind.overSlider)
            kind.ink =
                kind.item->property(kind.item == chip ? "textColor" : "color").value<QColor>();
          // A text item's bounding box is the part its text covers.
          QRectF box = kind.item->boundingRect();
          // The chip writes 4 in from its sides and 2 in from its top and bottom.
          if (kind.item == chip) box.adjust(4, 2, -4, -2);
          kind.box = kind.item->mapRectToScene(box).toAlignedRect();
          if (kind.item == chip) {
            const QColor ink = kind.ink;
            kind.show = [chip, ink](bool on) {
              chip->setTextColor(on ? ink : QColor(Qt::transparent));
            };
          }
        }
        for (const Kind& kind : kinds) {
          // Hidden by its opacity: the texts around it keep their places. The slider's line and
          // thumb, which pass under the texts here and there, are not the sky: hidden too.
          kind.show(false);
          slider->setOpacity(kind.overSlider ? 1 : 0);
          const QImage behind = window.grabWindow().convertToFormat(QImage::Format_RGB32);
          kind.show(true);
          slider->setOpacity(1);
          const QRect box = kind.box.intersected(behind.rect());
          ASSERT_FALSE(box.isEmpty()) << kind.name;
          // The worst contrast of an ink over the box: of the chosen one, and of the other ink.
          auto worstOf = [&](const QColor& colour) {
            double worst = 21;
            const double a = colour.alphaF();
            for (int y = box.top(); y <= box.bottom(); ++y) {
              for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb under = behind.pixel(x, y);
                const QRgb shown = qRgb(qRound(colour.red() * a + qRed(under) * (1 - a)),
                                        qRound(colour.green() * a + qGreen(under) * (1 - a)),
                                        qRound(colour.blue() * a + qBlue(under) * (1 - a)));
                worst = std::min(worst, wcagContrast(shown, under));
              }
            }
            return worst;
          };
          const double worst = worstOf(kind.ink);
          QColor other = kind.ink.lightness() > 128 ? darkInk : lightInk;
          other.setAlphaF(kind.ink.alphaF());
          const double otherWorst = worstOf(other);
          const double wanted = kind.large ? 3.0 : 4.5;
          const char* look = dark ? "dark" : "light";
          const std::string where = std::string(cardName) + ", " + look + " theme, " +
                                    std::to_string(hour) + " h, " + kind.name + ": " +
                                    kind.ink.name(QColor::HexArgb).toStdString();
          // The ink that reads better there, and it reads.
          EXPECT_GE(worst, otherWorst - 0.05) << where << " reads worse than the other ink";
          EXPECT_GE(worst, wanted) << where;
        }
      }
    }
  }
  EXPECT_GT(otherDays, 0);
  EXPECT_GT(labelsOverDark, 0);
  EXPECT_GT(labelsOverLight, 0);
  theme->setDark(true);
}

// The names', the clock's and the slider label's inks are chosen once a frame, before it is
// drawn: after each step of a scrub the frame shows the ink SkyInk.overSky gives for the sky, the
// slider and the texts as they then stand, on both cards, solar events included (where the
// label shows), in both themes.
TEST_F(CardItemsTest, EachFrameShowsTheInkOfTheSkyAndTextsAsTheyStand) {
  ASSERT_TRUE(load(R"(
EffectiveTimeControlsProvider {
  width: 400; height: 400
  Column {
    EntityCard {
      objectName: "tokyo"; width: 384; margin: 0
      entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
                userLocation: {type: "timezone", timezone: "Asia/Tokyo",
                               latitude: 35.7, longitude: 139.7}})
    }
    EntityCard {
      objectName: "paris"; width: 384; margin: 0
      entity: ({id: "p", owner: "u", roles: {u: "owner"}, name: "Pierre",
                userLocation: {type: "timezone", timezone: "Europe/Paris",
                               latitude: 48.9, longitude: 2.35}})
    }
  }
})",
                   {400, 400}));
  auto* skyInk = engine.singletonInstance<SkyInkObject*>(qmlTypeId("Meridale", 1, 0, "SkyInk"));
  ASSERT_NE(skyInk, nullptr);
  ThemeObject* theme = ThemeObject::of(&engine);
  auto* tokyo = find<QQuickItem>("tokyo");
  auto* slider = tokyo->property("slider").value<QQuickItem*>();
  auto* tokyoState = tokyo->property("cardState").value<EntityCardState*>();
  std::vector<double> fractions;
  for (double at = 0.02; at < 1; at += 1.0 / 12) fractions.push_back(at);
  for (const double hour :
       {tokyoState->sunriseHour(), tokyoState->noonHour(), tokyoState->sunsetHour()})
    fractions.push_back(hour / 24);
  int labels = 0;
  for (const bool dark : {true, false}) {
    theme->setDark(dark);
    for (const double fraction : fractions) {
      QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, fraction));
      QMetaObject::invokeMethod(slider, "changeEnded", Q_ARG(QVariant, QVariant(fraction)));
      window.grabWindow();
      for (const char* name : {"tokyo", "paris"}) {
        auto* card = find<QQuickItem>(name);
        auto* header = card->property("header").value<QQuickItem*>();
        std::vector<std::pair<const char*, QObject*>> inks = {
            {"name", header->property("nameInk").value<QObject*>()},
            {"clock", header->property("clockInk").value<QObject*>()}};
        if (auto* label = card->property("eventLabelInk").value<QObject*>()) {
          inks.push_back({"label", label});
          ++labels;
        }
        for (const auto& [what, ink] : inks) {
          ASSERT_NE(ink, nullptr) << what;
          const QVariantMap fresh = skyInk->overSky(ink->property("sky").value<QQuickItem*>(),
                                                    ink->property("countedTexts").toList(),
                                                    ink->property("slider").value<QQuickItem*>());
          const std::string where = std::string(name) + " at " + std::to_string(fraction) + ", " +
                                    (dark ? "dark" : "light") + " theme, " + what;
          EXPECT_EQ(ink->property("lightInk"), fresh.value("lightInk")) << where;
          EXPECT_DOUBLE_EQ(ink->property("scrim").toDouble(), fresh.value("scrim").toDouble())
              << where;
          EXPECT_EQ(ink->property("inks"), fresh.value("inks")) << where;
        }
      }
    }
  }
  EXPECT_GT(labels, 0);
  theme->setDark(true);
}

// A scrub step chooses each ink once a frame: the clock's new width resizes the names' area,
// which moves none of the names over the sky, and the clock takes its new width within the step,
// before its ink is chosen.
TEST_F(CardItemsTest, AScrubStepChoosesEachInkOnceAFrame) {
  for (const char* which : {"nameInk", "clockInk"}) {
    delete root;
    ASSERT_TRUE(load(kTwoCards)) << which;
    auto* paris = find<QQuickItem>("paris");
    auto* header = paris->property("header").value<QQuickItem*>();
    auto* ink = qobject_cast<InkOverSkyItem*>(header->property(which).value<QObject*>());
    auto* clock = header->property("clock").value<QQuickItem*>();
    ASSERT_TRUE(ink && clock) << which;
    auto* slider = find<QQuickItem>("tokyo")->property("slider").value<QQuickItem*>();
    QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, 0.3));
    (void)window.grabWindow();
    std::set<double> clockWidths;
    for (double step = 0.3 + 1.0 / 96; step < 0.6; step += 1.0 / 96) {
      const int before = ink->choicesMade();
      QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
      (void)window.grabWindow();
      clockWidths.insert(clock->width());
      EXPECT_EQ(ink->choicesMade(), before + 1) << which << " at " << step;
    }
    EXPECT_GT(clockWidths.size(), 2u) << which;
  }
}

// New themes reach the inks in the frame after them, where a choice stays the ink it was: each
// ink's colours become the new themes' palette of that ink, and say so to what is bound to them
// (here a role no choice weighs, the outline).
TEST_F(CardItemsTest, AnInkTakesNewThemesThatLeaveItsChoiceAsItWas) {
  ASSERT_TRUE(load(kTwoCards));
  ThemeObject* theme = ThemeObject::of(&engine);
  ASSERT_NE(theme, nullptr);
  (void)window.grabWindow();
  const ThemeData light = theme->light(), dark = theme->darkTheme();
  std::vector<InkOverSkyItem*> inks;
  for (const char* name : {"tokyo", "paris"}) {
    auto* header = find<QQuickItem>(name)->property("header").value<QQuickItem*>();
    for (const char* which : {"nameInk", "clockInk"}) {
      inks.push_back(qobject_cast<InkOverSkyItem*>(header->property(which).value<QObject*>()));
      ASSERT_NE(inks.back(), nullptr) << name << " " << which;
    }
  }
  const auto outlineOf = [](const InkOverSkyItem* ink) {
    return ink->property("colors").value<ThemeColors>().outline;
  };
  // Two new outlines, then the themes as they were: each change is told from the one before.
  for (const QColor outline : {QColor(0x12, 0x34, 0x56), QColor(0x65, 0x43, 0x21), QColor()}) {
    std::vector<bool> lightInks;
    std::vector<std::unique_ptr<QSignalSpy>> told;
    for (InkOverSkyItem* ink : inks) {
      lightInks.push_back(ink->lightInk());
      told.push_back(std::make_unique<QSignalSpy>(ink, &InkOverSkyItem::colorsChanged));
    }
    ThemeData newLight = light, newDark = dark;
    if (outline.isValid()) {
      for (ThemeData* data : {&newLight, &newDark})
        data->colors[static_cast<std::size_t>(material::SchemeRole::outline)] = outline;
    }
    theme->setThemes(newLight, newDark);
    (void)window.grabWindow();
    for (std::size_t i = 0; i < inks.size(); ++i) {
      EXPECT_EQ(inks[i]->lightInk(), lightInks[i]) << i;
      EXPECT_EQ(outlineOf(inks[i]),
                (inks[i]->lightInk() ? newDark : newLight).color(material::SchemeRole::outline))
          << i;
      EXPECT_EQ(told[i]->count(), 1) << i;
    }
  }
}

TEST_F(CardItemsTest, CardsShowingOneSkyPaintItOnce) {
  const int before = CardSkyItem::paintedImages();
  ASSERT_TRUE(load(R"(
EffectiveTimeControlsProvider {
  width: 400; height: 400
  Column {
    EntityCard {
      objectName: "card0"; width: 376; margin: 0
      entity: ({id: "c0", owner: "u", roles: {u: "owner"},
                userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
    }
    EntityCard {
      objectName: "card1"; width: 376; margin: 0; rounded: false
      entity: ({id: "c1", owner: "u", roles: {u: "owner"},
                userLocation: {type: "timezone", timezone: "Europe/Paris"}})
    }
    EntityCard {
      objectName: "card2"; width: 376; margin: 0
      entity: ({id: "c2", owner: "u", roles: {u: "owner"},
                userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
    }
  }
})"));
  // The sky alone: no scrim under the texts.
  for (auto* scrim : root->findChildren<InkScrimItem*>()) scrim->setVisible(false);
  const QImage shown = window.grabWindow();
  // Tokyo twice, Paris once (a width no other test uses, so none of them painted these).
  EXPECT_EQ(CardSkyItem::paintedImages() - before, 2);
  // Each card shows its sky as painting it directly would, corners included.
  for (const char* name : {"card0", "card1"}) {
    auto* card = find<QQuickItem>(name);
    auto* sky = card->findChild<CardSkyItem*>();
    ASSERT_NE(sky, nullptr);
    QImage direct(sky->size().toSize(), QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::white);
    {
      QPainter painter(&direct);
      sky->paint(&painter);
    }
    const QPoint at = sky->mapToScene(QPointF()).toPoint();
    for (const QPoint p : {QPoint(1, 1), QPoint(374, 1), QPoint(188, 1), QPoint(300, 1)}) {
      EXPECT_EQ(shown.pixel(at + p), direct.pixel(p)) << name << " " << p.x() << "," << p.y();
    }
  }
}

// Past the card's rounded lower corners, where its day line meets the card's sides, only what
// lies under the card shows: the slider draws nothing there, as the sky does not, in either theme,
// not even its sun sunk into a corner at the day's ends or the selector over it.
TEST_F(CardItemsTest, TheSliderDrawsNothingPastTheCardsRoundedCorners) {
  ASSERT_TRUE(load(R"(
EffectiveTimeControlsProvider {
  width: 400; height: 200
  EntityCard {
    objectName: "card"; width: 384; margin: 0
    entity: ({id: "s", owner: "u", roles: {u: "owner"}, name: "Mia",
              userLocation: {type: "timezone", timezone: "Australia/Sydney",
                             latitude: -33.87, longitude: 151.21}})
  }
})",
                   {400, 200}));
  auto* card = find<QQuickItem>("card");
  auto* sky = card->findChild<CardSkyItem*>();
  ASSERT_TRUE(sky);
  const QRect body = sky->mapRectToScene(QRectF(QPointF(), sky->size())).toRect();
  auto* slider = card->property("slider").value<QQuickItem*>();
  ASSERT_TRUE(slider);
  ThemeObject* theme = ThemeObject::of(&engine);
  // Now, and moments whose sun sinks into the corners at the day's ends with the selector over
  // it, or stands just inside them.
  const struct {
    const char* name;
    QVariant fraction;
  } moments[] = {{"now", QVariant()}, {"midnight", 0.0}, {"00:05", 0.0035},     {"00:40", 0.028},
                 {"23:20", 0.972},    {"23:55", 0.9965}, {"the day's end", 1.0}};
  for (const auto& moment : moments) {
    QMetaObject::invokeMethod(slider, "changeEnded", Q_ARG(QVariant, moment.fraction));
    for (bool dark : {false, true}) {
      theme->setDark(dark);
      card->setProperty("dark", dark);
      const QImage shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);
      const QRgb background = window.color().rgb();
      const struct {
        const char* name;
        double radius;
        QPointF centre;
      } corners[] = {
          {"lower left", sky->bottomLeftRadius(),
           QPointF(body.left() + sky->bottomLeftRadius(),
                   body.bottom() + 1 - sky->bottomLeftRadius())},
          {"lower right", sky->bottomRightRadius(),
           QPointF(body.right() + 1 - sky->bottomRightRadius(),
                   body.bottom() + 1 - sky->bottomRightRadius())},
      };
      for (const auto& corner : corners) {
        ASSERT_GT(corner.radius, 4) << corner.name;
        int outside = 0;
        int shows = 0;
        for (int y = body.bottom() + 1 - static_cast<int>(corner.radius); y <= body.bottom(); ++y) {
          for (int x = body.left(); x <= body.right(); ++x) {
            // Wholly past the rounded outline: the pixel's nearest point lies beyond the arc.
            const QPointF at(x + 0.5, y + 0.5);
            const bool past = (corner.centre.x() > body.center().x() ? at.x() < corner.centre.x()
                                                                     : at.x() > corner.centre.x());
            if (past) continue;
            const QPointF d = at - corner.centre;
            if (std::hypot(d.x(), d.y()) < corner.radius + 0.75) continue;
            ++outside;
            if (shown.pixel(x, y) != background) ++shows;
          }
        }
        EXPECT_GT(outside, 4) << corner.name;
        EXPECT_EQ(shows, 0) << "pixels past the " << corner.name << " corner at " << moment.name
                            << ", " << (dark ? "dark" : "light") << " theme";
      }
    }
  }
  theme->setDark(true);
}

TEST_F(CardItemsTest, ClockLinesThatLookAlikeShareOnePicture) {
  // Texts no other test shows, so no other test painted these lines.
  const int before = ShadowedTextItem::paintedPictures();
  ASSERT_TRUE(load(R"(
Column {
  x: 10; y: 10; spacing: 10
  ShadowedText { objectName: "a"; text: "7:41"; suffix: " QZ"; fontSize: 26; suffixSize: 18 }
  ShadowedText { objectName: "same"; text: "7:41"; suffix: " QZ"; fontSize: 26; suffixSize: 18 }
  ShadowedText { objectName: "colour"; text: "7:41"; suffix: " QZ"; fontSize: 26; suffixSize: 18
                 color: "#ff8000" }
  ShadowedText { objectName: "size"; text: "7:41"; suffix: " QZ"; fontSize: 30; suffixSize: 18 }
  ShadowedText { objectName: "text"; text: "7:42"; suffix: " QZ"; fontSize: 26; suffixSize: 18 }
})"));
  const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
  // The two alike share one picture; every other look is painted once.
  EXPECT_EQ(ShadowedTextItem::paintedPictures() - before, 4);
  // Each line shows what painting it directly gives.
  for (const char* name : {"a", "same", "colour", "size", "text"}) {
    auto* line = find<ShadowedTextItem>(name);
    ASSERT_TRUE(line) << name;
    QImage drawing(line->size().toSize(), QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
      QPainter painter(&drawing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      line->paint(&painter);
    }
    const QPoint at = line->mapToScene(QPointF()).toPoint();
    QImage direct(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    direct.fill(shown.pixel(2, 2));
    QPainter(&direct).drawImage(0, 0, drawing);
    int most = 0;
    for (int y = 0; y < direct.height(); ++y) {
      for (int x = 0; x < direct.width(); ++x) {
        const QRgb p = shown.pixel(at + QPoint(x, y));
        const QRgb q = direct.pixel(x, y);
        most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))});
      }
    }
    EXPECT_LE(most, 1) << name;
  }
}

// A line is measured with the font its properties name, whatever order they are set in, and
// what reads its baseline hears of it.
TEST_F(CardItemsTest, ClockLineMeasuresWithItsOwnFont) {
  ASSERT_TRUE(load(R"(
Item {
  ShadowedText { id: line; objectName: "line"; text: "12:34"; suffix: " PM"; fontSize: 32
                 suffixSize: 20; fontWeight: 500; fontFamily: "Inter" }
  Item { objectName: "probe"; y: line.textBaseline; width: line.implicitWidth }
})"));
  auto* line = find<ShadowedTextItem>("line");
  auto* probe = find<QQuickItem>("probe");
  ASSERT_TRUE(line && probe);
  const auto measured = [](double size, const QString& text) {
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::Medium);
    return std::pair{QFontMetricsF(font), text};
  };
  const auto [main, mainText] = measured(32, QStringLiteral("12:34"));
  const auto [suffix, suffixText] = measured(20, QStringLiteral(" PM"));
  EXPECT_DOUBLE_EQ(probe->y(), 32 * main.ascent() / (main.ascent() + main.descent()));
  EXPECT_EQ(probe->width(),
            std::ceil(main.horizontalAdvance(mainText) + suffix.horizontalAdvance(suffixText)));
  EXPECT_EQ(line->implicitHeight(), 32);
  line->setFontSize(40);
  EXPECT_EQ(line->implicitHeight(), 40);
  EXPECT_GT(probe->y(), 32 * main.ascent() / (main.ascent() + main.descent()));
}

// A clock's line sets its day period where a text item would set the same text: after the
// digits in a left-to-right language (also where the locale writes the period first, since the
// clock's pattern writes it last in every language), before them, at their left, in a
// right-to-left one, whatever its digits. What is painted is where the line says it is.
TEST_F(CardItemsTest, ClockLineSetsTheDayPeriodByTheTextsOwnDirection) {
  struct Case {
    const char* locale;
    bool nativeDigits;
    bool seconds;
    bool periodAtLeft;
  };
  const Case cases[] = {
      {"en", true, false, false}, {"en", true, true, false}, {"ko", true, false, false},
      {"ar", true, false, true},  {"ar", true, true, true},  {"ar", false, false, true},
      {"he", true, false, true},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.locale) + (c.nativeDigits ? "" : " latin digits") +
                             (c.seconds ? " with seconds" : "");
    scope.setLocale(AppLocale(c.locale));
    settings->put(AppNumberFormat::kUseNativeDigitsKey, c.nativeDigits);
    settings->put("show_seconds", c.seconds);
    delete root;
    ASSERT_TRUE(load(R"(
Item {
  ClockWidget { objectName: "clock"; x: 20; y: 20; fontSize: 32; suffixSize: 16; color: "black" }
})")) << name;
    auto* clock = find<QQuickItem>("clock");
    // 22:30:45 in Berlin.
    clock->setProperty("timeZone", QStringLiteral("Europe/Berlin"));
    clock->setProperty("fixedTime", QDateTime::fromSecsSinceEpoch(1736976645, Qt::UTC));
    auto* state = clock->property("clockState").value<ClockWidgetState*>();
    auto* line = root->findChild<ShadowedTextItem*>();
    ASSERT_TRUE(state && line) << name;
    ASSERT_FALSE(state->dayPeriodText().trimmed().isEmpty()) << name;
    const int time = static_cast<int>(state->timeText().size());
    const int seconds = static_cast<int>(state->secondsText().size());
    // The marker without the space before it.
    const QString period = state->dayPeriodText();
    const int lead = static_cast<int>(period.indexOf(period.trimmed()));
    const QRectF digits = line->boxOf(0, time);
    const QRectF marker =
        line->boxOf(time + seconds + lead, static_cast<int>(period.trimmed().size()));
    ASSERT_FALSE(digits.isEmpty() || marker.isEmpty()) << name;
    if (c.periodAtLeft) {
      EXPECT_LE(marker.right(), digits.left()) << name;
    } else {
      EXPECT_GE(marker.left(), digits.right()) << name;
    }
    QRectF inked = digits.united(marker);
    QRectF beforeMarker = digits;
    if (c.seconds) {
      // The seconds follow the minutes in either direction.
      const QRectF secondsBox = line->boxOf(time, seconds);
      EXPECT_GE(secondsBox.left(), digits.right() - 0.5) << name;
      inked = inked.united(secondsBox);
      if (!c.periodAtLeft) beforeMarker = secondsBox;
    }
    // The space between the day period and the time.
    const QRectF gap =
        c.periodAtLeft ? QRectF(marker.right() + 0.5, -10, digits.left() - marker.right() - 1, 100)
                       : QRectF(beforeMarker.right() + 0.5, -10,
                                marker.left() - beforeMarker.right() - 1, 100);
    EXPECT_GT(gap.width(), 1) << name;
    // Painted where it says: ink inside the digits' and the marker's boxes, none beside them nor
    // in the space between.
    line->setShadowLayers(0);
    QImage drawing(line->size().toSize() + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
      QPainter painter(&drawing);
      line->paint(&painter);
    }
    const auto inkIn = [&](const QRectF& box) {
      int ink = 0;
      for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x)
          if (qAlpha(drawing.pixel(x, y)) > 0 && box.contains(QPointF(x + 0.5, y + 0.5))) ++ink;
      return ink;
    };
    EXPECT_GT(inkIn(digits), 0) << name;
    EXPECT_GT(inkIn(marker), 0) << name;
    EXPECT_EQ(inkIn(gap), 0) << name;
    EXPECT_EQ(inkIn(QRectF(-10, -10, drawing.width() + 20, drawing.height() + 20)),
              inkIn(inked.adjusted(-1, -1, 1, 1)))
        << name;
  }
}

// A scrub step that changes the clock's width moves its area's end, and nothing inside it but
// the lines whose place changes: the clock and its scrim stay, the time's line flush with the
// area's end.
TEST_F(CardItemsTest, AScrubStepMovesTheClockAreaAloneAsTheTimeChangesWidth) {
  ASSERT_TRUE(load(kTwoCards));
  auto* paris = find<QQuickItem>("paris");
  auto* header = paris->property("header").value<QQuickItem*>();
  auto* clock = header->property("clock").value<QQuickItem*>();
  ASSERT_TRUE(header && clock);
  QQuickItem* area = clock->parentItem();
  InkScrimItem* scrim = nullptr;
  for (QQuickItem* child : area->childItems())
    if (auto* found = qobject_cast<InkScrimItem*>(child)) scrim = found;
  auto* time = clock->findChild<ShadowedTextItem*>();
  ASSERT_TRUE(scrim && time);
  auto* slider = find<QQuickItem>("tokyo")->property("slider").value<QQuickItem*>();
  QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, 0.5));
  (void)window.grabWindow();
  QSignalSpy clockMoves(clock, &QQuickItem::xChanged);
  QSignalSpy scrimMoves(scrim, &QQuickItem::xChanged);
  QSignalSpy areaMoves(area, &QQuickItem::xChanged);
  QSignalSpy timeMoves(time, &QQuickItem::xChanged);
  std::set<double> widths;
  for (double step = 0.5; step < 0.9; step += 1.0 / 96) {
    QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
    (void)window.grabWindow();
    widths.insert(time->width());
    const QPointF end = time->mapToItem(header, QPointF(time->width(), 0));
    EXPECT_DOUBLE_EQ(end.x(), area->x() + area->width()) << step;
  }
  EXPECT_GT(widths.size(), 2u);
  EXPECT_GT(areaMoves.count(), 0);
  EXPECT_EQ(clockMoves.count(), 0);
  EXPECT_EQ(scrimMoves.count(), 0);
  // The widest line, it stays at the clock's start.
  EXPECT_EQ(timeMoves.count(), 0);
}

// A clock's lines lie one under the other, each where the alignment puts it in a clock as wide as
// the wider line: the date's line (wider or narrower than the time's, marked on another day or
// not) and none.
// A clock's time line writes the time and, after it, its seconds and day period as the clock's
// state has them at every step of a scrub, through noon and midnight.
TEST_F(CardItemsTest, AClocksTimeLineWritesItsDayPeriodAtEveryStep) {
  ASSERT_TRUE(load(kTwoCards));
  auto* clock = find<QQuickItem>("paris")
                    ->property("header")
                    .value<QQuickItem*>()
                    ->property("clock")
                    .value<QQuickItem*>();
  ASSERT_TRUE(clock);
  auto* state = clock->property("clockState").value<ClockWidgetState*>();
  auto* time = clock->findChild<ShadowedTextItem*>();
  ASSERT_TRUE(state && time);
  auto* slider = find<QQuickItem>("tokyo")->property("slider").value<QQuickItem*>();
  std::set<QString> periods;
  for (double step = 0; step < 1; step += 1.0 / 48) {
    QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
    (void)window.grabWindow();
    EXPECT_EQ(time->property("text").toString() + time->property("suffix").toString(),
              state->timeText() + state->secondsText() + state->dayPeriodText())
        << "at " << step;
    periods.insert(state->dayPeriodText());
  }
  EXPECT_EQ(periods.size(), 2u);
}

TEST_F(CardItemsTest, AClocksLinesLieOneUnderTheOtherAsItsAlignmentSays) {
  struct Case {
    const char* alignment;
    bool date;
    double dateSize;
  };
  const Case cases[] = {
      {"Qt.AlignLeft", true, 12},     {"Qt.AlignRight", true, 12},   {"Qt.AlignHCenter", true, 12},
      {"Qt.AlignRight", true, 40},    {"Qt.AlignHCenter", true, 40}, {"Qt.AlignRight", false, 12},
      {"Qt.AlignHCenter", false, 12},
  };
  for (const Case& c : cases) {
    const std::string name =
        std::string(c.alignment) +
        (c.date ? " with a date of size " + std::to_string(c.dateSize) : " without a date");
    delete root;
    ASSERT_TRUE(load(QByteArray(R"(
Item {
  ClockWidget {
    objectName: "clock"; x: 20; y: 20; fontSize: 32; suffixSize: 16; color: "black"
    markOtherDay: true
    alignment: )") + c.alignment +
                     "; showDate: " + (c.date ? "true" : "false") +
                     "; dateSize: " + QByteArray::number(c.dateSize) + R"(
  }
})")) << name;
    auto* clock = find<QQuickItem>("clock");
    clock->setProperty("timeZone", QStringLiteral("Asia/Tokyo"));
    auto* time = clock->findChild<ShadowedTextItem*>();
    auto* date = clock->property("dateItem").value<QQuickItem*>();
    ASSERT_TRUE(time && date) << name;
    // 21:00 in Tokyo on the 15th, the viewer's 15th too; then 08:00 on the 16th, another day.
    for (const qint64 at : {qint64(1736942400), qint64(1736982000)}) {
      clock->setProperty("fixedTime", QDateTime::fromSecsSinceEpoch(at, Qt::UTC));
      (void)window.grabWindow();
      const std::string where = name + " at " + std::to_string(at);
      QQuickItem* dateRow = date->parentItem()->parentItem();
      ASSERT_EQ(dateRow->parentItem(), clock) << where;
      EXPECT_EQ(dateRow->isVisible(), c.date) << where;
      EXPECT_EQ(date->property("text").toString().isEmpty(), !c.date) << where;
      std::vector<QQuickItem*> lines = {time};
      if (c.date) lines.push_back(dateRow);
      double widest = 0;
      double height = 0;
      for (QQuickItem* line : lines) {
        EXPECT_GT(line->width(), 0) << where;
        EXPECT_DOUBLE_EQ(line->y(), height) << where;
        widest = std::max(widest, line->width());
        height += line->height();
      }
      EXPECT_DOUBLE_EQ(clock->width(), widest) << where;
      EXPECT_DOUBLE_EQ(clock->height(), height) << where;
      // Centred as Qt's anchors centre an item: half of an odd whole width rounded up.
      const auto half = [](double w) { return static_cast<int>(w) % 2 != 0 ? (w + 1) / 2 : w / 2; };
      for (QQuickItem* line : lines) {
        const double expected = std::string(c.alignment) == "Qt.AlignLeft" ? 0
                                : std::string(c.alignment) == "Qt.AlignRight"
                                    ? widest - line->width()
                                    : half(widest) - half(line->width());
        EXPECT_DOUBLE_EQ(line->x(), expected) << where;
      }
    }
  }
}

// Where the slider's event label's scrim meets the names' or the clock's, the label takes their
// ink (the names' first): at every step of a scrub, left to right and mirrored, the header tells
// the scrim it meets as Qt's own mapping of the scrims to the header has them.
TEST_F(CardItemsTest, ASliderLabelJoinsTheHeaderScrimItsScrimMeetsAtEveryStep) {
  std::set<QString> seen;
  for (const bool mirrored : {false, true}) {
    delete root;
    ASSERT_TRUE(load(QStringLiteral(R"(
Item {
  width: 400; height: 400
  LayoutMirroring.enabled: %1; LayoutMirroring.childrenInherit: true
  EffectiveTimeControlsProvider {
    anchors.fill: parent
    EntityCard {
      objectName: "card"; width: 360; margin: 0
      entity: ({id: "p", owner: "u", roles: {u: "owner"}, name: "Pierre",
                userLocation: {type: "timezone", timezone: "Europe/Paris",
                               latitude: 48.9, longitude: 2.35}})
    }
  }
})")
                         .arg(mirrored ? "true" : "false")
                         .toUtf8(),
                     {400, 400}));
    auto* card = find<QQuickItem>("card");
    auto* header = card->property("header").value<QQuickItem*>();
    auto* slider = card->property("slider").value<QQuickItem*>();
    auto* label = find<QQuickItem>("eventLabelArea");
    auto* labelScrim = find<QQuickItem>("eventLabelScrim");
    auto* clockArea = find<QQuickItem>("clockArea");
    InkScrimItem* nameScrim = nullptr;
    InkScrimItem* clockScrim = nullptr;
    for (auto* scrim : header->findChildren<InkScrimItem*>())
      (scrim->parentItem() == clockArea ? clockScrim : nameScrim) = scrim;
    ASSERT_TRUE(header && slider && label && labelScrim && nameScrim && clockScrim);
    const auto meets = [&](QQuickItem* scrim) {
      const QRectF a = labelScrim->mapRectToItem(header, labelScrim->boundingRect());
      const QRectF b = scrim->mapRectToItem(header, scrim->boundingRect());
      return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
             b.y() < a.y() + a.height();
    };
    for (double step = 0; step < 1; step += 1.0 / 96) {
      QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
      (void)window.grabWindow();
      const QString expected = !label->isVisible()                                        ? ""
                               : nameScrim->parentItem()->isVisible() && meets(nameScrim) ? "name"
                               : meets(clockScrim)                                        ? "clock"
                                                                                          : "";
      const QString joins = header->property("eventLabelJoins").toString();
      EXPECT_EQ(joins, expected) << (mirrored ? "mirrored" : "left to right") << " at " << step;
      seen.insert(joins);
    }
  }
  // The scrub passes the label under a header scrim and away from it.
  EXPECT_EQ(seen.count(""), 1u);
  EXPECT_GE(seen.size(), 2u);
}

// The names' and the clock's inks count the slider's label exactly while its scrim meets theirs:
// at every step of a scrub each ink is what SkyInk.overSky chooses for its own texts, with the
// label added while the header says it joins them.
TEST_F(CardItemsTest, AHeaderInkCountsTheSliderLabelWhileItJoinsItsScrim) {
  ASSERT_TRUE(load(R"(
EffectiveTimeControlsProvider {
  width: 400; height: 400
  EntityCard {
    objectName: "card"; width: 360; margin: 0
    entity: ({id: "p", owner: "u", roles: {u: "owner"}, name: "Pierre",
              userLocation: {type: "timezone", timezone: "Europe/Paris",
                             latitude: 48.9, longitude: 2.35}})
  }
})",
                   {400, 400}));
  auto* skyInk = engine.singletonInstance<SkyInkObject*>(qmlTypeId("Meridale", 1, 0, "SkyInk"));
  auto* card = find<QQuickItem>("card");
  auto* header = card->property("header").value<QQuickItem*>();
  auto* slider = card->property("slider").value<QQuickItem*>();
  auto* label = find<QQuickItem>("eventLabelArea");
  ASSERT_TRUE(skyInk && header && slider && label);
  std::set<QString> seen;
  for (double step = 0; step < 1; step += 1.0 / 96) {
    QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
    (void)window.grabWindow();
    const QString joins = header->property("eventLabelJoins").toString();
    seen.insert(joins);
    for (const auto& [which, inkName] : {std::pair{"name", "nameInk"}, {"clock", "clockInk"}}) {
      auto* ink = header->property(inkName).value<QObject*>();
      ASSERT_NE(ink, nullptr) << which;
      QVariantList texts;
      for (const QVariant& entry : ink->property("texts").toList())
        if (entry.toMap().value("item").value<QObject*>() != label) texts.append(entry);
      if (joins == which) texts.append(QVariantMap{{"item", QVariant::fromValue<QObject*>(label)}});
      const QVariantMap fresh =
          skyInk->overSky(ink->property("sky").value<QQuickItem*>(), texts, slider);
      const std::string where = std::string(which) + " at " + std::to_string(step);
      EXPECT_EQ(ink->property("lightInk"), fresh.value("lightInk")) << where;
      EXPECT_DOUBLE_EQ(ink->property("scrim").toDouble(), fresh.value("scrim").toDouble()) << where;
      EXPECT_EQ(ink->property("inks"), fresh.value("inks")) << where;
    }
  }
  // The scrub takes the label under a header scrim and away from it.
  EXPECT_EQ(seen.count(""), 1u);
  EXPECT_GE(seen.size(), 2u);
}

// A card's name lies beside its avatar (mirrored right to left), as wide as it is up to the room
// the clock leaves and cut short beyond it, its scrim around its letters, at every step of a
// scrub; a name that fits keeps its line's width as the clock's changes.
TEST_F(CardItemsTest, ANameLiesBesideTheAvatarUpToTheRoomTheClockLeaves) {
  struct Case {
    bool mirrored;
    const char* name;
    bool fits;
  };
  const Case cases[] = {
      {false, "Pierre", true},
      {true, "Pierre", true},
      {false, "Pierre-Alexandre de la Tour d'Auvergne-Lauraguais", false},
      {true, "Pierre-Alexandre de la Tour d'Auvergne-Lauraguais", false},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + (c.mirrored ? ", mirrored" : "");
    delete root;
    ASSERT_TRUE(load(QStringLiteral(R"(
Item {
  width: 800; height: 400
  LayoutMirroring.enabled: %1; LayoutMirroring.childrenInherit: true
  EffectiveTimeControlsProvider {
    anchors.fill: parent
    Column {
      EntityCard {
        objectName: "tokyo"; width: 384; rounded: false
        entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
                  userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
      }
      EntityCard {
        objectName: "paris"; width: 384; rounded: false
        entity: ({id: "p", owner: "u", roles: {u: "owner"}, name: "%2",
                  userLocation: {type: "timezone", timezone: "Europe/Paris"}})
      }
    }
  }
})")
                         .arg(c.mirrored ? "true" : "false", QString::fromUtf8(c.name))
                         .toUtf8()))
        << what;
    auto* paris = find<QQuickItem>("paris");
    auto* header = paris->property("header").value<QQuickItem*>();
    auto* clock = header->property("clock").value<QQuickItem*>()->findChild<ShadowedTextItem*>();
    QQuickItem* title = nullptr;
    for (auto* text : header->findChildren<QQuickItem*>())
      if ((text->inherits("QQuickText") || text->inherits("meridale::TextLineItem")) &&
          text->property("text").toString() == c.name)
        title = text;
    ASSERT_TRUE(clock && title) << what;
    QQuickItem* column = title->parentItem();
    QQuickItem* row = column->parentItem();
    QQuickItem* area = row->parentItem();
    QQuickItem* avatar = row->childItems().front();
    InkScrimItem* scrim = nullptr;
    for (QQuickItem* child : area->childItems())
      if (auto* found = qobject_cast<InkScrimItem*>(child)) scrim = found;
    ASSERT_TRUE(scrim) << what;
    const double reach = header->property("scrimReach").toDouble();
    auto* slider = find<QQuickItem>("tokyo")->property("slider").value<QQuickItem*>();
    std::set<double> clockWidths;
    std::set<double> titleWidths;
    std::set<double> columnWidths;
    for (double step = 0.3; step < 0.7; step += 1.0 / 48) {
      QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
      (void)window.grabWindow();
      const std::string when = what + " at " + std::to_string(step);
      clockWidths.insert(clock->width());
      titleWidths.insert(title->width());
      columnWidths.insert(column->width());
      const double room = area->width() - avatar->width() - 10;
      const double natural = title->implicitWidth();
      EXPECT_DOUBLE_EQ(title->width(), std::min(natural, room)) << when;
      EXPECT_EQ(title->property("truncated").toBool(), natural > room) << when;
      EXPECT_EQ(natural <= room, c.fits) << when;
      const QRectF line = title->mapRectToItem(area, QRectF(QPointF(), title->size()));
      const QRectF avatarBox = avatar->mapRectToItem(area, QRectF(QPointF(), avatar->size()));
      if (c.mirrored) {
        EXPECT_DOUBLE_EQ(avatarBox.right(), area->width()) << when;
        EXPECT_DOUBLE_EQ(line.right(), avatarBox.left() - 10) << when;
      } else {
        EXPECT_DOUBLE_EQ(avatarBox.left(), 0) << when;
        EXPECT_DOUBLE_EQ(line.left(), avatarBox.right() + 10) << when;
      }
      // The scrim reaches past the letters of the lines on the avatar's side, and past the
      // widest line's on the other.
      double widest = 0;
      for (QQuickItem* each : column->childItems()) {
        if (!each->isVisible()) continue;
        const QVariant content = each->property("contentWidth");
        widest = std::max(widest, content.isValid() ? content.toDouble() : each->width());
      }
      const double inked = std::min(column->width(), widest);
      const QRectF lines = column->mapRectToItem(area, QRectF(QPointF(), column->size()));
      const QRectF veil(scrim->x() + reach, scrim->y(), scrim->width() - 2 * reach,
                        scrim->height());
      EXPECT_NEAR(veil.width(), inked, 1e-9) << when;
      EXPECT_NEAR(c.mirrored ? veil.right() : veil.left(),
                  c.mirrored ? lines.right() : lines.left(), 1e-9)
          << when;
    }
    EXPECT_GT(clockWidths.size(), 2u) << what;
    EXPECT_EQ(titleWidths.size() == 1, c.fits) << what;
    EXPECT_EQ(columnWidths.size() == 1, c.fits) << what;
  }
}

TEST_F(CardItemsTest, TheNamesAreaEndsBeforeTheClocksAndIsNeverNarrowerThanNothing) {
  struct Case {
    bool mirrored;
    int cardWidth;
    bool roomy;  // The name's start, the clock and the 8 between them fit.
  };
  const Case cases[] = {
      {false, 384, true},
      {true, 384, true},
      {false, 90, false},
      {true, 90, false},
  };
  for (const Case& c : cases) {
    const std::string what =
        std::to_string(c.cardWidth) + " wide" + (c.mirrored ? ", mirrored" : "");
    delete root;
    ASSERT_TRUE(load(QStringLiteral(R"(
Item {
  width: 800; height: 400
  LayoutMirroring.enabled: %1; LayoutMirroring.childrenInherit: true
  EffectiveTimeControlsProvider {
    anchors.fill: parent
    EntityCard {
      objectName: "paris"; width: %2; rounded: false
      entity: ({id: "p", owner: "u", roles: {u: "owner"}, name: "Pierre",
                userLocation: {type: "timezone", timezone: "Europe/Paris"}})
    }
  }
})")
                         .arg(c.mirrored ? "true" : "false")
                         .arg(c.cardWidth)
                         .toUtf8()))
        << what;
    auto* paris = find<QQuickItem>("paris");
    auto* header = paris->property("header").value<QQuickItem*>();
    auto* clockArea = find<QQuickItem>("clockArea");
    auto* slider = paris->property("slider").value<QQuickItem*>();
    QQuickItem* title = nullptr;
    for (auto* text : header->findChildren<QQuickItem*>())
      if ((text->inherits("QQuickText") || text->inherits("meridale::TextLineItem")) &&
          text->property("text").toString() == "Pierre")
        title = text;
    ASSERT_TRUE(clockArea && title && slider) << what;
    QQuickItem* area = title->parentItem()->parentItem()->parentItem();
    const double start = header->property("cardState").value<EntityCardState*>()->nameStart();
    for (double step : {0.3, 0.45, 0.6}) {
      QMetaObject::invokeMethod(slider, "changed", Q_ARG(double, step));
      (void)window.grabWindow();
      const std::string when = what + " at " + std::to_string(step);
      const QRectF clock = clockArea->mapRectToItem(header, QRectF(QPointF(), clockArea->size()));
      const QRectF names = area->mapRectToItem(header, QRectF(QPointF(), area->size()));
      const double room =
          c.mirrored ? header->width() - start - clock.right() - 8 : clock.left() - 8 - start;
      EXPECT_EQ(room > 0, c.roomy) << when;
      EXPECT_DOUBLE_EQ(area->width(), std::max(0.0, room)) << when;
      EXPECT_DOUBLE_EQ(c.mirrored ? header->width() - names.right() : names.left(), start) << when;
    }
  }
}

// A header's line shown as a picture of itself lies, measures and reads as a Text of the same
// line does, over day, twilight and night skies in either theme's ink, cut short or not, left to
// right and right to left. Its letters are blended as the clock's lines are: painted on a
// transparent picture that is then laid over the sky. Qt's raster engine blends a Text's letters
// onto the sky's opaque pixels in linear light instead, which no one picture can do over every
// sky, so at the letters' antialiased edges the two lie up to about 45 levels apart; a letter
// out of place by a pixel, a wrong ink or a lost glyph is a hundred or more. Where the letters
// are solid the line takes the Text's own ink, and a new ink shows in the frame that gives it,
// not one frame later.
TEST_F(CardItemsTest, ATextLineLiesMeasuresReadsAndLooksAsATextOfTheSameLine) {
  struct Sky {
    const char* name;
    const char* from;
    const char* to;
    const char* ink;
    // The other theme's ink over the same sky.
    const char* otherInk;
  };
  const Sky skies[] = {
      {"day, light ink", "#4f8fd6", "#9cc7f0", "#ffffff", "#1b1c20"},
      {"day, dark ink", "#8fc2ee", "#d8ecfb", "#1b1c20", "#ffffff"},
      {"twilight", "#e58a5a", "#5a4f9a", "#fdfcff", "#1b1c20"},
      {"night", "#0b1530", "#1d2a55", "#e4e2e6", "#ffffff"},
  };
  struct Line {
    const char* text;
    bool mirrored;
    int width;  // 0: as wide as the text
    bool title;
  };
  const Line lines[] = {
      {"Pierre Dubois", false, 0, true},
      {"Paris, France", false, 0, false},
      {"Pierre-Alexandre de la Tour d'Auvergne", false, 150, true},
      {"Pierre-Alexandre de la Tour d'Auvergne", true, 150, true},
      {"القاهرة، مصر", true, 0, true},
      {"محمد عبد الرحمن بن عبد العزيز آل سعود", true, 140, true},
      {"東京都 · 日本", false, 0, false},
      {"Ελλάδα, Αθήνα", true, 0, false},
  };
  auto apart = [](QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
  };
  // As under a screen reader: a Text is read only then.
  QAccessible::setActive(true);
  for (const Sky& sky : skies) {
    for (const Line& line : lines) {
      for (const char* ink : {sky.ink, sky.otherInk}) {
        const char* nextInk = ink == sky.ink ? sky.otherInk : sky.ink;
        const std::string what = std::string(line.text) + (line.mirrored ? ", mirrored" : "") +
                                 " at " + std::to_string(line.width) + " over " + sky.name +
                                 " in " + ink;
        const QString font = line.title ? QStringLiteral(
                                              "font.pixelSize: 17; font.weight: Font.Medium; "
                                              "font.letterSpacing: -0.2")
                                        : QStringLiteral("font.pixelSize: 13");
        const QString width = line.width > 0 ? QString::number(line.width) : "implicitWidth";
        delete root;
        // Two bands 96 px apart over a sky that changes only across: the Text and the line.
        ASSERT_TRUE(load(QStringLiteral(R"(
Rectangle {
  width: 400; height: 160
  gradient: Gradient {
    orientation: Gradient.Horizontal
    GradientStop { position: 0; color: "%1" }
    GradientStop { position: 1; color: "%2" }
  }
  LayoutMirroring.enabled: %3; LayoutMirroring.childrenInherit: true
  property color ink: "%4"
  Text {
    id: plain
    objectName: "text"; x: 24; y: 16; width: %5
    text: "%6"; color: parent.ink; font.family: Theme.fontFamily; %7
    horizontalAlignment: Text.AlignLeft; lineHeight: 1; elide: Text.ElideRight
    maximumLineCount: 1
  }
  TextLine {
    objectName: "line"; x: 24; y: 112; width: %5
    text: "%6"; color: parent.ink; font.family: Theme.fontFamily; %7
    mirrored: %3
  }
})")
                             .arg(sky.from, sky.to, line.mirrored ? "true" : "false", ink, width,
                                  QString::fromUtf8(line.text), font)
                             .toUtf8(),
                         QSize(400, 160)))
            << what;
        auto* text = find<QQuickItem>("text");
        auto* shown = find<QQuickItem>("line");
        ASSERT_TRUE(text && shown) << what;
        for (const char* property : {"implicitWidth", "implicitHeight", "width", "height",
                                     "baselineOffset", "contentWidth", "truncated"})
          EXPECT_EQ(shown->property(property).toString().toStdString(),
                    text->property(property).toString().toStdString())
              << what << ": " << property;
        EXPECT_EQ(shown->property("effectiveHorizontalAlignment").toInt(),
                  text->property("effectiveHorizontalAlignment").toInt())
            << what;
        QAccessibleInterface* textAccess = QAccessible::queryAccessibleInterface(text);
        // Heard as the Text is: not at all, or as the same static text.
        QAccessibleInterface* lineAccess = QAccessible::queryAccessibleInterface(shown);
        ASSERT_EQ(lineAccess != nullptr, textAccess != nullptr) << what;
        if (textAccess != nullptr) {
          EXPECT_EQ(lineAccess->role(), textAccess->role()) << what;
          EXPECT_EQ(lineAccess->text(QAccessible::Name), textAccess->text(QAccessible::Name))
              << what;
        }
        QImage frame = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        int worst = 0;
        int inked = 0;
        for (int y = 4; y < 52; ++y) {
          for (int x = 0; x < 400; ++x) {
            worst = std::max(worst, apart(frame.pixel(x, y), frame.pixel(x, y + 96)));
            if (apart(frame.pixel(x, y), frame.pixel(x, 2)) > 40) ++inked;
          }
        }
        EXPECT_GT(inked, 40) << what;  // The Text shows its letters.
        EXPECT_LE(worst, 45) << what << ": against the Text's letters";
        // The frame that gives the other ink shows it: the pixel nearest the ink (as near as
        // the letters get to it), the Text's and the line's.
        const QColor wanted(nextInk);
        root->setProperty("ink", wanted);
        frame = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        int nearest[2] = {255, 255};
        for (int y = 4; y < 52; ++y) {
          for (int x = 0; x < 400; ++x) {
            nearest[0] = std::min(nearest[0], apart(frame.pixel(x, y), wanted.rgb()));
            nearest[1] = std::min(nearest[1], apart(frame.pixel(x, y + 96), wanted.rgb()));
          }
        }
        EXPECT_LE(std::abs(nearest[1] - nearest[0]), 3)
            << what << ", then " << nextInk << ": the line's ink " << nearest[1]
            << " from the ink, the Text's " << nearest[0];
      }
    }
  }
  QAccessible::setActive(false);
}

TEST_F(CardItemsTest, ChipsAndAvatarsThatLookAlikeShareOnePictureAndKeepTheTextsSize) {
  // Looks no other test shows, so no other test painted them.
  const int before = ChipLabelItem::paintedPictures();
  ASSERT_TRUE(load(R"(
Column {
  x: 10; y: 10; spacing: 10
  ChipLabel { objectName: "chip"; text: "+7:41"; fontFamily: Theme.fontFamily; fontSize: 11
              fill: "#2e7d32" }
  ChipLabel { objectName: "same"; text: "+7:41"; fontFamily: Theme.fontFamily; fontSize: 11
              fill: "#2e7d32" }
  Text { objectName: "text"; text: "+7:41"; font.family: Theme.fontFamily; font.pixelSize: 11
         lineHeight: 1 }
  EntityAvatar { objectName: "a"; size: 13; glyph: "Q"; discTop: "#123456" }
  EntityAvatar { objectName: "b"; size: 13; glyph: "Q"; discTop: "#123456" }
  EntityAvatar { objectName: "c"; size: 13; glyph: "Q"; discTop: "#654321" }
})"));
  (void)window.grabWindow();
  // One chip and two avatars painted: the pairs alike share theirs.
  EXPECT_EQ(ChipLabelItem::paintedPictures() - before, 3);
  // The chip is as large as the text it shows with 4 on each side and 2 above and below.
  auto* chip = find<QQuickItem>("chip");
  auto* text = find<QQuickItem>("text");
  ASSERT_TRUE(chip && text);
  EXPECT_EQ(chip->width(), text->implicitWidth() + 8);
  EXPECT_EQ(chip->height(), text->implicitHeight() + 4);
  EXPECT_EQ(find<QQuickItem>("a")->width(), 26);
}

// A scrim is at full strength a feather's width inside its edges and fades out over that width
// as smoothstep, alike on every side, its corners rounded: read back as black over the window's
// white, for a look no other test shows (so it is made here).
TEST_F(CardItemsTest, AScrimIsWholeWithinItsFeatherAndFadesAlikeOnEverySide) {
  ASSERT_TRUE(load(R"(
Rectangle {
  color: "white"
  InkScrim { objectName: "scrim"; x: 10; y: 10; width: 61; height: 37; feather: 7; color: "black" }
})"));
  const QImage shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);
  constexpr int kX = 10, kY = 10, kWidth = 61, kHeight = 37;
  constexpr double kFeather = 7;
  const auto alpha = [&](int x, int y) { return 255 - qRed(shown.pixel(kX + x, kY + y)); };
  const auto smoothstep = [](double t) { return 255 * t * t * (3 - 2 * t); };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(alpha(x, y), alpha(kWidth - 1 - x, y)) << x << "," << y;
      ASSERT_EQ(alpha(x, y), alpha(x, kHeight - 1 - y)) << x << "," << y;
      const double inX = std::min(x + 0.5, kWidth - x - 0.5);
      const double inY = std::min(y + 0.5, kHeight - y - 0.5);
      if (inX >= kFeather && inY >= kFeather) {
        ASSERT_GE(alpha(x, y), 254) << x << "," << y;
      }
      // Across the middle rows, the fade alone.
      if (inY >= kFeather && inX < kFeather) {
        ASSERT_NEAR(alpha(x, y), smoothstep(inX / kFeather), 1.5) << x << "," << y;
      }
    }
  }
  // Rounded: a corner's pixel is fainter than an edge's at the same depth.
  EXPECT_LT(alpha(2, 2), alpha(2, kHeight / 2));
  EXPECT_EQ(alpha(-1, kHeight / 2), 0);
}

TEST_F(CardItemsTest, SettingsChangesShowAtOnce) {
  ASSERT_TRUE(load(kTwoCards));
  auto* paris = find<QQuickItem>("paris");
  auto* state = paris->property("cardState").value<EntityCardState*>();
  EXPECT_EQ(state->chipText(), "No Difference");
  settings->put("show_zero_for_no_diff", true);
  EXPECT_EQ(state->chipText(), "0:00");

  auto* header = paris->property("header").value<QQuickItem*>();
  auto* clockState = header->property("clock")
                         .value<QQuickItem*>()
                         ->property("clockState")
                         .value<ClockWidgetState*>();
  EXPECT_TRUE(clocks.of(WallClockMode::minute).hasListeners());
  EXPECT_FALSE(clocks.of(WallClockMode::second).hasListeners());
  settings->put("show_seconds", true);
  settings->put("use_24_hour_format", true);
  EXPECT_TRUE(clocks.of(WallClockMode::second).hasListeners());
  EXPECT_EQ(clockState->timeText() + clockState->secondsText() + clockState->dayPeriodText(),
            "13:00:00");
}

TEST_F(CardItemsTest, CompactDensityShrinksTheSliderAndTheCard) {
  ASSERT_TRUE(load(R"(
EffectiveTimeControlsProvider {
  width: 400; height: 300
  EntityCard {
    objectName: "card"; width: 384; margin: 0
    visualDensity: -2
    entity: ({id: "t", owner: "u", roles: {u: "owner"},
              userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
  }
})"));
  auto* card = find<QQuickItem>("card");
  auto* slider = card->property("slider").value<QQuickItem*>();
  EXPECT_EQ(card->height(), 98);
  EXPECT_EQ(slider->property("forcedHeight").toDouble(), 57);
  EXPECT_EQ(slider->height(), 49);
  EXPECT_EQ(slider->y(), 41);
}

TEST_F(CardItemsTest, AReadOnlyCardIgnoresTapsAndDrags) {
  ASSERT_TRUE(load(R"(
EffectiveTimeControlsProvider {
  width: 400; height: 300
  property int details: 0
  id: provider
  EntityCard {
    objectName: "card"; width: 384; margin: 0; readOnly: true
    viewDetails: function() { provider.details += 1 }
    entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
              userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
  }
})"));
  auto* card = find<QQuickItem>("card");
  auto* slider = card->property("slider").value<QQuickItem*>();
  EXPECT_FALSE(slider->property("interactive").toBool());
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(60, 30));
  EXPECT_EQ(root->property("details").toInt(), 0);
  card->setProperty("readOnly", false);
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(60, 30));
  EXPECT_EQ(root->property("details").toInt(), 1);
}

// One card in a store of its own; `details` counts the times its details were asked for.
constexpr const char* kCardCountingDetails = R"(
EffectiveTimeControlsProvider {
  width: 400; height: 300
  property int details: 0
  id: provider
  EntityCard {
    objectName: "card"; width: 400; margin: 0
    viewDetails: function() { provider.details += 1 }
    entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
              userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
  }
})";

// The name's block reaches down over the slider's top: a press there drags the slider, and a
// click there is still the name's.
TEST_F(CardItemsTest, WhereTheNameLiesOverTheSliderAPressDragsAndAClickOpensTheDetails) {
  ASSERT_TRUE(load(kCardCountingDetails));
  auto* card = find<QQuickItem>("card");
  auto* slider = card->property("slider").value<QQuickItem*>();
  auto* store = card->property("cardState").value<EntityCardState*>()->resolvedStore();
  // On the avatar, inside the slider's box.
  const QPoint overlap = slider->mapToScene(QPointF(24, 6)).toPoint();
  auto* header = card->property("header").value<QQuickItem*>();
  ASSERT_LT(overlap.y(), header->mapToScene(QPointF(0, header->height())).y());

  QTest::mouseClick(&window, Qt::LeftButton, {}, overlap);
  EXPECT_EQ(root->property("details").toInt(), 1);
  EXPECT_FALSE(store->isCustom());

  QTest::mousePress(&window, Qt::LeftButton, {}, overlap);
  for (int i = 1; i <= 8; ++i) QTest::mouseMove(&window, overlap + QPoint(10 * i, 0));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, overlap + QPoint(80, 0));
  EXPECT_TRUE(store->isCustom());
  EXPECT_EQ(root->property("details").toInt(), 1);
}

TEST_F(CardItemsTest, ArrowsOnAFocusedCardKeepTheFocusOnTheCardSoEnterStillOpensItsDetails) {
  ASSERT_TRUE(load(kCardCountingDetails));
  auto* card = find<QQuickItem>("card");
  auto* store = card->property("cardState").value<EntityCardState*>()->resolvedStore();
  card->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_TRUE(card->hasActiveFocus());
  QTest::keyClick(&window, Qt::Key_Right);
  QTest::keyClick(&window, Qt::Key_Right);
  EXPECT_TRUE(store->isCustom());
  EXPECT_TRUE(card->hasActiveFocus()) << "the slider took the focus from its card";
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(root->property("details").toInt(), 1);
}

// A card in Tokyo over a sheet host, for the picker its clock opens.
constexpr const char* kTokyoCardOverSheets = R"(
Item {
  width: 400; height: 700
  EffectiveTimeControlsProvider {
    anchors.fill: parent
    EntityCard {
      objectName: "card"; width: 400; margin: 0
      entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
                userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
    }
  }
  BottomSheetHost { objectName: "host"; anchors.fill: parent }
})";

// The picker's day wheel once the sheet shows it with a day chosen, else null.
QQuickItem* shownDayWheel(QQuickWindow& window) {
  QQuickItem* wheel = nullptr;
  QTest::qWaitFor(
      [&] {
        wheel = testing::findItem(window.contentItem(), QStringLiteral("dayWheel"));
        return wheel != nullptr && wheel->property("currentItem").value<QQuickItem*>() != nullptr;
      },
      10000);
  return wheel != nullptr && wheel->property("currentItem").value<QQuickItem*>() != nullptr
             ? wheel
             : nullptr;
}

// The card's clock opens the picker in a sheet, which sets its value after it is made: the date
// wheel names the days around that value, not around 1970.
TEST_F(CardItemsTest, ThePickerAClockOpensNamesTheDaysAroundTheCardsDate) {
  ASSERT_TRUE(load(kTokyoCardOverSheets, {400, 700}));
  auto* card = find<QQuickItem>("card");
  auto* clockItem =
      card->property("header").value<QQuickItem*>()->property("clock").value<QQuickItem*>();
  QTest::mouseClick(&window, Qt::LeftButton, {},
                    clockItem->mapToScene(QPointF(clockItem->width() / 2, 10)).toPoint());
  QQuickItem* wheel = shownDayWheel(window);
  ASSERT_NE(wheel, nullptr) << "no picker opened";
  // 12:00 UTC on 15 January 2025 is 21:00 that Wednesday in Tokyo.
  const auto label = [&] {
    return wheel->property("currentItem").value<QQuickItem*>()->property("text").toString();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return label() == QLatin1String("Wed, Jan 15"); }, 5000));
  EXPECT_EQ(label(), QStringLiteral("Wed, Jan 15"));
}

// Enter on a card without details opens its clock's picker with the keys on the day wheel: Up
// turns the day at once, and Escape closes the sheet with the card's time left as it was.
TEST_F(CardItemsTest, ThePickerOpenedByEnterTurnsTheDayByArrowsAndEscapePinsNothing) {
  ASSERT_TRUE(load(kTokyoCardOverSheets, {400, 700}));
  window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* card = find<QQuickItem>("card");
  auto* store = card->property("cardState").value<EntityCardState*>()->resolvedStore();
  card->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(&window, Qt::Key_Return);
  QQuickItem* wheel = shownDayWheel(window);
  ASSERT_NE(wheel, nullptr) << "no picker opened";
  const auto label = [&] {
    return wheel->property("currentItem").value<QQuickItem*>()->property("text").toString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return label() == QLatin1String("Wed, Jan 15"); }, 5000));
  EXPECT_TRUE(wheel->hasActiveFocus()) << "the picker opened with the keys elsewhere";
  QTest::keyClick(&window, Qt::Key_Up);
  EXPECT_EQ(label(), QStringLiteral("Tue, Jan 14"));
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return testing::findItem(window.contentItem(), QStringLiteral("dayWheel")) == nullptr;
      },
      5000))
      << "Escape left the picker open";
  EXPECT_FALSE(store->isCustom()) << "Escape pinned the day turned";
}

class PickerTest : public CardItemsTest {
 protected:
  QQuickItem* picker() {
    return load(R"(
TazelDateTimePicker {
  width: 400
  initialDateTime: ({year: 2025, month: 1, day: 7, hour: 13, minute: 5})
})",
                {400, 600});
  }
  DateTimePickerState* state() {
    return root->property("pickerState").value<DateTimePickerState*>();
  }
  QQuickItem* item(const char* name) { return root->property(name).value<QQuickItem*>(); }
  void type(const char* field, const QString& keys) {
    QQuickItem* f = item(field);
    f->forceActiveFocus();
    f->setProperty("text", QString());
    for (const QChar c : keys) QTest::keyClick(&window, c.toLatin1());
  }
};

// The title bar reads from its start: the clock icon, the title, then the close button at the
// end, left to right and right to left, none over another.
TEST_F(PickerTest, TheTitleBarLiesFromTheReadingStart) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "right to left" : "left to right");
    delete root;
    ASSERT_TRUE(load(QStringLiteral(R"(
TazelDateTimePicker {
  width: 400
  LayoutMirroring.enabled: %1; LayoutMirroring.childrenInherit: true
  initialDateTime: ({year: 2025, month: 1, day: 7, hour: 13, minute: 5})
})")
                         .arg(mirrored ? "true" : "false")
                         .toUtf8(),
                     {400, 600}));
    const auto box = [&](const char* name) {
      auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name));
      return item ? item->mapRectToScene(QRectF(QPointF(), item->size())) : QRectF();
    };
    const QRectF icon = box("titleIcon");
    const QRectF title = box("titleText");
    const QRectF close = box("closeButton");
    ASSERT_FALSE(icon.isEmpty() || title.isEmpty() || close.isEmpty());
    // Along the reading direction: the start's edge at 0.
    const auto along = [&](const QRectF& r) {
      return mirrored ? std::pair(400 - r.right(), 400 - r.left()) : std::pair(r.left(), r.right());
    };
    EXPECT_DOUBLE_EQ(along(icon).first, 16);
    EXPECT_LE(along(icon).second, along(title).first);
    EXPECT_LE(along(title).second, along(close).first);
    EXPECT_DOUBLE_EQ(along(close).second, 400 - 8);
  }
}

TEST_F(PickerTest, TypedTimeTurnsTheWheelsAndMovesTheFocusToOk) {
  ASSERT_TRUE(picker());
  EXPECT_EQ(state()->dateText(), "07/01/2025");
  EXPECT_EQ(state()->timeText(), "01:05 PM");
  const auto wheel = [this](const char* name) {
    auto* w = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    return w ? w->property("currentIndex").toInt() : -1;
  };
  // The wheels show 7 January, 1 PM and 05.
  QCoreApplication::processEvents();
  EXPECT_EQ(wheel("hourWheel"), 0);
  EXPECT_EQ(wheel("dayWheel"), DateTimePickerState::kDaysEachSide);
  EXPECT_EQ(wheel("minuteWheel"), 5);
  EXPECT_EQ(wheel("periodWheel"), 1);
  type("timeField", "0915am");
  EXPECT_EQ(item("timeField")->property("text").toString(), "09:15 AM");
  // The focus lands where Enter presses OK, and the ring shows it.
  auto* ok = item("okButton")->property("well").value<QQuickItem*>();
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->hasActiveFocus());
  EXPECT_EQ(std::pair(state()->hour(), state()->minute()), std::pair(9, 15));

  type("timeField", "1230am");
  EXPECT_EQ(state()->hour(), 0);

  // 13:00 PM means nothing: the field shows its error and the value stays.
  type("timeField", "1300pm");
  EXPECT_EQ(item("timeField")->property("text").toString(), "13:00 PM");
  EXPECT_TRUE(state()->timeRefused());
  EXPECT_TRUE(item("timeField")->property("refused").toBool());
  EXPECT_EQ(std::pair(state()->hour(), state()->minute()), std::pair(0, 30));
}

TEST_F(PickerTest, TypedDateRollsOverAndMovesTheFocusToTheTime) {
  ASSERT_TRUE(picker());
  type("dateField", "31a022025");
  EXPECT_EQ(item("dateField")->property("text").toString(), "31/02/2025");
  EXPECT_TRUE(item("timeField")->hasActiveFocus());
  const QVariantMap selected = state()->selectedDateTime();
  EXPECT_EQ(selected.value("month").toInt(), 3);
  EXPECT_EQ(selected.value("day").toInt(), 3);
  EXPECT_EQ(selected.value("hour").toInt(), 13);
}

TEST_F(PickerTest, EveryWheelIsAFocusStopNamedByItsFieldWithItsRowAsValue) {
  ASSERT_TRUE(picker());
  QSignalSpy closed(root, SIGNAL(closed(QVariant)));
  // Tab from the close button walks the wheels in reading order, each showing its ring.
  auto* close = root->findChild<QQuickItem*>(QStringLiteral("closeButton"));
  ASSERT_NE(close, nullptr);
  close->property("well").value<QQuickItem*>()->forceActiveFocus();
  for (const auto& [name, field, value] :
       {std::tuple("dayWheel", "day", "Tue, Jan 7"), std::tuple("hourWheel", "hour", "1"),
        std::tuple("minuteWheel", "minute", "05"), std::tuple("periodWheel", "AM/PM", "PM")}) {
    QTest::keyClick(&window, Qt::Key_Tab);
    auto* wheel = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    ASSERT_NE(wheel, nullptr) << name;
    EXPECT_TRUE(wheel->hasActiveFocus()) << name;
    auto* ring = wheel->findChild<QQuickItem*>(QStringLiteral("focusRing"));
    ASSERT_NE(ring, nullptr) << name;
    EXPECT_TRUE(ring->isVisible()) << name;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(wheel);
    ASSERT_NE(access, nullptr) << name;
    EXPECT_EQ(access->text(QAccessible::Name), QString::fromLatin1(field)) << name;
    EXPECT_EQ(access->text(QAccessible::Description), QString::fromLatin1(value)) << name;
  }
  // The keys turn the focused wheel: Up on the day period goes back to the morning.
  QTest::keyClick(&window, Qt::Key_Up);
  EXPECT_EQ(state()->timeText(), "01:05 AM");
  // Tab past the fields reaches OK in one stop after Cancel, and Enter presses it.
  for (int i = 0; i < 4; ++i) QTest::keyClick(&window, Qt::Key_Tab);
  EXPECT_TRUE(item("okButton")->property("well").value<QQuickItem*>()->hasActiveFocus());
  QTest::keyClick(&window, Qt::Key_Return);
  ASSERT_EQ(closed.size(), 1);
  EXPECT_EQ(closed[0][0].toMap().value("hour").toInt(), 1);
}

TEST_F(PickerTest, OkGivesTheValueCancelAndCloseNone) {
  ASSERT_TRUE(picker());
  QSignalSpy closed(root, SIGNAL(closed(QVariant)));
  const auto click = [this](const char* name) {
    auto* button = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  };
  click("cancelButton");
  click("closeButton");
  // Turning the wheels rewrites both fields; OK gives that value.
  for (const auto& [name, index] :
       {std::pair("dayWheel", DateTimePickerState::kDaysEachSide + 1), std::pair("hourWheel", 10),
        std::pair("minuteWheel", 45), std::pair("periodWheel", 1)}) {
    root->findChild<QQuickItem*>(QString::fromLatin1(name))->setProperty("currentIndex", index);
  }
  EXPECT_EQ(state()->dateText(), "08/01/2025");
  EXPECT_EQ(state()->timeText(), "11:45 PM");
  click("okButton");
  ASSERT_EQ(closed.size(), 3);
  EXPECT_FALSE(closed[0][0].isValid());
  EXPECT_FALSE(closed[1][0].isValid());
  const QVariantMap ok = closed[2][0].toMap();
  EXPECT_EQ(
      std::tuple(ok.value("day").toInt(), ok.value("hour").toInt(), ok.value("minute").toInt()),
      std::tuple(8, 23, 45));
}

// New York's clocks go back at 06:00 UTC on 1 November 2026 (Debian's tzdata: 01:59:59 EDT, then
// 01:00:00 EST): the picker offers that day's 1 AM hour on either pass, by their offsets as the
// card's chip writes them, the first chosen; the arrows take the other and OK gives it. Out of
// the hour the row goes and the picker is as in any other hour; back in, the first pass again.
TEST_F(PickerTest, TheRepeatedHourOffersBothPassesTheFirstChosen) {
  ASSERT_TRUE(load(R"(
TazelDateTimePicker {
  width: 400
  initialDateTime: ({year: 2026, month: 11, day: 1, hour: 0, minute: 30})
})",
                   {400, 700}));
  state()->setZone(WorldMap::getLocation("America/New_York"));
  QSignalSpy closed(root, SIGNAL(closed(QVariant)));
  auto* row = root->findChild<QQuickItem*>(QStringLiteral("passRow"));
  ASSERT_NE(row, nullptr);
  const qreal ordinaryHeight = root->implicitHeight();
  EXPECT_FALSE(row->isVisible()) << "passes offered at 00:30";
  auto* hour = root->findChild<QQuickItem*>(QStringLiteral("hourWheel"));
  hour->setProperty("currentIndex", 0);  // 1 AM
  ASSERT_TRUE(state()->repeatedHour());
  EXPECT_TRUE(row->isVisible());
  EXPECT_EQ(state()->passTexts(), (QStringList{"UTC-4:00", "UTC-5:00"}));
  EXPECT_FALSE(state()->selectedDateTime().value("secondPass").toBool());

  // Tab from the day period reaches the first pass, a radio button checked; Right takes the
  // second and moves the keys to it.
  const auto access = [this](int pass) {
    // The pass's focus stop: the child that reads as a check.
    QQuickItem* key = nullptr;
    if (auto* item = testing::findItem(root, QStringLiteral("pass%1").arg(pass))) {
      for (QQuickItem* child : item->childItems())
        if (child->property("checkable").isValid()) key = child;
    }
    return std::pair(key, key ? QAccessible::queryAccessibleInterface(key) : nullptr);
  };
  root->findChild<QQuickItem*>(QStringLiteral("periodWheel"))->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(&window, Qt::Key_Tab);
  const auto [first, firstAccess] = access(0);
  const auto [second, secondAccess] = access(1);
  ASSERT_TRUE(first && firstAccess && second && secondAccess);
  EXPECT_TRUE(first->hasActiveFocus());
  EXPECT_EQ(firstAccess->role(), QAccessible::RadioButton);
  EXPECT_EQ(firstAccess->text(QAccessible::Name), "UTC-4:00");
  EXPECT_TRUE(firstAccess->state().checked);
  EXPECT_FALSE(secondAccess->state().checked);
  QTest::keyClick(&window, Qt::Key_Right);
  EXPECT_TRUE(second->hasActiveFocus());
  EXPECT_TRUE(secondAccess->state().checked);
  EXPECT_FALSE(firstAccess->state().checked);
  EXPECT_EQ(secondAccess->text(QAccessible::Name), "UTC-5:00");
  // The minutes of the hour keep the pass; OK gives it with the fields.
  root->findChild<QQuickItem*>(QStringLiteral("minuteWheel"))->setProperty("currentIndex", 45);
  EXPECT_TRUE(state()->secondPass());
  auto* okButton = item("okButton");
  QTest::mouseClick(
      &window, Qt::LeftButton, {},
      okButton->mapToScene(QPointF(okButton->width() / 2, okButton->height() / 2)).toPoint());
  ASSERT_EQ(closed.size(), 1);
  const QVariantMap ok = closed[0][0].toMap();
  EXPECT_EQ(std::tuple(ok.value("day").toInt(), ok.value("hour").toInt(),
                       ok.value("minute").toInt(), ok.value("secondPass").toBool()),
            std::tuple(1, 1, 45, true));

  // 2 AM comes once: no row, nothing to choose, the sheet as tall as in any hour.
  hour->setProperty("currentIndex", 1);
  EXPECT_FALSE(row->isVisible());
  EXPECT_FALSE(state()->selectedDateTime().value("secondPass").toBool());
  // The column lays itself out as the window polishes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return root->implicitHeight() == ordinaryHeight; }, 2000))
      << root->implicitHeight() << " tall, not " << ordinaryHeight;
  hour->setProperty("currentIndex", 0);
  EXPECT_TRUE(row->isVisible());
  EXPECT_FALSE(state()->secondPass()) << "back in the hour, the second pass was kept";
}

}  // namespace
}  // namespace meridale
