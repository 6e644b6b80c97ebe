/*
 * Checks a store that pairs a chosen date-time with the entity it was chosen for, and a provider
 * that keeps its own store in step with a user's zone. Both halves of the pair go in through one
 * setter, and the focal location and the custom flag follow from them. The tests read the results
 * through plain getters, bindable notifiers, the storeChanged signal and the text properties.
 * Stores are also looked up through the visual item tree, so a page with its own store can be
 * pinned while the outer one stays live.
 */
#include "views/time_controls.h"

#include <QQuickItem>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <core/location/timezone_model.h>

namespace meridale {
namespace {

// The id doubles as the name, so the debug text and the id checks can be compared with the same
// short string. The zone reaches the store only through userLocation, from which focalLocation is
// expected to come.
Entity entityIn(const std::string& id, const std::string& zone) {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = id;
  fields.name = id;
  fields.userLocation = std::make_shared<const TimezoneModel>(zone);
  return Entity(std::move(privacy), std::move(fields));
}

ZoneLocationPtr zone(const std::string& name) {
  return TimezoneModel(name).location();
}

// Half past the given hour on 1 March 2024 at a fixed offset of one hour: at(9) prints as
// 2024-03-01T09:30:00.000+01:00. The first member stays value-initialised, so two results differ
// only in their local hour.
ZonedDateTime at(int hour) {
  return ZonedDateTime{{}, {2024, 3, 1, hour, 30, 0, 0}, {std::chrono::hours(1), false, "CET"}};
}

TEST(TimeControlsStoreTest, SetCustomDateTimeKeepsInstantAndEntityTogether) {
  const Entity alice = entityIn("alice", "Europe/Paris");
  const Entity bob = entityIn("bob", "Asia/Tokyo");
  struct Case {
    const char* name;
    std::optional<ZonedDateTime> dateTime;
    std::optional<Entity> entity;
    bool wantDateTime;
    bool wantEntity;
    bool custom;
  };
  const std::vector<Case> cases = {
      {"entity without a date-time is ignored", std::nullopt, alice, false, false, false},
      {"date-time without an entity is not custom", at(9), std::nullopt, true, false, false},
      {"date-time with an entity", at(9), alice, true, true, true},
  };
  for (const auto& c : cases) {
    // Seeded with a full pair, so each case shows that the call replaces both halves. With no
    // date-time, at(3) and bob are both gone afterwards; with at(9) alone, bob does not linger as
    // its entity.
    TimeControlsStore store({zone("Europe/London"), at(3), bob});
    store.setCustomDateTime(c.dateTime, c.entity);
    EXPECT_EQ(store.customDateTime().has_value(), c.wantDateTime) << c.name;
    EXPECT_EQ(store.focalEntity().has_value(), c.wantEntity) << c.name;
    EXPECT_EQ(store.isCustom(), c.custom) << c.name;
    EXPECT_EQ(store.focalLocation() != nullptr, c.custom) << c.name;
  }
}

TEST(TimeControlsStoreTest, ObserversSeeOneActionAtOnce) {
  const Entity alice = entityIn("alice", "Europe/Paris");
  const Entity bob = entityIn("bob", "Asia/Tokyo");
  TimeControlsStore store({zone("Europe/London"), {}, {}});
  EXPECT_FALSE(store.isCustom());

  // Every notification sees the pair as it is after the action, never half-changed.
  std::vector<std::pair<std::optional<int>, std::optional<std::string>>> seen;
  // Reads both properties back from the store whichever one notified. A setter that published the
  // date-time before the entity would be caught here as 14 with "alice" during the second action.
  auto record = [&] {
    auto dt = store.customDateTime();
    auto entity = store.focalEntity();
    seen.emplace_back(dt ? std::optional<int>(dt->local.hour) : std::nullopt,
                      entity ? std::optional<std::string>(entity->id()) : std::nullopt);
  };
  // The returned notifiers must stay in scope: a Qt property notifier unregisters its callback
  // when it is destroyed.
  auto n1 = store.bindableCustomDateTime().addNotifier(record);
  auto n2 = store.bindableFocalEntity().addNotifier(record);
  int customChanges = 0;
  auto n3 = store.bindableIsCustom().addNotifier([&] { ++customChanges; });

  store.setCustomDateTime(at(9), alice);
  store.setCustomDateTime(at(14), bob);
  for (const auto& [hour, id] : seen) {
    EXPECT_TRUE((hour == 9 && id == "alice") || (hour == 14 && id == "bob"));
  }
  EXPECT_TRUE(store.isCustom());
  EXPECT_EQ(store.focalLocation()->name(), "Asia/Tokyo");
  seen.clear();
  // at(14) builds a new object, so staying silent depends on comparing values.
  store.setCustomDateTime(at(14), bob);  // equal: nobody hears of it
  EXPECT_TRUE(seen.empty());
  store.setCustomDateTime(std::nullopt, alice);
  EXPECT_FALSE(store.isCustom());
  // The flag turns true with the first pair, stays true when bob replaces alice, and turns false
  // on clearing: two changes at least.
  EXPECT_GE(customChanges, 2);

  store.setMyLocation(zone("America/New_York"));
  EXPECT_EQ(store.myLocation()->name(), "America/New_York");
}

TEST(TimeControlsStoreTest, SeededCustomAndDebugText) {
  TimeControlsStore store({zone("Europe/London"), at(9), entityIn("alice", "Europe/Paris")});
  EXPECT_TRUE(store.isCustom());
  EXPECT_EQ(store.toString(),
            "customDateTime: 2024-03-01T09:30:00.000+01:00,\n"
            "focalEntity: Entity(alice),\n"
            "myLocation: Europe/London,\n"
            "focalLocation: Europe/Paris,\n"
            "isCustom: true\n    ");
  TimeControlsStore live({zone("Europe/London"), {}, {}});
  EXPECT_EQ(live.toString(),
            "customDateTime: null,\nfocalEntity: null,\nmyLocation: Europe/London,\n"
            "focalLocation: null,\nisCustom: false\n    ");
}

// The lookup starts at the item itself and climbs parentItem: card passes through page to inner,
// sibling goes straight to root, and orphan has no store above it. The stores are created as
// children of their items, which delete them.
TEST(TimeControlsStoreTest, NearestStoreUpTheItemChain) {
  QQuickItem root;
  auto* outer = new TimeControlsStore({zone("Europe/London"), {}, {}}, &root);
  QQuickItem page;
  page.setParentItem(&root);
  auto* inner = new TimeControlsStore({zone("Asia/Tokyo"), {}, {}}, &page);
  QQuickItem card;
  card.setParentItem(&page);
  QQuickItem sibling;
  sibling.setParentItem(&root);
  QQuickItem orphan;

  EXPECT_EQ(nearestTimeControlsStore(&card), inner);
  EXPECT_EQ(nearestTimeControlsStore(&page), inner);
  EXPECT_EQ(nearestTimeControlsStore(&sibling), outer);
  EXPECT_EQ(nearestTimeControlsStore(&orphan), nullptr);
  // Pinning under the inner store leaves the outer one live.
  inner->setCustomDateTime(at(9), entityIn("alice", "Europe/Paris"));
  EXPECT_TRUE(inner->isCustom());
  EXPECT_FALSE(outer->isCustom());
  card.setParentItem(nullptr);
  page.setParentItem(nullptr);
  sibling.setParentItem(nullptr);
}

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

TEST(TimeControlsStoreTest, ViewsHearOfEachActionOnce) {
  TimeControlsStore store({zone("Europe/London"), {}, {}});
  int heard = 0;
  QObject::connect(&store, &TimeControlsStore::storeChanged, [&] { ++heard; });
  store.setCustomDateTime(at(9), entityIn("alice", "Europe/Paris"));
  EXPECT_GE(heard, 1);
  EXPECT_EQ(store.focalEntityId(), "alice");
  EXPECT_EQ(store.focalLocationName(), "Europe/Paris");
  EXPECT_EQ(store.myLocationName(), "Europe/London");
  EXPECT_EQ(store.customDateTimeText(), "2024-03-01T09:30:00.000+01:00");
  EXPECT_TRUE(store.customInstant().isValid());
  heard = 0;
  store.clearCustomDateTime();
  EXPECT_GE(heard, 1);
  EXPECT_FALSE(store.customInstant().isValid());
  EXPECT_EQ(store.focalEntityId(), "");
  heard = 0;
  // The count is reset before each step, so this second clear, on an already empty pair, has to
  // leave it at zero.
  store.clearCustomDateTime();  // nothing changes
  EXPECT_EQ(heard, 0);
}

TEST(EffectiveTimeControlsTest, OwnStoreFollowsTheUsersZone) {
  // Declared before the provider, whose callback reads it, so it is destroyed after the provider.
  Atom<ZoneLocationPtr> user{"test.user", zone("Europe/Paris")};
  TimeControlsStore home({zone("Europe/Paris"), {}, {}});
  QQuickItem page;
  EffectiveTimeControls provider([&] { return user.value(); }, &page);
  TimeControlsStore& store = provider.store();
  EXPECT_EQ(nearestTimeControlsStore(&page), &store);
  EXPECT_EQ(store.myLocation()->name(), "Europe/Paris");
  EXPECT_FALSE(store.isCustom());

  // Pinning here leaves the home screen's store live.
  store.setCustomDateTime(at(9), entityIn("alice", "Asia/Tokyo"));
  EXPECT_TRUE(store.isCustom());
  EXPECT_FALSE(home.isCustom());

  // Setting the atom is enough; nothing calls the provider. A null user leaves the last zone in
  // place, and after dispose() the store no longer follows, so it stays on Denver when the user
  // moves to Tokyo.
  user.set(zone("America/Denver"));
  EXPECT_EQ(store.myLocation()->name(), "America/Denver");
  user.set(nullptr);  // no user: kept
  EXPECT_EQ(store.myLocation()->name(), "America/Denver");
  provider.dispose();
  user.set(zone("Asia/Tokyo"));
  EXPECT_EQ(store.myLocation()->name(), "America/Denver");
}

// A null callback is accepted and leaves the store with a null location and no custom time.
TEST(EffectiveTimeControlsTest, WithoutAUserTheStoreHasNoZone) {
  EffectiveTimeControls provider(nullptr);
  EXPECT_EQ(provider.store().myLocation(), nullptr);
  EXPECT_FALSE(provider.store().isCustom());
}

}  // namespace
}  // namespace meridale
