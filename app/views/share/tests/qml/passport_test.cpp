#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <box_store/box.h>
#include <box_store/box_store.h>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "core/time/world_map.h"
#include "entity_card_state.h"
#include "passport_state.h"
#include "passport_utils_object.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"
#include "share/share_view_services.h"
#include "views/time_controls.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

class PassportTest : public ::testing::Test {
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

  QQuickItem* load(const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Meridale\n" + qml, QUrl(QStringLiteral("p.qml")));
    root = qobject_cast<QQuickItem*>(testing::createUnder(component, &scope));
    EXPECT_NE(root, nullptr) << component.errorString().toStdString();
    if (root == nullptr) return nullptr;
    window.resize(800, 800);
    root->setParentItem(window.contentItem());
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return root;
  }

  PassportState* state(const char* name) const {
    auto* passport = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    return passport ? passport->property("passportState").value<PassportState*>() : nullptr;
  }

  // The views' language; outlives them.
  testing::EnglishScope scope;
  QQmlEngine engine;
  QQuickWindow window;
  QQuickItem* root = nullptr;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  Box* settings = nullptr;
  std::shared_ptr<const TimeZoneLocation> berlin = WorldMap::getLocation("Europe/Berlin");
};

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
    ASSERT_EQ(rows.size(), c.labels.size()) << c.passport;
    for (int i = 0; i < rows.size(); ++i) {
      const QVariantMap row = rows[i].toMap();
      EXPECT_EQ(row["label"].toString(), c.labels[i]) << c.passport;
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
  EXPECT_EQ(state("lisbon")->store(), above);
  // Without a store above the passport has its own live one.
  ASSERT_NE(state("tokyo")->store(), nullptr);
  EXPECT_NE(state("tokyo")->store(), above);
  EXPECT_FALSE(state("tokyo")->store()->isCustom());

  // 2025-01-15 06:30 UTC is 06:30 in Lisbon.
  const auto lisbon = WorldMap::getLocation("Europe/Lisbon");
  const Entity focal = Entity::fromJson(
      Json{{"id", "l"},
           {"owner", "u"},
           {"roles", {{"u", "owner"}}},
           {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Lisbon"}}}});
  above->setCustomDateTime(lisbon->at(TimePoint{1736922600000ms}), focal);
  EXPECT_DOUBLE_EQ(state("lisbon")->shownHour(), 6.5);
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
  auto rows = [&](const char* name) {
    QStringList ids;
    auto* passport = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    auto* column = passport ? passport->findChild<QQuickItem*>("memberRows") : nullptr;
    if (column == nullptr || !column->isVisible()) return ids;
    for (QQuickItem* row : column->childItems()) {
      const QVariant entity = row->property("entity");
      if (entity.isValid()) ids << entity.toMap()["id"].toString();
    }
    return ids;
  };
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
  EXPECT_EQ(rows("five"), suns("five"));
  EXPECT_EQ(suns("six").size(), 6);
  EXPECT_TRUE(rows("six").isEmpty());
  EXPECT_EQ(root->findChild<QQuickItem*>("six")
                ->findChild<QQuickItem*>("groupPassportTitle")
                ->property("text"),
            QString("#work, #family"));
  const QString shot = qEnvironmentVariable("MERIDALE_GROUP_PASSPORTS_PNG");
  if (!shot.isEmpty()) window.grabWindow().save(shot);
  testing::restoreInertViewServices();
}

}  // namespace
}  // namespace meridale
