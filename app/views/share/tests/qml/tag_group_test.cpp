/*
 * Shows two tag group cards in a window at a pinned time and checks their suns, clock, menu,
 * average and median switch, accessibility and the contrast of their texts. The scene hands each
 * card the same people, tag map and viewer, and the card exposes its computed TagGroupState, which
 * the tests compare with what the items show. A test moves time through the provider's store, lets
 * the events run and then reads the state, the items or the window's pixels. Both cards share that
 * store and the clock mode in SettingsContext, so a change made through one shows in the other.
 */
#include <QAccessible>
#include <QImage>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <box_store/box.h>
#include <box_store/box_store.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include <test_support/contrast.h>
#include <test_support/event_loop.h>
#include <themes/theme_object.h>

#include <settings/app_settings.h>
#include <settings/settings_context.h>

#include "core/time/world_map.h"
#include "entity_card_state.h"
#include "passport_state.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"
#include "tag_group_state.h"
#include "views/time_controls.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using meridale::testing::wcagContrast;

// 2025-01-15 12:00 UTC: 13:00 in Berlin, 21:00 in Tokyo, 07:00 in New York.
constexpr TimePoint kPinned{1736942400000ms};

// Five entities, "work" on three of them and "family" on one; the viewer in Berlin.
const char* kCards = R"(
Item {
  id: root
  width: 800; height: 600
  property var people: [
    {id: "a", owner: "u", roles: {u: "owner"}, name: "Aiko", userLocation: {type: "timezone", timezone: "Asia/Tokyo"}},
    {id: "b", owner: "u", roles: {u: "owner"}, name: "Mum", userLocation: {type: "timezone", timezone: "Europe/Lisbon"}},
    {id: "c", owner: "u", roles: {u: "owner"}, name: "Sam", userLocation: {type: "timezone", timezone: "America/New_York"}},
    {id: "d", owner: "u", roles: {u: "owner"}, name: "Priya", userLocation: {type: "timezone", timezone: "Asia/Kolkata"}},
    {id: "e", owner: "u", roles: {u: "owner"}, name: "Lima", userLocation: {type: "timezone", timezone: "America/Lima"}}
  ]
  property var tagMap: ({a: ["work"], c: ["work", "family"], e: ["work"], d: []})
  property var me: ({id: "me", owner: "u", roles: {u: "owner"}, name: "Me", userLocation: {type: "timezone", timezone: "Europe/Berlin"}})
  EffectiveTimeControlsProvider {
    objectName: "provider"
    width: 800; height: 600
    Column {
      width: 400
      FullBulkTagEntityCard {
        objectName: "work"; width: 400
        tags: ["work"]; entities: root.people; tagsByEntity: root.tagMap; viewer: root.me
        store: parent.parent.store
      }
      FullBulkTagEntityCard {
        objectName: "other"; width: 400
        tags: ["gym"]; entities: root.people; tagsByEntity: root.tagMap; viewer: root.me
        store: parent.parent.store
      }
    }
  }
})";

// The "work" card has the members a, c and e. Person b is missing from the tag map and d has an
// empty list there, so both ways of having no tag occur. Nobody has "gym", which leaves the
// "other" card without members.
class TagGroupCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useAppQmlModule(engine);
    settings = &boxes->openBox("settings");
    TimeViewServices views = testing::inertTimeViewServices();
    views.settings = settings;
    views.userLocation = [this] { return berlin; };
    testing::testViewScope().provide(std::move(views));
    // The settings object is a singleton, so it gets this test's fresh in-memory box before the
    // scene is built and loses it again in TearDown, before the box is destroyed.
    AppSettings::instance()->setBox(settings);
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick\nimport Meridale\n") + kCards,
                      QUrl(QStringLiteral("g.qml")));
    root = qobject_cast<QQuickItem*>(testing::createUnder(component, &scope));
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    window.resize(800, 600);
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The store comes from the provider inside the scene, so it is used only while root lives.
    store = root->findChild<QQuickItem*>("provider")->property("store").value<TimeControlsStore*>();
    ASSERT_NE(store, nullptr);
    // Pins the time so that every position and clock is the same on each run. The instant is
    // handed over as Berlin local time, 13:00, together with the viewer.
    store->setCustomDateTime(berlin->at(kPinned), viewer());
    QCoreApplication::processEvents();
  }
  // The cards go before the settings box is taken away and the services are made inert, so no
  // binding runs against missing ones.
  void TearDown() override {
    delete root;
    AppSettings::instance()->setBox(nullptr);
    testing::restoreInertViewServices();
  }

  // Must match "me" in the scene: the store is pinned for this viewer while the cards are given
  // that one.
  static Entity viewer() {
    return Entity::fromJson(
        Json{{"id", "me"},
             {"owner", "u"},
             {"roles", {{"u", "owner"}}},
             {"name", "Me"},
             {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Berlin"}}}});
  }
  QQuickItem* card(const char* name) { return root->findChild<QQuickItem*>(name); }
  TagGroupState* group(const char* name) {
    return card(name)->property("groupState").value<TagGroupState*>();
  }
  // Searches the visual tree: views made by repeaters have no object parent.
  static QQuickItem* findItem(QQuickItem* item, const QString& name) {
    // Depth first, a parent before its children, so the first match in the visual order wins. Null
    // means that the whole subtree lacks the name.
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
  }
  // Both cards hold items of the same names, so the search stays below one card.
  QQuickItem* child(const char* cardName, const char* name) {
    return findItem(card(cardName), QString::fromLatin1(name));
  }
  // A click on the segment, through the window: what lies over it would take it.
  void tap(QQuickItem* segment) {
    ASSERT_NE(segment, nullptr);
    const QPointF centre =
        segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }

  // The views' language; outlives them.
  testing::EnglishScope scope;
  QQmlEngine engine;
  QQuickWindow window;
  QQuickItem* root = nullptr;
  TimeControlsStore* store = nullptr;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  // Borrowed from boxes, which owns it.
  Box* settings = nullptr;
  std::shared_ptr<const TimeZoneLocation> berlin = WorldMap::getLocation("Europe/Berlin");
};

TEST_F(TagGroupCardTest, MembersAndTheViewerAreSunsOnTheSlider) {
  TagGroupState* work = group("work");
  EXPECT_EQ(work->title(), "work");
  EXPECT_EQ(work->memberCount(), 3);
  // Without a name, findChild() takes the first object below the badge, which is the one that
  // holds the number.
  EXPECT_EQ(child("work", "memberCount")->findChild<QObject*>()->property("text"), QString("3"));
  EXPECT_FALSE(child("work", "tagCountBubble")->isVisible());
  // Three members and the viewer by time of day; equal times keep the list's order.
  QStringList ids;
  // New York and Lima are both five hours behind UTC in January, so 12:00 UTC is 07:00 in each.
  // With equal times c has to stay before e, so the sort must be stable.
  for (const QVariant& sun : work->suns()) ids << sun.toMap()["id"].toString();
  EXPECT_EQ(ids, (QStringList{"c", "e", "me", "a"}));  // 07:00, 07:00, 13:00, 21:00
  EXPECT_EQ(work->fixedTimes().size(), 4);
  QCoreApplication::processEvents();  // the avatars reach the slider after the frame
  // sunWidgets is a QML list property, which C++ can count only through a list reference.
  QQmlListReference suns(card("work")->property("slider").value<QQuickItem*>(), "sunWidgets");
  EXPECT_EQ(suns.count(), 4);

  // A second tag changes the title from the tag's name to a general one and brings up the bubble
  // with the number of tags.
  card("work")->setProperty("tags", QStringList{"work", "family"});
  EXPECT_EQ(work->title(), "Multiple Tags");
  EXPECT_TRUE(child("work", "tagCountBubble")->isVisible());
  EXPECT_EQ(work->tagCountText(), "2");
}

TEST_F(TagGroupCardTest, AGroupWithoutMembersShowsTheViewerAlone) {
  TagGroupState* other = group("other");
  EXPECT_EQ(other->memberCount(), 0);
  EXPECT_EQ(other->suns().size(), 1);
  // With the viewer as the only sun, average and median are the same instant, the pinned one.
  EXPECT_EQ(other->averageInstant(), other->medianInstant());
  EXPECT_EQ(other->averageInstant().toMSecsSinceEpoch(), 1736942400000);
  // The position is the viewer's local time as a share of the day: 13:00 in Berlin gives 13 / 24,
  // about 0.542.
  EXPECT_NEAR(other->averageFraction(), 13.0 / 24, 1e-9);
}

TEST_F(TagGroupCardTest, TheMenuOpensOnlyOverAGroupWithMembers) {
  // Returns the popup whether or not it opened, so a caller has to look at its visibility. For the
  // empty group the popup exists but stays closed.
  const auto rightClick = [this](const char* name) {
    auto* menu = card(name)->property("contextMenu").value<QQuickItem*>();
    const QPointF centre = menu->mapToScene(QPointF(menu->width() / 2, menu->height() / 2));
    QTest::mouseClick(&window, Qt::RightButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
    return menu->property("popup").value<QObject*>();
  };
  QObject* work = rightClick("work");
  ASSERT_NE(work, nullptr);
  EXPECT_TRUE(work->property("visible").toBool());
  // An open popup could take the next click, so the first one must be closed before the other card
  // is tried.
  QMetaObject::invokeMethod(work, "close");
  QCoreApplication::processEvents();
  ASSERT_FALSE(work->property("visible").toBool());

  QObject* other = rightClick("other");
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->property("visible").toBool());
}

TEST_F(TagGroupCardTest, PinningAnotherInstantMovesEverySun) {
  TagGroupState* work = group("work");
  const QVariantList before = work->fixedTimes();
  const qint64 average = work->averageInstant().toMSecsSinceEpoch();
  store->setCustomDateTime(berlin->at(kPinned + 3h), viewer());
  QCoreApplication::processEvents();
  const QVariantList after = work->fixedTimes();
  ASSERT_EQ(before.size(), after.size());
  for (int i = 0; i < before.size(); ++i) {
    double moved = after[i].toDouble() - before[i].toDouble();
    // Positions wrap at midnight. Tokyo goes from 21:00 to 24:00, that is from 0.875 to 0, a
    // difference of -0.875; adding one day gives 0.125, which is 3 / 24.
    if (moved < 0) moved += 1;
    EXPECT_NEAR(moved, 3.0 / 24, 1e-9) << i;
  }
  // The average is an instant and not a position, so it moves by the full three hours with no
  // wrap.
  EXPECT_EQ(work->averageInstant().toMSecsSinceEpoch() - average, 3 * 3600 * 1000);
}

TEST_F(TagGroupCardTest, TheSwitchChangesEveryCardsClockButNotTheStoredChoice) {
  // Reads the instant the drawn clock is set to, so the comparison covers the way from the state
  // to the clock and not the state alone.
  auto clockTime = [&](const char* name) {
    return child(name, "groupClock")
        ->property("clock")
        .value<QQuickItem*>()
        ->property("fixedTime")
        .toDateTime();
  };
  // The rest of the test proves something only if the two instants differ, so this is checked
  // first.
  ASSERT_NE(group("work")->averageInstant(), group("work")->medianInstant());
  EXPECT_EQ(clockTime("work"), group("work")->averageInstant());
  tap(child("work", "segment_median"));
  EXPECT_EQ(SettingsContext::instance()->tagClockMode(), "median");
  EXPECT_EQ(clockTime("work"), group("work")->medianInstant());
  EXPECT_EQ(clockTime("other"), group("other")->medianInstant());
  // The tap changed the mode in SettingsContext alone; the choice kept in the settings box is
  // still the old one.
  EXPECT_EQ(AppSettings::instance()->tagClockMode(), "average");
  // Switches on one card and reads the clock of the other, which shows that the mode is shared. It
  // also leaves the context at "average", which TearDown does not reset and the test of the
  // segments starts from.
  tap(child("other", "segment_average"));
  EXPECT_EQ(clockTime("work"), group("work")->averageInstant());
}

// Each segment of the switch is a focus stop read by its word and its state, whose focus ring
// shows whole (no item around it clips it away), and that Space chooses.
TEST_F(TagGroupCardTest, TheSwitchsSegmentsAreNamedFocusStopsWithTheirWholeRing) {
  // The order matters: each segment is expected to be unchecked at first. The mode starts at
  // "average", so median has to be chosen before average can be.
  for (const auto& [segmentName, word, mode] :
       {std::tuple{"segment_median", "Median", "median"},
        std::tuple{"segment_average", "Average", "average"}}) {
    SCOPED_TRACE(segmentName);
    QQuickItem* segment = child("work", segmentName);
    ASSERT_TRUE(segment);
    QQuickItem* ring = segment->findChild<QQuickItem*>(QStringLiteral("focusRing"));
    ASSERT_TRUE(ring);
    // The ring's band lies in the ring that fills the well.
    QQuickItem* well = ring->parentItem()->parentItem();
    EXPECT_TRUE(well->activeFocusOnTab());
    // The Tab reason marks the focus as coming from the keyboard, the case a focus ring is meant
    // for.
    well->forceActiveFocus(Qt::TabFocusReason);
    testing::drainEvents();
    ASSERT_TRUE(ring->isVisible());
    const QRectF shown = ring->mapRectToScene(ring->boundingRect());
    // Climbs to the top of the window, because a clipping item at any level could cut the ring,
    // not just the nearest parent.
    for (QQuickItem* around = ring->parentItem(); around; around = around->parentItem()) {
      if (around->clip()) {
        EXPECT_TRUE(around->mapRectToScene(around->boundingRect()).contains(shown))
            << around->metaObject()->className() << " " << around->objectName().toStdString()
            << " clips the ring";
      }
    }
    // Asks for what a screen reader would be given; null would mean that the segment is not
    // exposed at all.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(well);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->text(QAccessible::Name), word);
    EXPECT_FALSE(access->state().checked);
    // The key goes to the window, which passes it to the focused item, so this also shows that the
    // segment really holds the focus.
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(SettingsContext::instance()->tagClockMode(), mode);
    // state() is asked anew, since the value read before the key press was only a snapshot.
    EXPECT_TRUE(access->state().checked);
  }
}

TEST_F(TagGroupCardTest, ItsTextsReadOverANightAndADaySkyInBothThemes) {
  QQuickItem* title = child("work", "groupTitle");
  QQuickItem* count = child("work", "memberCount");
  ASSERT_TRUE(title && count);
  // Instants at which the group's sky (at its average time) is deep night, and midday.
  std::optional<TimePoint> night, day;
  // Searches for the two instants instead of computing them, because the sky follows the group's
  // average and not the viewer's clock. Hourly steps cannot jump over either range: the night one
  // spans 3.5 hours and the midday one 3. The loop ends as soon as both are found.
  for (int h = 0; h < 24 && !(night && day); ++h) {
    const TimePoint at = kPinned + std::chrono::hours(h);
    store->setCustomDateTime(berlin->at(at), viewer());
    QCoreApplication::processEvents();
    const double hour = group("work")->property("averageHour").toDouble();
    if (!night && hour >= 0.5 && hour <= 4) night = at;
    if (!day && hour >= 11 && hour <= 14) day = at;
  }
  ASSERT_TRUE(night && day);
  for (const bool dark : {false, true}) {
    card("work")->setProperty("dark", dark);
    // The flag says whether light ink is expected, which depends on the sky alone; the loop around
    // it shows that the theme has no say.
    for (const auto& [at, light] : {std::pair(*night, true), std::pair(*day, false)}) {
      store->setCustomDateTime(berlin->at(at), viewer());
      QCoreApplication::processEvents();
      // The inks are chosen before a frame is drawn.
      (void)window.grabWindow();
      SCOPED_TRACE(std::string(dark ? "dark theme, " : "light theme, ") +
                   (light ? "night sky" : "day sky"));
      const QColor ink = title->property("color").value<QColor>();
      // Light ink over the night, dark ink over the day, whichever the theme.
      if (light) {
        // The limits leave a gap from 0.4 to 0.6, so a middling grey fails over both skies.
        EXPECT_GT(ink.lightnessF(), 0.6);
      } else {
        EXPECT_LT(ink.lightnessF(), 0.4);
      }
      const QColor badge = count->property("color").value<QColor>();
      // The mask drops the alpha byte: the badge may be more or less transparent than the title
      // but must have the same colour.
      EXPECT_EQ(badge.rgb() & 0xFFFFFF, ink.rgb() & 0xFFFFFF);
    }
  }
}

// The title, its count, the time and the date, read from the window's pixels as the group's
// sky goes round a whole day under them in both themes: each text's ink, at the strength it is
// written at, over every pixel next to its glyphs with the text alone hidden. 4.5 : 1, the time
// (32 px, large) 3 : 1.
TEST_F(TagGroupCardTest, ItsTitleCountTimeAndDateReadOverTheSkyAndTheSliderAllDay) {
  QQuickItem* work = card("work");
  // Cuts the sky's fade down to almost nothing, so that a grabbed frame shows the sky of the
  // pinned time and not a mixture with the one before.
  for (auto* item : work->findChildren<QQuickItem*>())
    if (item->inherits("meridale::SkyItem")) item->setProperty("transition", 1);
  ThemeObject* theme = ThemeObject::of(work);
  ASSERT_TRUE(theme);
  std::vector<QQuickItem*> texts;
  // Gathers the visible, non-empty texts by class name. Returning at a hidden item leaves out
  // everything below it too. A std::function is used because the lambda has to call itself.
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    // An icon's glyph is not a text.
    if (!item->isVisible() || QByteArray(item->metaObject()->className()).startsWith("TazelIcon"))
      return;
    if ((item->inherits("QQuickText") || item->inherits("meridale::ShadowedTextItem")) &&
        !item->property("text").toString().isEmpty())
      texts.push_back(item);
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(child("work", "groupTitleRow"));
  walk(child("work", "groupClock"));
  // Title, count, time and date. Without this check a renamed class would drop a text from the
  // test unnoticed.
  ASSERT_EQ(texts.size(), 4u);
  bool otherDay = false;
  for (const bool dark : {false, true}) {
    theme->setDark(dark);
    // Sixteen steps of 90 minutes make 24 hours; the last one is at 22.5 hours, so no time of day
    // comes twice.
    for (int step = 0; step < 16; ++step) {
      store->setCustomDateTime(berlin->at(kPinned + step * 90min), viewer());
      QCoreApplication::processEvents();
      otherDay = otherDay || child("work", "groupClock")
                                 ->property("clock")
                                 .value<QQuickItem*>()
                                 ->property("otherDay")
                                 .toBool();
      // A format without alpha lets pixels of two grabs be compared directly.
      const QImage shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);
      for (QQuickItem* text : texts) {
        QColor ink = text->property("color").value<QColor>();
        ink.setAlphaF(ink.alphaF() * text->opacity());
        // Cutting the box to the image keeps every pixel read below in range. Item coordinates
        // serve as pixel positions here, which holds at a device pixel ratio of 1.
        const QRect box =
            text->mapRectToScene(text->boundingRect()).toAlignedRect().intersected(shown.rect());
        // An empty box would leave the worst contrast at its starting value and pass without a
        // single pixel read.
        ASSERT_FALSE(box.isEmpty());
        // Hidden by opacity and not by visibility, since layouts and positioners drop invisible
        // items and the rest would move between the two grabs.
        text->setOpacity(0);
        const QImage behind = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        text->setOpacity(1);
        // A pixel belongs to a glyph if it differs between the two grabs. The question is whether
        // one lies within two pixels in either direction, a square of 5 by 5, so only the
        // background that touches the writing counts and not the whole box.
        const auto nextToGlyph = [&](int x, int y) {
          for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
              const QPoint at(x + dx, y + dy);
              if (box.contains(at) && shown.pixel(at) != behind.pixel(at)) return true;
            }
          }
          return false;
        };
        // 21 is the highest contrast there is, black on white, so any real pixel can only lower
        // it.
        double worst = 21;
        QRgb worstUnder = 0;
        const double a = ink.alphaF();
        // The bounds are inclusive because QRect's bottom() and right() name the last row and
        // column inside the box.
        for (int y = box.top(); y <= box.bottom(); ++y) {
          for (int x = box.left(); x <= box.right(); ++x) {
            if (!nextToGlyph(x, y)) continue;
            const QRgb under = behind.pixel(x, y);
            // Mixes the ink with the pixel behind it by hand, as the thin, smoothed edges of the
            // drawn glyphs would give too low a contrast. With an alpha of 0.8, a channel of 255
            // over 100 becomes 204 + 20 = 224.
            const QRgb over = qRgb(qRound(ink.red() * a + qRed(under) * (1 - a)),
                                   qRound(ink.green() * a + qGreen(under) * (1 - a)),
                                   qRound(ink.blue() * a + qBlue(under) * (1 - a)));
            if (wcagContrast(over, under) < worst) {
              worst = wcagContrast(over, under);
              worstUnder = under;
            }
          }
        }
        // An item without a fontSize property reads as 0 and so gets the stricter limit.
        const bool large = text->property("fontSize").toDouble() >= 24;
        // One check for each text and step, on its worst pixel; the message gives theme, hour,
        // text and both colours, enough to find the spot again.
        EXPECT_GE(worst, large ? 3.0 : 4.5)
            << (dark ? "dark" : "light") << " theme, the group's average at "
            << group("work")->property("averageHour").toDouble() << " h, \""
            << text->property("text").toString().toStdString()
            << "\": " << ink.name(QColor::HexArgb).toStdString() << " over "
            << QColor(worstUnder).name().toStdString();
      }
    }
  }
  theme->setDark(true);
  // Some of those hours fall on another day than the viewer's: the date on its tint was read.
  EXPECT_TRUE(otherDay);
}

}  // namespace
}  // namespace meridale
