/*
 * Holds the state of one details page: it loads an entity, follows it in the store, deletes it and
 * derives the page's texts, colours and hours from it. setArgs or setTarget names the entity, and
 * startTask then listens to the minute clock, loads if no entity was handed over and subscribes
 * through ready. Loaded and streamed values land in entity_, and changed tells the view to read
 * the getters again. A store, settings or effects object set on the page takes the place of the
 * app-wide one.
 */
#include "details/details_page_state.h"

#include <cmath>
#include <limits>
#include <utility>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <card/avatar_look.h>
#include <core/location/timezone_model.h>
#include <core/time/world_map.h>
#include <l10n/app_locale.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <services/app_manager.h>
#include <services/app_manager_object.h>
#include <services/qml_values.h>
#include <settings/app_settings.h>
#include <shell/page_args.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>
#include <utils/utils.h>
#include <views/sky_timeline.h>

#include "details/details_facts.h"

namespace meridale {

namespace {

// Stands for an hour that does not exist; 0 would mean midnight.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QVariant jsonVariant(const Json& json) {
  return qmlFromJson(json);
}

// The static store lives until the program ends, so the returned reference stays valid.
Box& fallbackSettings() {
  static std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  return boxes->openBox("settings");
}

// Stands for the reference's dropdown inside the offset phrase.
const QString kZoneMark = QStringLiteral("\uE000");

// The phrase's texts before and after the dropdown, trimmed at the dropdown's side.
std::pair<QString, QString> phraseAround(const QString& phrase) {
  // For "Offset from", the mark and "now", the parts are "Offset from" and "now". A phrase without
  // the mark goes whole into the first part.
  const qsizetype at = phrase.indexOf(kZoneMark);
  if (at < 0) return {phrase.trimmed(), QString()};
  return {phrase.left(at).trimmed(), phrase.mid(at + kZoneMark.size()).trimmed()};
}

}  // namespace

DetailsPageState::DetailsPageState(QObject* parent) : QObject(parent) {
  initState();
  watch_ = operationNotifier().addNotifier([this] {
    // The loaded entity is taken over before changed goes out, so getters read during the signal
    // already see it. A failed load leaves the previous entity in place.
    if (const auto* loaded = operation().as<SuccessOperation<Entity>>()) entity_ = loaded->data;
    emit changed();
  });
}

// Read once the state hangs under its view, which finds the language above it.
QVariantMap DetailsPageState::texts() const {
  if (texts_.isEmpty()) const_cast<DetailsPageState*>(this)->loadTexts();
  return texts_;
}

DetailsPageState::~DetailsPageState() {
  // The clock's listener captures this object directly, so it has to be removed before the object
  // is gone.
  entitySubscription_.cancel();
  accountSubscription_.cancel();
  if (minuteClock_ && minuteListener_) minuteClock_->removeListener(minuteListener_);
  dispose();
}

// The store's own text is for the log: the page says it in the user's language.
QString DetailsPageState::error() const {
  return operation().is<ErrorOperation<Entity>>() ? text("entityLoadError") : QString();
}

// Can return null when there is no store yet; the callers check for it.
std::shared_ptr<AppManager> DetailsPageState::store() const {
  if (store_) return store_;
  return AppManagerObject::instance()->store();
}

DetailsPageEffects& DetailsPageState::effects() const {
  return effects_ ? *effects_ : *DetailsPageEffects::instance();
}

// Looks in the page's own box, then the app's, then an empty one in memory, so formatting has a
// box to read in each case.
Box& DetailsPageState::settings() const {
  if (settings_) return *settings_;
  if (Box* box = AppSettings::instance()->box()) return *box;
  return fallbackSettings();
}

// Before the start this only remembers the clock, and startTask adds the listener. Afterwards the
// listener moves from the old clock to the new one; an id of 0 means that none is registered.
void DetailsPageState::setMinuteClock(WallClock* clock) {
  if (minuteClock_ && minuteListener_) minuteClock_->removeListener(minuteListener_);
  minuteClock_ = clock;
  minuteListener_ = 0;
  if (started_ && minuteClock_)
    minuteListener_ = minuteClock_->addListener([this] { emit changed(); });
}

void DetailsPageState::loadTexts() {
  const AppLocalizations& t = AppLocalizations::of(this);
  texts_ = QVariantMap{
      {"entityDetailsTitle", t.entityDetailsTitle()},
      {"entityMeTitle", t.entityMeTitle()},
      {"homeSystemTitle", t.homeSystemTitle()},
      {"entityActionsLabel", t.entityActionsLabel()},
      {"entityTimezoneLabel", t.entityTimezoneLabel()},
      {"entityCoordinatesLabel", t.entityCoordinatesLabel()},
      {"entityAddAction", t.entityAddAction()},
      {"entityNotSet", t.entityNotSet()},
      {"entityOffsetFromLabel", t.entityOffsetFromLabel()},
      // The reference's dropdown stands where the language puts the zone in its phrase.
      {"entityOffsetFromBefore", phraseAround(t.entityOffsetFromZone(kZoneMark)).first},
      {"entityOffsetFromAfter", phraseAround(t.entityOffsetFromZone(kZoneMark)).second},
      {"entitySearchTimezonesHint", t.entitySearchTimezonesHint()},
      {"entitySunriseLabel", t.entitySunriseLabel()},
      {"entityHighNoonLabel", t.entityHighNoonLabel()},
      {"entitySunsetLabel", t.entitySunsetLabel()},
      {"entityTimeDifferenceLabel", t.entityTimeDifferenceLabel()},
      {"entityTagsLabel", t.entityTagsLabel()},
      {"entityUiShare", t.entityUiShare()},
      {"entityEditTitle", t.entityEditTitle()},
      {"entityDeleteEntryAction", t.entityDeleteEntryAction()},
      {"entityDeleteDialogTitle", t.entityDeleteDialogTitle()},
      {"entityDeleteDialogMessage", t.entityDeleteDialogMessage()},
      {"entityDeleteButton", t.entityDeleteButton()},
      {"entityDeleteError", t.entityDeleteError()},
      {"homeCancelAction", t.homeCancelAction()},
      {"servicesUiError", t.servicesUiError()},
      {"servicesUiDismiss", t.servicesUiDismiss()},
      {"entityLoadError", t.entityLoadError()},
  };
}

// Arguments of another type are kept and announced but leave the target as it was.
void DetailsPageState::setArgs(const QVariant& args) {
  args_ = args;
  if (args.canConvert<EntityPageArgs>()) {
    const auto value = args.value<EntityPageArgs>();
    setTarget(value.id, value.entity, value.isMe);
  }
  emit argsChanged();
}

void DetailsPageState::setTarget(std::string id, std::shared_ptr<const Entity> entity, bool isMe) {
  id_ = std::move(id);
  isMe_ = isMe;
  // A handed-over entity only fills an empty page; it does not replace one already loaded or
  // streamed, which may be newer.
  if (entity && !entity_) entity_ = *entity;
  emit argsChanged();
  emit changed();
}

void DetailsPageState::setTimeControls(TimeControlsStore* store) {
  // Setting the same store again must not add a second connection, which would emit changed twice
  // for one change.
  if (timeControls_ == store) return;
  QObject::disconnect(timeControlsConnection_);
  timeControls_ = store;
  if (store) {
    timeControlsConnection_ =
        connect(store, &TimeControlsStore::storeChanged, this, &DetailsPageState::changed);
  }
  emit changed();
}

QCoro::QmlTask DetailsPageState::start() {
  return startTask();
}

// Runs once per page: a second call returns at once, since it would add another listener and count
// another view.
QCoro::Task<void> DetailsPageState::startTask() {
  if (started_) co_return;
  started_ = true;
  // The page can be closed during the load. The pointer turns null then, and no member may be
  // touched after the wait without checking it.
  QPointer<DetailsPageState> self(this);
  if (!minuteClock_) minuteClock_ = &WallClock::of(WallClockMode::minute);
  minuteListener_ = minuteClock_->addListener([this] { emit changed(); });
  effects().entityViewed();
  effects().screenView("EntityDetailsPage", "Entity Details");
  // With an entity from the arguments the page has something to show, so the load is skipped and
  // the subscription supplies newer values.
  if (!entity_) {
    QCoro::Task<void> fetching = loadUnlessLoading(false);
    co_await std::move(fetching);
    if (!self) co_return;
  }
  // A failed load still listens: a later stored value fills the page.
  ready();
}

QCoro::QmlTask DetailsPageState::retry() {
  // Only loads again; the success reaches entity_ through the listener set in the constructor.
  return loadUnlessLoading(false);
}

QCoro::Task<Entity> DetailsPageState::fetch() {
  auto manager = store();
  // Thrown so that the operation ends in an error and the page shows its load message.
  if (!manager) throw std::runtime_error("No store.");
  QCoro::Task<Entity> loading = manager->getEntityById(id_);
  co_return co_await std::move(loading);
}

// Subscribes to the entity and the account once. The flag is set only when a store is at hand, so
// a call without one does not use up the chance.
void DetailsPageState::ready() {
  if (subscribed_) return;
  auto manager = store();
  if (!manager) return;
  subscribed_ = true;
  QPointer<DetailsPageState> self(this);
  // The callbacks hold a guarded pointer, so a value that arrives after the page is gone is
  // ignored.
  entitySubscription_ = manager->streamEntityById(id_, [self](const Entity& entity) {
    if (!self) return;
    self->entity_ = entity;
    // A value that arrives fills a page whose load had failed.
    if (self->operation().is<ErrorOperation<Entity>>()) self->setSuccess(entity);
    emit self->changed();
  });
  accountSubscription_ = manager->streamAccount([self](const Account& account) {
    if (!self) return;
    self->account_ = account;
    // From now on tags reads the streamed account instead of asking the store.
    self->accountTaken_ = true;
    emit self->changed();
  });
}

QCoro::QmlTask DetailsPageState::deleteEntity() {
  return deleteTask();
}

QCoro::Task<bool> DetailsPageState::deleteTask() {
  // One delete at a time; a second request during the wait, or one without an entity, gives false.
  if (deleting_ || !entity_) co_return false;
  QPointer<DetailsPageState> self(this);
  auto manager = store();
  if (!manager) co_return false;
  deleting_ = true;
  emit changed();
  // Waits for the cloud: a refusal must not be reported as a delete. A write still queued
  // (offline) counts as done; the store itself restores a refused entity.
  QCoro::Task<bool> deleting = manager->deleteEntity(*entity_, true);
  const bool deleted = co_await std::move(deleting);
  // With the page gone the result still goes back, but no member is touched and nothing further is
  // reported.
  if (!self) co_return deleted;
  // Cleared and announced before deleteFailed, so whoever handles the failure finds the page ready
  // for another try.
  deleting_ = false;
  emit changed();
  if (!deleted) {
    emit deleteFailed(text("entityDeleteError"));
    co_return false;
  }
  // Counted only after the store has accepted the delete, so a refused one leaves no statistic and
  // no widget update.
  effects().entityDeleted();
  QCoro::Task<void> widget = effects().updateHomeWidget("Entity deleted");
  co_await std::move(widget);
  co_return true;
}

// Before the entity is loaded, the id given as the target answers.
QString DetailsPageState::entityId() const {
  return QString::fromStdString(entity_ ? entity_->id() : id_);
}

QVariant DetailsPageState::entityJson() const {
  return entity_ ? jsonVariant(entity_->toJson()) : QVariant();
}

QVariant DetailsPageState::meJson() const {
  auto manager = store();
  const auto user = manager ? manager->user() : std::nullopt;
  return user ? jsonVariant(user->toJson()) : QVariant();
}

// The entity is copied, so the edit page keeps the values it was opened with while this page
// follows the store.
QVariant DetailsPageState::editArgs() const {
  if (!entity_) return {};
  EntityPageArgs args;
  args.id = entity_->id();
  args.entity = std::make_shared<const Entity>(*entity_);
  return QVariant::fromValue(args);
}

QString DetailsPageState::title() const {
  return isMe_ ? text("entityMeTitle") : text("entityDetailsTitle");
}

// An empty display name counts as none, and the location's name takes its place.
QString DetailsPageState::name() const {
  if (!entity_) return {};
  if (const auto name = entity_->displayName(); name && !name->empty())
    return QString::fromStdString(*name);
  return QString::fromStdString(entity_->userLocation()->name());
}

QString DetailsPageState::photoUrl() const {
  return entity_ ? avatarLook(*entity_).photoUrl.value_or(QString()) : QString();
}

QColor DetailsPageState::avatarColor() const {
  if (!entity_) return {};
  QColor color = avatarLook(*entity_).color;
  // Only the avatar's background is made translucent; avatarIconColor keeps its own alpha.
  color.setAlphaF(0.75f);
  return color;
}

QString DetailsPageState::avatarGlyph() const {
  return entity_ ? avatarLook(*entity_).glyph : QString();
}

QColor DetailsPageState::avatarIconColor() const {
  return entity_ ? avatarLook(*entity_).iconColor : QColor();
}

// A TimezoneModel gets no location row: its kind label would be the timezone label once more.
bool DetailsPageState::showLocationRow() const {
  return entity_ && !dynamic_cast<const TimezoneModel*>(entity_->userLocation().get());
}

QString DetailsPageState::locationLabel() const {
  if (!entity_) return {};
  const AppLocalizations& t = AppLocalizations::of(this);
  return locationKindLabel(*entity_->userLocation(), t);
}

QString DetailsPageState::locationName() const {
  return entity_ ? QString::fromStdString(entity_->userLocation()->name()) : QString();
}

bool DetailsPageState::hasSolarEvents() const {
  return entity_ && entity_->userLocation()->hasSolarEvents();
}

QString DetailsPageState::coordinatesText() const {
  // This check stands in for testing both coordinates, which are dereferenced below; it relies on
  // solar events being reported only for a location that has them.
  if (!hasSolarEvents()) return {};
  const auto& location = *entity_->userLocation();
  return formatCoordinates(*location.latitude(), *location.longitude());
}

// A missing coordinate is an invalid variant, not 0, which is a real place on the equator.
QVariant DetailsPageState::latitude() const {
  if (!entity_ || !entity_->userLocation()->latitude()) return {};
  return *entity_->userLocation()->latitude();
}

QVariant DetailsPageState::longitude() const {
  if (!entity_ || !entity_->userLocation()->longitude()) return {};
  return *entity_->userLocation()->longitude();
}

// The database's own name, underscores included; zoneText is the form for display.
QString DetailsPageState::zoneName() const {
  if (!entity_) return {};
  return QString::fromStdString(entity_->userLocation()->locationOr()->name());
}

QString DetailsPageState::zoneText() const {
  if (!entity_) return {};
  return zoneDisplayText(entity_->userLocation()->locationOr()->name());
}

// The event counts seconds from midnight and replaces the time of day of the zone's current date.
// For 23460 seconds the hour is 6, the minute 391 % 60 = 31 and the second 0. Without an event the
// text is empty.
QString DetailsPageState::sunEventText(const std::optional<std::chrono::seconds>& event) const {
  if (!entity_ || !event) return {};
  LocalDateTime at = entity_->userLocation()->locationOr()->localAt(Clock::system().now());
  at.hour = static_cast<int>(event->count() / 3600);
  at.minute = static_cast<int>((event->count() / 60) % 60);
  at.second = static_cast<int>(event->count() % 60);
  at.millisecond = 0;
  return AppDateFormat::of(this, settings()).time(at);
}

QString DetailsPageState::sunriseText() const {
  return entity_ ? sunEventText(entity_->userLocation()->sunrise()) : QString();
}
QString DetailsPageState::noonText() const {
  return entity_ ? sunEventText(entity_->userLocation()->noon()) : QString();
}
QString DetailsPageState::sunsetText() const {
  return entity_ ? sunEventText(entity_->userLocation()->sunset()) : QString();
}

std::shared_ptr<const TimeZoneLocation> DetailsPageState::myLocation() const {
  auto manager = store();
  const auto user = manager ? manager->user() : std::nullopt;
  // Without a user of its own (signed out meanwhile) the page measures from the device's zone.
  return user ? user->userLocation()->locationOr() : WorldMap::localLocation();
}

// Measures from the user's zone to the entity's. The order of the two arguments decides the sign
// and must match timeDifferenceSign, or text and colour would disagree.
QString DetailsPageState::timeDifferenceText() const {
  if (!entity_) return {};
  return formatDurationDifference(
      timeDifference(*myLocation(), *entity_->userLocation()->locationOr()), settings());
}

int DetailsPageState::timeDifferenceSign() const {
  if (!entity_) return 0;
  const double h = calculateDurationDifference(
      timeDifference(*myLocation(), *entity_->userLocation()->locationOr()));
  // Works on fractional hours, so a difference of half an hour still counts: 0.5 gives 1 and -3.5
  // gives -1.
  return h > 0 ? 1 : h < 0 ? -1 : 0;
}

QStringList DetailsPageState::tags() const {
  QStringList list;
  if (!entity_) return list;
  std::optional<Account> account = account_;
  // Until the stream has delivered an account, the store's current one is used, so tags can show
  // at once.
  if (!accountTaken_) {
    if (auto manager = store()) account = manager->account();
  }
  if (!account) return list;
  if (const auto* found = account->tags().find(entity_->id())) {
    for (const auto& tag : *found) {
      // Repeated tags are dropped and the first occurrence keeps its place: "work", "home", "work"
      // gives "work", "home".
      if (!list.contains(QString::fromStdString(tag))) list << QString::fromStdString(tag);
    }
  }
  return list;
}

QString DetailsPageState::tagCountText() const {
  // Counts the list as shown, after repeats are dropped, so the number agrees with the visible
  // tags.
  const QStringList list = tags();
  const AppLocalizations& t = AppLocalizations::of(this);
  const AppNumberFormat numbers = AppNumberFormat::of(this, &settings());
  return meridale::tagCountText(static_cast<int>(list.size()), numbers.integer(list.size()), t);
}

// Has a value only while the time controls hold a custom time: that same instant, read in the
// entity's zone. Empty means that the page follows the present.
std::optional<ZonedDateTime> DetailsPageState::shown() const {
  if (!entity_) return std::nullopt;
  const auto zone = entity_->userLocation()->locationOr();
  if (timeControls_ && timeControls_->isCustom()) {
    if (const auto custom = timeControls_->customDateTime()) return zone->at(custom->instant);
  }
  return std::nullopt;
}

// The pinned time as a fraction of the day: 14:30 is 52200 seconds, which gives 14.5. Without a
// pinned time it is NaN, not the current hour.
double DetailsPageState::skyHour() const {
  const auto pinned = shown();
  if (!pinned) return kNaN;
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::seconds>(pinned->local.timeOfDay()).count()) /
         3600.0;
}

// The three solar hours come from the sky's own events, not from the location's values that the
// texts use, and are NaN without an entity.
double DetailsPageState::sunriseHour() const {
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).sunrise : kNaN;
}
double DetailsPageState::noonHour() const {
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).noon : kNaN;
}
double DetailsPageState::sunsetHour() const {
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).sunset : kNaN;
}

QColor DetailsPageState::skyBottomColor() const {
  if (!entity_) return {};
  const auto& location = *entity_->userLocation();
  // Unlike skyHour, this falls back to the present moment, so the colour exists without a pinned
  // time too.
  const ZonedDateTime at = shown().value_or(location.locationOr()->at(Clock::system().now()));
  return QColor::fromRgba(LocationSky::skyGradientAt(location, at).bottom().toArgb());
}

}  // namespace meridale
