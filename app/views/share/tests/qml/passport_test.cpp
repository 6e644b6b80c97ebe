/*
 * Loads passport cards from QML into a real window and checks their event rows, the time they
 * show, the contrast of their texts and the member rows of groups. The fixture supplies the view
 * services, and load creates the items that a test then finds by object name. The contrast tests
 * step through a day in both themes, hide one text at a time, grab the window and blend the text's
 * colour over the pixels found there. The group tests also provide a user, because the group
 * passport counts that user as a member.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <box_store/box.h>
#include <box_store/box_store.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <test_support/contrast.h>

#include "core/time/world_map.h"
#include "entity_card_state.h"
#include "passport_state.h"
#include "passport_utils_object.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"
#include "share/share_view_services.h"
#include "themes/theme_object.h"
#include "views/time_controls.h"

using meridale::testing::wcagContrast;

namespace meridale {
namespace {

using namespace std::chrono_literals;

// Holds one loaded scene per test: SetUp provides the services, load fills root, and TearDown
// deletes it. A second load in the same test would overwrite root and lose the first scene.
class PassportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useAppQmlModule(engine);
    settings = &boxes->openBox("settings");
    TimeViewServices views = testing::inertTimeViewServices();
    views.settings = settings;
    // The lambda captures this, so the provided services refer to the fixture and must be replaced
    // before it goes away; TearDown does that.
    views.userLocation = [this] { return berlin; };
    testing::testViewScope().provide(std::move(views));
  }
  void TearDown() override {
    // The items go first, while the services they were loaded with are still in place. Deleting a
    // null root after a failed load does nothing.
    delete root;
    testing::restoreInertViewServices();
  }

  // Puts the two imports in front, so the callers pass just the root object. A failure is recorded
  // here and also returned as nullptr, which lets the caller's ASSERT_NE stop the test before root
  // is used.
  QQuickItem* load(const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Meridale\n" + qml, QUrl(QStringLiteral("p.qml")));
    root = qobject_cast<QQuickItem*>(testing::createUnder(component, &scope));
    EXPECT_NE(root, nullptr) << component.errorString().toStdString();
    if (root == nullptr) return nullptr;
    window.resize(800, 800);
    // The parent item places root in the window's scene so that it is drawn. It does not hand over
    // ownership, which is why TearDown deletes root.
    root->setParentItem(window.contentItem());
    window.show();
    // The later window grabs need a window that is really on screen, so wait here until it is
    // exposed.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return root;
  }

  // Looks the passport up by object name under root, which must be loaded. A missing item gives
  // nullptr, as does a property holding no PassportState.
  PassportState* state(const char* name) const {
    auto* passport = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    return passport ? passport->property("passportState").value<PassportState*>() : nullptr;
  }

  // The views' language; outlives them.
  testing::EnglishScope scope;
  // Members are destroyed in reverse order, so standing after scope makes the engine go before it.
  QQmlEngine engine;
  QQuickWindow window;
  QQuickItem* root = nullptr;
  // Kept in memory, and gtest builds a new fixture for each test, so no setting carries over from
  // one test to the next.
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  Box* settings = nullptr;
  // Handed out by SetUp as the user's location, so that the tests do not take it from the
  // machine's own zone.
  std::shared_ptr<const TimeZoneLocation> berlin = WorldMap::getLocation("Europe/Berlin");
};

// Two passports that differ in the two ways the tests need. The first sits under a time controls
// provider and has coordinates, which give it solar events; the second stands outside the provider
// and has just a time zone.
const char* kPassports = R"(
Item {
  width: 800; height: 800
  EffectiveTimeControlsProvider {
    objectName: "provider"
    width: 380; height: 800
    EntityPassportCard {
      objectName: "lisbon"; width: 360
      entity: ({id: "l", owner: "u", roles: {u: "owner"}, name: "Rita",
                userLocation: {type: "geoname", geoname_id: 1, name: "Lisbon", country_code: "PT",
                               timezone: "Europe/Lisbon", latitude: 38.72, longitude: -9.14}})
    }
  }
  EntityPassportCard {
    objectName: "tokyo"; x: 400; width: 360
    entity: ({id: "t", owner: "u", roles: {u: "owner"}, name: "Aiko",
              userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
  }
})";

TEST_F(PassportTest, EventRowsFollowThePlacesSunEvents) {
  ASSERT_NE(load(kPassports), nullptr);
  struct Case {
    const char* passport;
    QStringList labels;
  };
  const Case cases[] = {
      {"lisbon", {"Midnight", "Sunrise", "High Noon", "Sunset"}},
      {"tokyo", {"Midnight"}},  // no coordinates: midnight only
  };
  for (const Case& c : cases) {
    PassportState* passport = state(c.passport);
    ASSERT_NE(passport, nullptr) << c.passport;
    const QVariantList rows = passport->events();
    // Stops the test on a wrong count, because the loop below uses the row index to read labels as
    // well.
    ASSERT_EQ(rows.size(), c.labels.size()) << c.passport;
    for (int i = 0; i < rows.size(); ++i) {
      const QVariantMap row = rows[i].toMap();
      EXPECT_EQ(row["label"].toString(), c.labels[i]) << c.passport;
      // Just the fixed words around the duration are compared, so the check does not depend on the
      // time at which it runs.
      EXPECT_TRUE(row["last"].toString().startsWith("Last: ")) << c.passport;
      EXPECT_TRUE(row["last"].toString().endsWith(" ago")) << c.passport;
      EXPECT_TRUE(row["next"].toString().startsWith("Next: ")) << c.passport;
      EXPECT_FALSE(row["time"].toString().isEmpty()) << c.passport;
    }
  }
  // Midnight is at 12:00 AM on the 12-hour clock.
  EXPECT_EQ(state("tokyo")->events()[0].toMap()["time"].toString().left(5), "12:00");
}

TEST_F(PassportTest, ShowsThePinnedInstantOfTheStoreAboveElseNow) {
  ASSERT_NE(load(kPassports), nullptr);
  auto* provider = root->findChild<QQuickItem*>("provider");
  auto* above = provider->property("store").value<TimeControlsStore*>();
  ASSERT_NE(above, nullptr);
  // Compares pointers: the passport must use the provider's very store, not one with equal
  // contents.
  EXPECT_EQ(state("lisbon")->store(), above);
  // Without a store above the passport has its own live one.
  ASSERT_NE(state("tokyo")->store(), nullptr);
  EXPECT_NE(state("tokyo")->store(), above);
  EXPECT_FALSE(state("tokyo")->store()->isCustom());

  // 2025-01-15 06:30 UTC is 06:30 in Lisbon.
  const auto lisbon = WorldMap::getLocation("Europe/Lisbon");
  // The entity the time is pinned for. It has the card's id but a plain time zone location.
  const Entity focal = Entity::fromJson(
      Json{{"id", "l"},
           {"owner", "u"},
           {"roles", {{"u", "owner"}}},
           {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Lisbon"}}}});
  above->setCustomDateTime(lisbon->at(TimePoint{1736922600000ms}), focal);
  // Half past six as a decimal hour: 6 + 30 / 60 = 6.5.
  EXPECT_DOUBLE_EQ(state("lisbon")->shownHour(), 6.5);
}

// Every text of a passport's event rows and footer over its sky, at every phase of Lisbon's day
// in both themes: its colour against every pixel rendered under its box, itself hidden, at 4.5 : 1
// (all of them are small), in the ink of the two that reads better there.
TEST_F(PassportTest, EveryRowOverTheSkyReadsAtEveryPhaseInBothThemes) {
  ASSERT_NE(load(kPassports), nullptr);
  auto* provider = root->findChild<QQuickItem*>("provider");
  auto* above = provider->property("store").value<TimeControlsStore*>();
  auto* passport = root->findChild<QQuickItem*>("lisbon");
  ASSERT_TRUE(above && passport);
  auto* details = passport->findChild<QQuickItem*>("passportDetails");
  ASSERT_TRUE(details);
  // Each pinned hour shown at once, not after a glide there.
  for (auto* item : passport->findChildren<QQuickItem*>())
    if (item->inherits("meridale::SkyItem")) item->setProperty("transition", 1);
  const Entity focal = Entity::fromJson(
      Json{{"id", "l"},
           {"owner", "u"},
           {"roles", {{"u", "owner"}}},
           {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Lisbon"}}}});
  const auto lisbon = WorldMap::getLocation("Europe/Lisbon");
  ThemeObject* theme = ThemeObject::of(passport);
  ASSERT_TRUE(theme);
  // The names refer to the ink, not the theme: the dark theme writes in the light ink and the
  // light theme in the dark one.
  const QColor lightInk = theme->darkColors().onSurface;
  const QColor darkInk = theme->lightColors().onSurface;
  for (bool dark : {true, false}) {
    theme->setDark(dark);
    // 2025-01-15 00:30 in Lisbon (UTC), then every 45 minutes of its day.
    for (int step = 0; step < 32; ++step) {
      // 32 steps of 45 minutes make 24 hours, so the steps run from 00:30 to 23:45 without meeting
      // the same time twice.
      above->setCustomDateTime(lisbon->at(TimePoint{1736901000000ms + step * 45min}), focal);
      // Lets queued work from the change of theme and time run before the texts are collected.
      QCoreApplication::processEvents();
      // The image is dropped; the call is made to render a frame, so that the items are laid out
      // for the new time before they are measured.
      window.grabWindow();
      // Walked by the visual tree: the rows a repeater made are not the column's objects.
      std::vector<QQuickItem*> texts;
      // A std::function because the lambda calls itself. An invisible item ends the walk for its
      // whole subtree, so hidden texts are not counted.
      std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty())
          texts.push_back(item);
        for (QQuickItem* child : item->childItems()) walk(child);
      };
      walk(details);
      // Four events of four lines, the product's name and its web address.
      ASSERT_EQ(texts.size(), 18u);
      for (QQuickItem* text : texts) {
        // Drawn at the text's opacity over what lies behind it.
        QColor ink = text->property("color").value<QColor>();
        // Both kinds of transparency multiply: a colour alpha of 0.8 at opacity 0.5 draws at 0.4.
        // This has to be read before the text is hidden below, or the alpha would be 0.
        ink.setAlphaF(ink.alphaF() * text->opacity());
        // The box in window coordinates, widened to whole pixels so that the pixels at its edges
        // are measured too.
        const QRect box = text->mapRectToScene(text->boundingRect()).toAlignedRect();
        // Opacity and not visibility: Qt Quick's positioners close the gap of an invisible item,
        // which would move the other rows and put different pixels under the box.
        text->setOpacity(0);
        const QImage behind = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        text->setOpacity(1);
        // A box may reach past the window, and pixels can be read inside the image alone. The
        // check that follows matters because an empty area would leave the worst ratio at its
        // start value and pass unmeasured.
        const QRect shown = box.intersected(behind.rect());
        ASSERT_FALSE(shown.isEmpty());
        // Gives the lowest contrast a colour has anywhere under the box. Each pixel is blended as
        // the renderer would do it: a channel of 255 at alpha 0.5 over 55 gives 127.5 + 27.5 =
        // 155. The blend is then compared with the bare pixel.
        auto worstOf = [&](const QColor& colour) {
          // 21 is the highest ratio WCAG contrast can reach, black on white, so a measured pixel
          // can just lower it.
          double worst = 21;
          const double a = colour.alphaF();
          // The bounds are inclusive, as QRect's bottom and right name the last row and column
          // inside it.
          for (int y = shown.top(); y <= shown.bottom(); ++y) {
            for (int x = shown.left(); x <= shown.right(); ++x) {
              const QRgb under = behind.pixel(x, y);
              const QRgb over = qRgb(qRound(colour.red() * a + qRed(under) * (1 - a)),
                                     qRound(colour.green() * a + qGreen(under) * (1 - a)),
                                     qRound(colour.blue() * a + qBlue(under) * (1 - a)));
              worst = std::min(worst, wcagContrast(over, under));
            }
          }
          return worst;
        };
        const double worst = worstOf(ink);
        const std::string where =
            std::string(dark ? "dark" : "light") + " theme, step " + std::to_string(step) + ", " +
            text->property("text").toString().toStdString() + ": " + ink.name().toStdString();
        // A light ink is set against the dark one and the other way round.
        QColor other = ink.lightness() > 128 ? darkInk : lightInk;
        // The same alpha for both, so that the comparison is about the colour alone.
        other.setAlphaF(ink.alphaF());
        // The margin lets near ties pass: with 4.84 for the other ink, 4.80 is enough; with 4.90
        // it is not.
        EXPECT_GE(worst, worstOf(other) - 0.05) << where << " reads worse than the other ink";
        EXPECT_GE(worst, 4.5) << where;
      }
    }
  }
  // The loop ends in the light theme, so dark is set once more here.
  theme->setDark(true);
}

// A group passport's title, average and median and footer over its sky at every phase of the
// day in both themes, as the entity passport's rows: 4.5 : 1, 3 : 1 for the 24 px title.
TEST_F(PassportTest, AGroupPassportsTextsReadOverItsSkyAtEveryPhaseInBothThemes) {
  // The user joins the one person in the QML below, which makes a group of two. No account is
  // given.
  testing::testViewScope().provide(ShareViewServices{
      .user =
          [] {
            return std::optional<Entity>(Entity::fromJson(
                Json{{"id", "me"},
                     {"owner", "u"},
                     {"roles", {{"u", "owner"}}},
                     {"name", "Me"},
                     {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Berlin"}}}}));
          },
      .account = []() -> std::optional<Account> { return std::nullopt; }});
  ASSERT_NE(load(R"(
BulkEntityTagPassportCard {
  width: 380; tags: ["work"]
  entities: [{id: "a", owner: "u", roles: {u: "owner"}, name: "Aiko",
              userLocation: {type: "timezone", timezone: "Asia/Tokyo"}}]
})"),
            nullptr);
  // Lets queued work finish before the title, sky and slider are looked up.
  QCoreApplication::processEvents();
  auto* title = root->findChild<QQuickItem*>("groupPassportTitle");
  ASSERT_TRUE(title);
  QQuickItem* column = title->parentItem();
  QQuickItem* sky = nullptr;
  // The group's sky is a sibling of the column that holds the title, so just that level is
  // searched and a sky further down is not picked up.
  for (QQuickItem* item : column->parentItem()->childItems())
    if (item->inherits("meridale::SkyItem")) sky = item;
  auto* slider = root->findChild<QQuickItem*>("groupSlider");
  ASSERT_TRUE(sky && slider);
  sky->setProperty("transition", 1);  // None: each hour at once
  std::vector<QQuickItem*> texts;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    // The members' small passports are checked as cards; the slider draws no text.
    if (!item->isVisible() || item->objectName() == "memberRows" ||
        item->objectName() == "groupSlider")
      return;
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty())
      texts.push_back(item);
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  // Collected once for all hours, unlike the entity test, so the items must stay alive through
  // both loops.
  walk(column);
  // The title, two labels and two times, the product's name and its web address.
  ASSERT_EQ(texts.size(), 7u);
  ThemeObject* theme = ThemeObject::of(root);
  ASSERT_TRUE(theme);
  for (bool dark : {true, false}) {
    theme->setDark(dark);
    // The hour is set on the sky itself and not through a time store. Steps of 0.75 are 45
    // minutes: 0.5, 1.25 and on to 23.75, 32 in all.
    for (double hour = 0.5; hour < 24; hour += 0.75) {
      sky->setProperty("hour", hour);
      window.grabWindow();
      for (QQuickItem* text : texts) {
        QColor ink = text->property("color").value<QColor>();
        // Taken before the text is hidden, as in the entity test, and blended below in the same
        // way.
        ink.setAlphaF(ink.alphaF() * text->opacity());
        const QRect box = text->mapRectToScene(text->boundingRect()).toAlignedRect();
        // The slider's line and suns, which reach under the title here and there, are not the
        // sky: hidden too.
        text->setOpacity(0);
        slider->setOpacity(0);
        const QImage behind = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        text->setOpacity(1);
        slider->setOpacity(1);
        const QRect shown = box.intersected(behind.rect());
        ASSERT_FALSE(shown.isEmpty());
        double worst = 21;
        const double a = ink.alphaF();
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
          for (int x = shown.left(); x <= shown.right(); ++x) {
            const QRgb under = behind.pixel(x, y);
            const QRgb over = qRgb(qRound(ink.red() * a + qRed(under) * (1 - a)),
                                   qRound(ink.green() * a + qGreen(under) * (1 - a)),
                                   qRound(ink.blue() * a + qBlue(under) * (1 - a)));
            worst = std::min(worst, wcagContrast(over, under));
          }
        }
        // The title is told apart by its pointer and gets the lower limit for large text.
        EXPECT_GE(worst, text == title ? 3.0 : 4.5)
            << (dark ? "dark" : "light") << " theme, " << hour << " h, "
            << text->property("text").toString().toStdString() << ": "
            << ink.name(QColor::HexArgb).toStdString();
      }
    }
  }
  theme->setDark(true);
}

// Four people and the user make five members, each with a small passport row; a fifth person
// makes six and leaves the rows out.
TEST_F(PassportTest, AGroupPassportListsItsMembersOnlyUpToFive) {
  testing::testViewScope().provide(ShareViewServices{
      .user =
          [] {
            return std::optional<Entity>(Entity::fromJson(
                Json{{"id", "me"},
                     {"owner", "u"},
                     {"roles", {{"u", "owner"}}},
                     {"name", "Me"},
                     {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Berlin"}}}}));
          },
      .account = []() -> std::optional<Account> { return std::nullopt; }});
  // One list serves both cards: slice(0, 4) gives the first card the people a to d, while the
  // second card takes all five.
  ASSERT_NE(load(R"(
Item {
  width: 800; height: 800
  property var people: [
    {id: "a", owner: "u", roles: {u: "owner"}, name: "Aiko", userLocation: {type: "timezone", timezone: "Asia/Tokyo"}},
    {id: "b", owner: "u", roles: {u: "owner"}, name: "Sam", userLocation: {type: "timezone", timezone: "America/New_York"}},
    {id: "c", owner: "u", roles: {u: "owner"}, name: "Priya", userLocation: {type: "timezone", timezone: "Asia/Kolkata"}},
    {id: "d", owner: "u", roles: {u: "owner"}, name: "Mum", userLocation: {type: "timezone", timezone: "Europe/Lisbon"}},
    {id: "e", owner: "u", roles: {u: "owner"}, name: "Lima", userLocation: {type: "timezone", timezone: "America/Lima"}}
  ]
  BulkEntityTagPassportCard { objectName: "five"; width: 380; tags: ["work"]; entities: parent.people.slice(0, 4) }
  BulkEntityTagPassportCard { objectName: "six"; x: 400; width: 380; tags: ["work", "family"]; entities: parent.people }
})"),
            nullptr);
  QCoreApplication::processEvents();
  // Ids of the member rows from top to bottom. A missing or hidden column gives an empty list,
  // which is how the larger group shows that its rows are left out.
  auto rows = [&](const char* name) {
    QStringList ids;
    auto* passport = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    auto* column = passport ? passport->findChild<QQuickItem*>("memberRows") : nullptr;
    if (column == nullptr || !column->isVisible()) return ids;
    for (QQuickItem* row : column->childItems()) {
      const QVariant entity = row->property("entity");
      // The column can hold child items without an entity, such as a repeater, and these are
      // skipped.
      if (entity.isValid()) ids << entity.toMap()["id"].toString();
    }
    return ids;
  };
  // Ids from the group state's list of suns, in its own order, to be held against the rows.
  auto suns = [&](const char* name) {
    QStringList ids;
    auto* passport = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    auto* group = passport->property("groupState").value<QObject*>();
    for (const QVariant& sun : group->property("suns").toList())
      ids << sun.toMap()["id"].toString();
    return ids;
  };
  // The user's row sits at its place in the day's order, like its sun.
  EXPECT_EQ(suns("five").size(), 5);
  EXPECT_TRUE(suns("five").contains("me"));
  // Lists are equal when their order matches too, so this checks the sequence of the rows as well
  // as who is in them.
  EXPECT_EQ(rows("five"), suns("five"));
  EXPECT_EQ(suns("six").size(), 6);
  EXPECT_TRUE(rows("six").isEmpty());
  // The title puts a hash before each tag and joins the tags with commas, in the order given.
  EXPECT_EQ(root->findChild<QQuickItem*>("six")
                ->findChild<QQuickItem*>("groupPassportTitle")
                ->property("text"),
            QString("#work, #family"));
  // Set the variable to a file path to keep a picture of both cards; left unset, nothing is
  // written.
  const QString shot = qEnvironmentVariable("MERIDALE_GROUP_PASSPORTS_PNG");
  if (!shot.isEmpty()) window.grabWindow().save(shot);
  testing::restoreInertViewServices();
}

}  // namespace
}  // namespace meridale
