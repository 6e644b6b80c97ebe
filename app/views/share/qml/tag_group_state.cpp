/*
 * Turns a tag group's inputs into its member list and its average and median times. The setters
 * other than `setLive` store their input, emit `inputsChanged` and then recompute, so a handler of
 * that signal still sees the previous results. `recompute` fills `members_` and `info_` and emits
 * `changed`; the getters build their values from these on each read. Changes in the store and,
 * while live and completed, the minute clock lead to the same recompute.
 */
#include "tag_group_state.h"

#include <box_store/box.h>
#include <card/avatar_look.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <services/qml_values.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

#include "passport_state.h"
#include "share/tag_group.h"

namespace meridale {

namespace {

std::optional<Entity> readEntity(const QVariant& given) {
  return entityFromQml(given, "Tag group");
}

QVariantMap toMap(const Entity& entity) {
  return qmlFromJson(entity.toJson()).toMap();
}

// Keeps the instant and drops the zone; anything below a millisecond is cut off.
QDateTime utc(const ZonedDateTime& time) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.instant.time_since_epoch())
          .count(),
      Qt::UTC);
}

// Uses the local time of day, so the zone of `time` matters: 18:30 is 66,600 of 86,400 seconds,
// about 0.771, which `averageHour` turns into 18.5. Parts of a second are dropped.
double fractionOf(const ZonedDateTime& time) {
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::seconds>(time.local.timeOfDay()).count()) /
         86'400.0;
}

AppLocalizations textsFor(const QObject* context) {
  return AppLocalizations::of(context);
}

}  // namespace

TagGroupState::TagGroupState(QObject* parent) : QObject(parent) {}

// The listener captures this object, so it must be gone from the clock before the object is.
TagGroupState::~TagGroupState() {
  if (minute_ != nullptr) minute_->removeListener(minuteListener_);
}

// The minute clock is followed from here on. Inputs set earlier have been stored and computed, and
// the last step computes once more with all of them in place.
void TagGroupState::componentComplete() {
  complete_ = true;
  // A new language changes texts and not members or times, so signalling `changed` is enough: the
  // getters build their texts when read.
  if (const LocalizationScope* scope = LocalizationScope::of(this)) {
    connect(scope, &LocalizationScope::localeChanged, this, [this] {
      // A card being taken out of its list hangs nowhere until it is shown again.
      if (LocalizationScope::of(this) != nullptr) emit changed();
    });
  }
  followMinutes();
  recompute();
}

// Kept as a pointer, so `clocks` must outlive this object.
void TagGroupState::setWallClocks(WallClocks& clocks) {
  clocks_ = &clocks;
  followMinutes();
  recompute();
}

// Null means the system clock, so `clock_` can be dereferenced in `recompute` without a test. This
// sets what time it is, not when the minute listener fires.
void TagGroupState::setClock(const Clock* clock) {
  clock_ = clock != nullptr ? clock : &Clock::system();
  recompute();
}

void TagGroupState::followMinutes() {
  // The listener id belongs to the clock that gave it, so it is removed there before `minute_`
  // changes. This also keeps repeated calls from adding a second listener.
  if (minute_ != nullptr) minute_->removeListener(minuteListener_);
  minute_ = nullptr;
  if (!live_ || !complete_) return;
  minute_ = &(clocks_ != nullptr ? *clocks_ : WallClocks::shared()).of(WallClockMode::minute);
  minuteListener_ = minute_->addListener([this] { recompute(); });
}

void TagGroupState::setTags(const QStringList& tags) {
  if (tags_ == tags) return;
  tags_ = tags;
  emit inputsChanged();
  recompute();
}

// The given list is kept for reading back, while `entities_` holds just the entries that could be
// read and may be shorter.
void TagGroupState::setEntities(const QVariantList& given) {
  entitiesJson_ = given;
  entities_.clear();
  entities_.reserve(given.size());
  for (const QVariant& json : given) {
    if (auto entity = readEntity(json)) entities_.push_back(std::move(*entity));
  }
  emit inputsChanged();
  recompute();
}

void TagGroupState::setTagsByEntity(const QVariantMap& given) {
  tagsJson_ = given;
  // Starts afresh, so entities missing from the new map lose their earlier tags.
  tagsByEntity_ = EntityTags();
  for (auto it = given.begin(); it != given.end(); ++it) {
    std::vector<std::string> list;
    for (const QVariant& tag : unwrapQml(it.value()).toList()) {
      list.push_back(tag.toString().toStdString());
    }
    tagsByEntity_.set(it.key().toStdString(), std::move(list));
  }
  emit inputsChanged();
  recompute();
}

void TagGroupState::setAllMembers(bool value) {
  if (allMembers_ == value) return;
  allMembers_ = value;
  emit inputsChanged();
  recompute();
}

// A viewer that can't be read leaves `viewer_` empty; `valid` is then false and there are no
// times.
void TagGroupState::setViewer(const QVariant& viewer) {
  viewerJson_ = unwrapQml(viewer);
  viewer_ = readEntity(viewerJson_);
  emit inputsChanged();
  recompute();
}

void TagGroupState::setStore(TimeControlsStore* store) {
  if (store_ == store) return;
  // Without this the former store would go on triggering recomputes.
  QObject::disconnect(storeConnection_);
  store_ = store;
  if (store != nullptr) {
    storeConnection_ =
        connect(store, &TimeControlsStore::storeChanged, this, [this] { recompute(); });
  }
  emit inputsChanged();
  recompute();
}

// Changes just the minute subscription; the figures stay as last computed.
void TagGroupState::setLive(bool live) {
  if (live_ == live) return;
  live_ = live;
  followMinutes();
  emit inputsChanged();
}

void TagGroupState::recompute() {
  std::vector<std::string> tags;
  for (const QString& tag : tags_) tags.push_back(tag.toStdString());
  members_ = allMembers_ ? entities_ : tagGroupMembers(entities_, tagsByEntity_, tags);
  if (viewer_) {
    // The viewer is counted where the group info appends it, not among the members.
    std::erase(members_, *viewer_);
    info_ = calculateGroupInfo(members_, store_.data(), *viewer_, *clock_);
  } else {
    // Old figures must not outlast their viewer. The members are still listed, the
    // viewer-dependent times are not.
    info_.reset();
  }
  emit changed();
}

QString TagGroupState::title() const {
  std::vector<std::string> tags;
  for (const QString& tag : tags_) tags.push_back(tag.toStdString());
  return tagGroupTitle(tags, textsFor(this));
}

QString TagGroupState::tagCountText() const {
  return AppNumberFormat::of(this, PassportState::settingsBox(this)).integer(tagCount());
}

QString TagGroupState::memberCountText() const {
  return AppNumberFormat::of(this, PassportState::settingsBox(this)).integer(memberCount());
}

QVariantList TagGroupState::members() const {
  QVariantList out;
  for (const Entity& member : members_) out.push_back(toMap(member));
  return out;
}

// Follows the sorted order of the group info, whereas `fixedTimes` follows the order of its
// points, so don't pair the two by index.
QVariantList TagGroupState::suns() const {
  QVariantList out;
  if (!info_) return out;
  for (const Entity& member : info_->sortedEntities) {
    const AvatarLook look = avatarLook(member);
    out.push_back(QVariantMap{{"id", QString::fromStdString(member.id())},
                              {"label", memberDisplayText(member)},
                              {"photoUrl", look.photoUrl.value_or(QString())},
                              {"glyph", look.glyph},
                              {"iconColor", look.iconColor},
                              {"discTop", look.gradientTop},
                              {"discBottom", look.gradientBottom},
                              {"entity", toMap(member)}});
  }
  return out;
}

QVariantList TagGroupState::fixedTimes() const {
  QVariantList out;
  if (!info_) return out;
  for (const auto& [member, point] : info_->points) out.push_back(point.value);
  return out;
}

// 0.0 also means midnight, so check `valid` to tell a missing average from a real one.
double TagGroupState::averageFraction() const {
  return info_ ? fractionOf(info_->averageTime) : 0.0;
}

double TagGroupState::medianFraction() const {
  return info_ ? fractionOf(info_->medianTime) : 0.0;
}

QString TagGroupState::zone() const {
  return viewer_ ? QString::fromStdString(viewer_->userLocation()->locationOr()->name())
                 : QString();
}

// An invalid QDateTime when there is no group info.
QDateTime TagGroupState::averageInstant() const {
  return info_ ? utc(info_->averageTime) : QDateTime();
}

QDateTime TagGroupState::medianInstant() const {
  return info_ ? utc(info_->medianTime) : QDateTime();
}

// Formatted at each read, so new settings show as soon as the property is read again.
QString TagGroupState::averageText() const {
  if (!info_) return {};
  const Box* box = PassportState::settingsBox(this);
  const AppDateFormat dates = AppDateFormat::of(this, box);
  return formattedTime(info_->averageTime, dates);
}

QString TagGroupState::medianText() const {
  if (!info_) return {};
  const Box* box = PassportState::settingsBox(this);
  const AppDateFormat dates = AppDateFormat::of(this, box);
  return formattedTime(info_->medianTime, dates);
}

// The keys are what the group views look up, so rename them on both sides.
QVariantMap TagGroupState::texts() const {
  const AppLocalizations t = textsFor(this);
  return QVariantMap{{"entityUiAverage", t.entityUiAverage()},
                     {"entityUiMedian", t.entityUiMedian()},
                     {"entityUiAverageTime", t.entityUiAverageTime()},
                     {"entityUiMedianTime", t.entityUiMedianTime()},
                     {"entityUiShare", t.entityUiShare()}};
}

}  // namespace meridale
