#include "views/time_controls.h"

#include <QQuickItem>

#include <cstdio>
#include <utility>

#include <core/location/location_model.h>

namespace meridale {

ZoneLocationPtr TimeControls::focalLocationOf(const std::optional<Entity>& focalEntity) {
  if (!focalEntity || !focalEntity->userLocation()) return nullptr;
  return focalEntity->userLocation()->locationOr();
}

namespace {
std::string text(const std::optional<ZonedDateTime>& value) {
  if (!value) return "null";
  const LocalDateTime& l = value->local;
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

std::string TimeControls::describe(const std::optional<ZonedDateTime>& customDateTime,
                                   const std::optional<Entity>& focalEntity,
                                   const ZoneLocationPtr& myLocation,
                                   const ZoneLocationPtr& focalLocation, bool isCustom) {
  return "customDateTime: " + text(customDateTime) + ",\nfocalEntity: " + text(focalEntity) +
         ",\nmyLocation: " + text(myLocation) + ",\nfocalLocation: " + text(focalLocation) +
         ",\nisCustom: " + (isCustom ? "true" : "false") + "\n    ";
}

TimeControlsStore::TimeControlsStore(TimeControlsInitialState initial, QObject* parent)
    : QObject(parent), myLocation_("TimeControls.myLocation", std::move(initial.myLocation)) {
  setCustomDateTimeValue(std::move(initial.customDateTime));
  setFocalEntity(std::move(initial.focalEntity));
}

void TimeControlsStore::setCustomDateTimeValue(std::optional<ZonedDateTime> value) {
  customDateTime_.set(PinnedDateTime{std::move(value)});
}

void TimeControlsStore::setFocalEntity(std::optional<Entity> value) {
  focalEntity_.set(std::move(value));
}

void TimeControlsStore::setCustomDateTime(std::optional<ZonedDateTime> dateTime,
                                          std::optional<Entity> focalEntity) {
  setCustomDateTimeAction_.run([&] {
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

TimeControlsStore* nearestTimeControlsStore(const QObject* object) {
  while (object) {
    if (auto* store =
            object->findChild<TimeControlsStore*>(QString(), Qt::FindDirectChildrenOnly)) {
      return store;
    }
    if (auto* item = qobject_cast<const QQuickItem*>(object)) {
      object =
          item->parentItem() ? static_cast<const QObject*>(item->parentItem()) : item->parent();
    } else {
      object = object->parent();
    }
  }
  return nullptr;
}

}  // namespace meridale
