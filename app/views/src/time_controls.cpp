/*
 * Holds the state behind a time display: an optional pinned date, the entity it was picked from
 * and the user's own location, with text forms of each for views and logs. Writes go through the
 * store's setters, and any resulting change reaches views as the single signal storeChanged. A
 * provider creates that store on first use, seeds it from a location callback and then feeds later
 * locations in through a reaction. Views reach the store by walking up the object tree from
 * wherever they sit.
 */
#include "views/time_controls.h"

#include <QQuickItem>

#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <utility>

#include <core/location/location_model.h>

namespace meridale {

// Null covers both a missing entity and an entity that has no user location, so callers need only
// one check.
ZoneLocationPtr TimeControls::focalLocationOf(const std::optional<Entity>& focalEntity) {
  if (!focalEntity || !focalEntity->userLocation()) return nullptr;
  return focalEntity->userLocation()->locationOr();
}

namespace {
std::string text(const std::optional<ZonedDateTime>& value) {
  if (!value) return "null";
  const LocalDateTime& l = value->local;
  // The offset is in seconds, and its sign is split off first so that it survives when the hour
  // part is zero. For -1800 the magnitude is 1800, giving 0 hours and 30 minutes, printed as
  // "-00:30"; dividing the signed value would lose the minus in the hours.
  const auto offset = value->zone.offset.count();
  const auto magnitude = offset < 0 ? -offset : offset;
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02lld:%02lld", l.year,
                l.month, l.day, l.hour, l.minute, l.second, l.millisecond, offset < 0 ? '-' : '+',
                static_cast<long long>(magnitude / 3600),
                static_cast<long long>(magnitude % 3600 / 60));
  return out;
}

std::string text(const std::optional<Entity>& entity) {
  if (!entity) return "null";
  return "Entity(" + entity->id() + ")";
}

std::string text(const ZoneLocationPtr& location) {
  return location ? location->name() : "null";
}
}  // namespace

// The result ends in a newline and four spaces, which are part of the text. Absent values appear
// as the word null.
std::string TimeControls::describe(const std::optional<ZonedDateTime>& customDateTime,
                                   const std::optional<Entity>& focalEntity,
                                   const ZoneLocationPtr& myLocation,
                                   const ZoneLocationPtr& focalLocation, bool isCustom) {
  return "customDateTime: " + text(customDateTime) + ",\nfocalEntity: " + text(focalEntity) +
         ",\nmyLocation: " + text(myLocation) + ",\nfocalLocation: " + text(focalLocation) +
         ",\nisCustom: " + (isCustom ? "true" : "false") + "\n    ";
}

// The initial values are set before the notifiers are attached, so construction emits no
// storeChanged.
TimeControlsStore::TimeControlsStore(TimeControlsInitialState initial, QObject* parent)
    : QObject(parent), myLocation_("TimeControls.myLocation", std::move(initial.myLocation)) {
  setCustomDateTimeValue(std::move(initial.customDateTime));
  setFocalEntity(std::move(initial.focalEntity));
  // Notifiers run after an action's grouped changes are in, so views never see half of one.
  auto changed = [this] { emit storeChanged(); };
  // The returned handles are kept in members because a Qt property notifier is unregistered when
  // its handle is destroyed.
  customDateTimeNotifier_ = customDateTime_.bindable().addNotifier(changed);
  focalEntityNotifier_ = focalEntity_.bindable().addNotifier(changed);
  myLocationNotifier_ = myLocation_.bindable().addNotifier(changed);
}

// Without a custom date this is an invalid QDateTime. Otherwise the instant is given in UTC, cut
// to whole milliseconds, and the zone of the value is not carried along.
QDateTime TimeControlsStore::customInstant() const {
  const auto value = customDateTime();
  if (!value) return {};
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(value->instant.time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(millis.count(), QTimeZone::utc());
}

// An absent date gives a null QString here, not the word "null" that text() would return.
QString TimeControlsStore::customDateTimeText() const {
  const auto value = customDateTime();
  return value ? QString::fromStdString(text(value)) : QString();
}

QString TimeControlsStore::focalEntityId() const {
  const auto entity = focalEntity();
  return entity ? QString::fromStdString(entity->id()) : QString();
}

QString TimeControlsStore::myLocationName() const {
  const auto location = myLocation();
  return location ? QString::fromStdString(location->name()) : QString();
}

QString TimeControlsStore::focalLocationName() const {
  const auto location = focalLocation();
  return location ? QString::fromStdString(location->name()) : QString();
}

// Touches the date alone: passing nullopt leaves the focal entity as it was, unlike
// setCustomDateTime.
void TimeControlsStore::setCustomDateTimeValue(std::optional<ZonedDateTime> value) {
  customDateTime_.set(PinnedDateTime{std::move(value)});
}

void TimeControlsStore::setFocalEntity(std::optional<Entity> value) {
  focalEntity_.set(std::move(value));
}

void TimeControlsStore::setCustomDateTime(std::optional<ZonedDateTime> dateTime,
                                          std::optional<Entity> focalEntity) {
  // Both writes share one action, so observers don't see a new date beside the old entity. The
  // lambda captures the parameters by reference and moves from them, so it must run once, before
  // this method returns.
  setCustomDateTimeAction_.run([&] {
    // A focal entity only has meaning with a custom date, so clearing the date drops any entity
    // passed along with it.
    if (!dateTime) focalEntity.reset();
    customDateTime_.set(PinnedDateTime{std::move(dateTime)});
    focalEntity_.set(std::move(focalEntity));
  });
}

void TimeControlsStore::setMyLocation(ZoneLocationPtr location) {
  setMyLocationAction_.run([&] { myLocation_.set(std::move(location)); });
}

std::string TimeControlsStore::toString() const {
  return TimeControls::describe(customDateTime(), focalEntity(), myLocation(), focalLocation(),
                                isCustom());
}

EffectiveTimeControls::EffectiveTimeControls(UserLocation userLocation, QObject* owner)
    : userLocation_(std::move(userLocation)), owner_(owner) {
  // Without a location callback there is nothing to follow, and store() then starts with a null
  // location.
  if (!userLocation_) return;
  // The value it starts with is the seed; only later changes move the store. (The reaction
  // keeps copies of the effect, so the flag is shared.)
  auto first = std::make_shared<bool>(true);
  userReaction_ =
      Reaction::make<ZoneLocationPtr>("EffectiveTimeControlsProvider._userReaction", userLocation_,
                                      [this, first](const ZoneLocationPtr& location) {
                                        // The exchange comes first so that the initial call clears
                                        // the flag even when its location is null. Later nulls are
                                        // ignored, which keeps the last known location in the
                                        // store.
                                        if (std::exchange(*first, false) || location == nullptr)
                                          return;
                                        store().setMyLocation(location);
                                      });
}

EffectiveTimeControls::~EffectiveTimeControls() {
  // The reaction captures this and calls store(), so it has to stop before the store and the
  // members go away.
  dispose();
  // A store without an owner belongs to us.
  if (owner_ == nullptr) delete store_;
}

TimeControlsStore& EffectiveTimeControls::store() {
  if (store_ == nullptr) {
    ZoneLocationPtr seed;
    if (userLocation_) {
      // Read without tracking: nothing should observe the seed.
      seed = userLocation_();
    }
    // With an owner, the QObject parent deletes the store, which may therefore outlive this
    // provider.
    store_ = new TimeControlsStore({std::move(seed), std::nullopt, std::nullopt}, owner_);
  }
  return *store_;
}

// Ends only the following of the user's location; a store already created stays usable with its
// last value.
void EffectiveTimeControls::dispose() {
  if (userReaction_) userReaction_->dispose();
}

// Looks among the direct children of each object on the way up, so a store that is a sibling of
// the starting object is found one step later, at their parent. The closest level wins, and a null
// start or an exhausted chain gives nullptr.
TimeControlsStore* nearestTimeControlsStore(const QObject* object) {
  while (object) {
    if (auto* store =
            object->findChild<TimeControlsStore*>(QString(), Qt::FindDirectChildrenOnly)) {
      return store;
    }
    if (auto* item = qobject_cast<const QQuickItem*>(object)) {
      // Items climb by visual parent, which can differ from the QObject parent; an item without
      // one goes on through its QObject parent so the walk can leave the item tree.
      object =
          item->parentItem() ? static_cast<const QObject*>(item->parentItem()) : item->parent();
    } else {
      object = object->parent();
    }
  }
  return nullptr;
}

}  // namespace meridale
