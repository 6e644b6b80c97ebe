#pragma once

#include <QDateTime>
#include <QObject>
#include <QProperty>
#include <QPropertyNotifier>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <core/model/entity.h>
#include <core/time/time_zone.h>
#include <core/time/time_zone_location.h>
#include <state/action.h>
#include <state/atom.h>
#include <state/computed.h>
#include <state/reaction.h>

namespace meridale {

using ZoneLocationPtr = std::shared_ptr<const TimeZoneLocation>;

// A pinned instant as an observable value: equal when instant, wall clock and zone are.
struct PinnedDateTime {
  std::optional<ZonedDateTime> value;

  friend bool operator==(const PinnedDateTime& a, const PinnedDateTime& b) {
    if (!a.value || !b.value) return a.value.has_value() == b.value.has_value();
    return a.value->instant == b.value->instant && a.value->local == b.value->local &&
           a.value->zone == b.value->zone;
  }
};

// The seed of one store.
struct TimeControlsInitialState {
  ZoneLocationPtr myLocation;
  std::optional<ZonedDateTime> customDateTime;
  std::optional<Entity> focalEntity;
};

// One screen's shared instant as plain values: the pinned date-time (none shows now), the entity
// whose card pinned it, and the user's own zone.
class TimeControls {
 public:
  // The zone of the focal entity; none without one. A stored zone the database no longer has
  // falls back to the device's, so a pinned card still counts as custom.
  static ZoneLocationPtr focalLocationOf(const std::optional<Entity>& focalEntity);
  // Five lines, for debugging.
  static std::string describe(const std::optional<ZonedDateTime>& customDateTime,
                              const std::optional<Entity>& focalEntity,
                              const ZoneLocationPtr& myLocation,
                              const ZoneLocationPtr& focalLocation, bool isCustom);
};

// The observable store of one screen. Cards and skies find the nearest one up their item parent
// chain (nearestTimeControlsStore); they change it only through its actions and setters.
class TimeControlsStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isCustom READ isCustom BINDABLE bindableIsCustom)
  // For views: the pinned instant (invalid for none) with its wall-clock text, the focal
  // entity's id ("" for none) and the zones' names ("" for none).
  Q_PROPERTY(QDateTime customDateTime READ customInstant NOTIFY storeChanged)
  Q_PROPERTY(QString customDateTimeText READ customDateTimeText NOTIFY storeChanged)
  Q_PROPERTY(QString focalEntityId READ focalEntityId NOTIFY storeChanged)
  Q_PROPERTY(QString myLocationName READ myLocationName NOTIFY storeChanged)
  Q_PROPERTY(QString focalLocationName READ focalLocationName NOTIFY storeChanged)

 public:
  explicit TimeControlsStore(TimeControlsInitialState initial, QObject* parent = nullptr);

  std::optional<ZonedDateTime> customDateTime() const { return customDateTime_.value().value; }
  void setCustomDateTimeValue(std::optional<ZonedDateTime> value);
  std::optional<Entity> focalEntity() const { return focalEntity_.value(); }
  void setFocalEntity(std::optional<Entity> value);
  ZoneLocationPtr myLocation() const { return myLocation_.value(); }
  ZoneLocationPtr focalLocation() const { return focalLocation_.value(); }
  bool isCustom() const { return isCustom_.value(); }

  QBindable<PinnedDateTime> bindableCustomDateTime() { return customDateTime_.bindable(); }
  QBindable<std::optional<Entity>> bindableFocalEntity() { return focalEntity_.bindable(); }
  QBindable<ZoneLocationPtr> bindableMyLocation() { return myLocation_.bindable(); }
  QBindable<bool> bindableIsCustom() { return isCustom_.bindable(); }

  // Without a date-time both are cleared and the entity is ignored; otherwise both are stored
  // (the entity may be none). Observers see the two changes together.
  void setCustomDateTime(std::optional<ZonedDateTime> dateTime,
                         std::optional<Entity> focalEntity = std::nullopt);
  void setMyLocation(ZoneLocationPtr location);

  std::string toString() const;

  QDateTime customInstant() const;
  QString customDateTimeText() const;
  QString focalEntityId() const;
  QString myLocationName() const;
  QString focalLocationName() const;
  // Back to now (the reset buttons).
  Q_INVOKABLE void clearCustomDateTime() { setCustomDateTime(std::nullopt); }

 signals:
  // Any observable of the store changed; after an action, once its changes are all in.
  void storeChanged();

 private:
  Atom<PinnedDateTime> customDateTime_{"TimeControls.customDateTime"};
  Atom<std::optional<Entity>> focalEntity_{"TimeControls.focalEntity"};
  Atom<ZoneLocationPtr> myLocation_;
  Computed<ZoneLocationPtr> focalLocation_{
      "TimeControls.focalLocation",
      [this] { return TimeControls::focalLocationOf(focalEntity_.value()); }};
  Computed<bool> isCustom_{"TimeControls.isCustom",
                           [this] { return focalLocation_.value() != nullptr; }};
  Action setCustomDateTimeAction_{"TimeControls.setCustomDateTime"};
  Action setMyLocationAction_{"TimeControls.setMyLocation"};
  QPropertyNotifier customDateTimeNotifier_;
  QPropertyNotifier focalEntityNotifier_;
  QPropertyNotifier myLocationNotifier_;
};

// Gives a subtree a store of its own (a page's preview card, the details page, a tag-group
// passport), so scrubbing there never moves the cards of another screen. The store starts live at
// the user's zone and follows later changes of it; a change to no zone is ignored.
class EffectiveTimeControls {
 public:
  // `userLocation` reads the user's zone from observable state (it is tracked).
  using UserLocation = std::function<ZoneLocationPtr()>;

  explicit EffectiveTimeControls(UserLocation userLocation, QObject* owner = nullptr);
  ~EffectiveTimeControls();
  EffectiveTimeControls(const EffectiveTimeControls&) = delete;
  EffectiveTimeControls& operator=(const EffectiveTimeControls&) = delete;

  // Made on first use.
  TimeControlsStore& store();
  // Stops following the user's zone.
  void dispose();

 private:
  UserLocation userLocation_;
  QObject* owner_;
  TimeControlsStore* store_ = nullptr;
  std::unique_ptr<Reaction> userReaction_;
};

// The store of the nearest provider at or above `object`: an object owns its store as a direct
// child. Items are followed up their parent items, other objects up their parents. Null when
// there is none.
TimeControlsStore* nearestTimeControlsStore(const QObject* object);

}  // namespace meridale
