/*
 * Works out what a card shows for one entity: its layout, titles and avatar, the moment on show
 * and the chip with the time difference. Setters store an input, emit inputsChanged() and call
 * rebuild(), which recomputes layout and look and ends in updateMoment(). The minute clock and the
 * store's storeChanged() go through momentMoved() instead, which leaves layout and look alone and
 * puts the work off while the card is out of view. Slides and picks are passed with the entity to
 * the resolved store's pin functions, and a change of that store leads back to momentMoved(). The
 * cards share one list of covering cards, by which each finds out whether another hides it.
 */
#include "entity_card_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

#include <box_store/box.h>
#include <core/time/world_map.h>
#include <l10n/app_locale.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <services/qml_values.h>
#include <services_system/haptics.h>
#include <state/view_scope.h>
#include <tazel_logger/tazel_logger.h>
#include <themes/theme_object.h>
#include <utils/app_number_format.h>
#include <views/sky_timeline.h>
#include <views/time_controls.h>
#include <views/time_view_services.h>

#include "clock_widget_state.h"
#include "date_time_picker_state.h"

#include <QMetaMethod>
#include <QQuickWindow>

namespace meridale {

namespace {

// Returned by the getters of type double when there is no entity or moment to read an hour from.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An empty value becomes an invalid QVariant, which QML reads as undefined, so it can't be taken
// for midnight (0). A sunrise at 06:30 is 23400 s and comes out as 23400000.
QVariant millis(const std::optional<std::chrono::seconds>& value) {
  if (!value) return {};
  return QVariant::fromValue(static_cast<double>(value->count()) * 1000.0);
}

// One of the day's events on the zone's wall clock (polar days and nights included), for the
// slider and the sky alike.
std::optional<std::chrono::seconds> dayEvent(const LocationModel& location,
                                             std::chrono::seconds SunDay::*event) {
  const std::optional<SunDay>& day = location.sunDay();
  if (!day) return std::nullopt;
  return (*day).*event;
}

// One side or corner of a number for all, or of an object by key; 0 for null or a missing key.
double edge(const QVariant& value, const char* key) {
  if (!value.isValid() || value.isNull()) return 0;
  // A margin of 8 gives 8 for each key, while {left: 4} gives 4 for "left" and 0 for "top", as a
  // missing key yields an invalid variant that converts to 0.
  if (value.typeId() == QMetaType::QVariantMap) return value.toMap().value(key).toDouble();
  return value.toDouble();
}

// Everything the moment's notification covers, apart from the chip.
bool sameMoment(const CardMoment& a, const CardMoment& b) {
  // updateMoment() emits momentChanged() by this test, so a field that its readers depend on has
  // to be compared here, or its change goes untold.
  return a.zone == b.zone && a.custom == b.custom && a.focal == b.focal && a.foreign == b.foreign &&
         a.shown.instant == b.shown.instant && a.shownFraction == b.shownFraction &&
         a.selector == b.selector;
}

// The cards that hide what lies under them (gone ones drop out as QPointers).
std::vector<QPointer<EntityCardState>>& coveringCards() {
  static std::vector<QPointer<EntityCardState>> all;
  return all;
}

// Whether `above` is drawn after `below` in their window: of the two branches under their
// closest common ancestor, the one of higher z, or at equal z the later child. False when one
// holds the other or they share no ancestor.
bool paintedAbove(const QQuickItem* above, const QQuickItem* below) {
  // The chains run from the root down to the item, so that two items in one window share a prefix
  // and part at their closest common ancestor.
  const auto chain = [](const QQuickItem* item) {
    std::vector<const QQuickItem*> items;
    for (; item != nullptr; item = item->parentItem()) items.push_back(item);
    std::reverse(items.begin(), items.end());
    return items;
  };
  const auto a = chain(above);
  const auto b = chain(below);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // At 0 not even the roots match; at the end of a chain one item is an ancestor of the other. For
  // root, list, A, x against root, list, B the index stops at 2, and A is weighed against B.
  if (i == 0 || i >= a.size() || i >= b.size()) return false;
  // Only the z of the two diverging branches counts: z orders siblings, so a high z deeper inside
  // A can't lift it over B.
  if (a[i]->z() != b[i]->z()) return a[i]->z() > b[i]->z();
  const QList<QQuickItem*> siblings = a[i - 1]->childItems();
  return siblings.indexOf(const_cast<QQuickItem*>(a[i])) >
         siblings.indexOf(const_cast<QQuickItem*>(b[i]));
}

// What of `item` its window shows at most: its box cut by every clipping ancestor and the
// window.
QRectF shownRectOf(const QQuickItem* item, const QRectF& box) {
  QRectF shown = item->mapRectToScene(box);
  for (const QQuickItem* above = item->parentItem(); above != nullptr;
       above = above->parentItem()) {
    // Each step can only shrink the rectangle, and once it is empty it stays empty, whatever the
    // outer ancestors show.
    if (above->clip()) shown &= above->mapRectToScene(above->boundingRect());
  }
  // Scene coordinates start at the window's top left corner, so the window is a rectangle at the
  // origin.
  if (const QQuickWindow* window = item->window()) shown &= QRectF(QPointF(), window->size());
  return shown;
}

}  // namespace

EntityCardState::EntityCardState(QObject* parent) : QObject(parent) {}

EntityCardState::~EntityCardState() {
  // The minute clock's listener captures this and isn't tied to the object's lifetime by Qt, so it
  // has to be taken off by hand. The signal connections end with the object, and the covering list
  // holds QPointers.
  if (minute_ != nullptr) minute_->removeListener(minuteListener_);
}

void EntityCardState::setCoversCards(bool value) {
  if (coversCards_ == value) return;
  coversCards_ = value;
  auto& all = coveringCards();
  // Removing this card before it is added again keeps it in the list once at most, and cards that
  // are gone are swept out on the same pass.
  all.erase(std::remove_if(all.begin(), all.end(),
                           [this](const QPointer<EntityCardState>& state) {
                             return state.isNull() || state == this;
                           }),
            all.end());
  if (value) all.emplace_back(this);
  emit inputsChanged();
}

// The part of the scene this card surely hides from `below`, or an empty rectangle if it hides
// nothing for certain. inView() of the other cards asks for it, so each doubtful case has to
// answer empty: a wrong yes would leave a visible card with an old time.
QRectF EntityCardState::hiddenUnder(const QQuickItem* below) const {
  const QQuickItem* card = card_.data();
  // Both items need the same window, since the rectangles are compared in scene coordinates.
  if (card == nullptr || below == nullptr || card == below || card->window() != below->window() ||
      !card->isVisible() || !valid()) {
    return {};
  }
  // Shown whole: nothing it or its holders fade lets what is under it through, and its sky (its
  // opaque ground) is on.
  for (const QQuickItem* item = card; item != nullptr; item = item->parentItem()) {
    // Opacity multiplies down the item tree, so one faded ancestor makes the whole card
    // see-through.
    if (item->opacity() < 1) return {};
  }
  const QVariant sky = card->property("showSky");
  // A card without a showSky property counts as having its sky on.
  if (sky.isValid() && !sky.toBool()) return {};
  if (!paintedAbove(card, below)) return {};
  // The band leaves out the rows with rounded corners, where what lies beneath shows through. With
  // a top margin of 16, a card height of 200 and radii of 12 it runs from 28 to 204.
  const double top = outer_.top + std::max(radii_.topLeft, radii_.topRight);
  const double bottom =
      outer_.top + layout_.cardHeight - std::max(radii_.bottomLeft, radii_.bottomRight);
  const double width = card->width() - outer_.left - outer_.right;
  if (bottom <= top || width <= 0) return {};
  return shownRectOf(card, QRectF(outer_.left, top, width, bottom - top));
}

void EntityCardState::setSettingsBox(Box* settings) {
  settings_ = settings;
  // Set even when the box given is null: settings() then answers null and no longer falls back to
  // the view's services.
  ownSettings_ = true;
  listenSettings();
  rebuild();
}

Box* EntityCardState::settings() const {
  return ownSettings_ ? settings_.data() : viewServices<TimeViewServices>(this).settings.data();
}

void EntityCardState::listenSettings() {
  // Dropped before the new box is looked up, so that a change to no box at all leaves no listener
  // on the old one.
  QObject::disconnect(settingsConnection_);
  if (Box* box = settings()) {
    settingsConnection_ = box->listen(this, [this](const QString&) { rebuild(); });
  }
}

void EntityCardState::setWallClocks(WallClocks& clocks) {
  listenClocks(clocks);
  rebuild();
}

void EntityCardState::listenClocks(WallClocks& clocks) {
  // The old listener goes while minute_ still names the clock it was added to; after the
  // reassignment it could not be removed.
  if (minute_ != nullptr) minute_->removeListener(minuteListener_);
  clocks_ = &clocks;
  minute_ = &clocks.of(WallClockMode::minute);
  // Live cards move on with every minute (the slider's sun, the sky's hour).
  minuteListener_ = minute_->addListener([this] { momentMoved(); });
}

const Clock& EntityCardState::clock() const {
  if (clocks_ != nullptr && clocks_->environment().clock != nullptr) {
    return *clocks_->environment().clock;
  }
  return Clock::system();
}

void EntityCardState::componentComplete() {
  complete_ = true;
  // Clocks given earlier through setWallClocks() stay; the shared ones only fill the gap.
  if (clocks_ == nullptr) listenClocks(WallClocks::shared());
  listenSettings();
  if (ThemeObject* theme = ThemeObject::of(this)) {
    themeConnection_ = connect(theme, &ThemeObject::themeChanged, this, [this] { rebuild(); });
  }
  // The scope found here stays the card's: a card being taken out of its list hangs nowhere.
  scope_ = LocalizationScope::of(context());
  if (scope_) connect(scope_, &LocalizationScope::localeChanged, this, [this] { rebuild(); });
  // Still stale only if a rebuild was asked for before there was an entity; otherwise the look has
  // been worked out already.
  if (stale_) rebuild();
}

void EntityCardState::setEntity(std::optional<Entity> entity) {
  if (entity_ == entity) return;
  entity_ = std::move(entity);
  // Makes rebuild() emit lookChanged() even if the new entity has the same titles and avatar as
  // the old. It is set before entityChanged(), whose listeners still find the former titles and
  // moment.
  entityDirty_ = true;
  emit entityChanged();
  rebuild();
}

QVariant EntityCardState::entityJson() const {
  if (!entity_) return {};
  return qmlFromJson(entity_->toJson());
}

void EntityCardState::setEntityJson(const QVariant& given) {
  setEntity(entityFromQml(given, "EntityCard"));
}

void EntityCardState::setCard(QQuickItem* card) {
  if (card_ == card) return;
  QObject::disconnect(cardParentConnection_);
  card_ = card;
  if (card != nullptr) {
    // Under a new parent a different store may be the nearest, and rebuild() looks it up again.
    cardParentConnection_ = connect(card, &QQuickItem::parentChanged, this, [this] { rebuild(); });
  }
  emit inputsChanged();
  rebuild();
}

void EntityCardState::setStore(TimeControlsStore* store) {
  if (store_ == store) return;
  store_ = store;
  emit inputsChanged();
  rebuild();
}

// The early return keeps a binding that delivers the same value from causing another rebuild. The
// value is stored before the signal, so listeners read the new input, though the layout follows
// only with rebuild().
#define MERIDALE_CARD_SETTER(Name, field, Type) \
  void EntityCardState::Name(Type value) {      \
    if (field == value) return;                 \
    field = value;                              \
    emit inputsChanged();                       \
    rebuild();                                  \
  }

MERIDALE_CARD_SETTER(setTitle, title_, const QVariant&)
MERIDALE_CARD_SETTER(setVisualDensity, visualDensity_, const QVariant&)
MERIDALE_CARD_SETTER(setHeight, height_, double)
MERIDALE_CARD_SETTER(setSliderHeight, sliderHeight_, double)
MERIDALE_CARD_SETTER(setTopWavePadding, topWavePadding_, double)
MERIDALE_CARD_SETTER(setBottomWavePadding, bottomWavePadding_, double)
MERIDALE_CARD_SETTER(setHorizontalPadding, horizontalPadding_, double)
MERIDALE_CARD_SETTER(setRounded, rounded_, bool)

void EntityCardState::setMargin(const QVariant& value) {
  // Unwrapped before the comparison and the storing, as edge() tests the stored value for being a
  // QVariantMap.
  const QVariant given = unwrapQml(value);
  if (margin_ == given) return;
  margin_ = given;
  emit inputsChanged();
  rebuild();
}

void EntityCardState::setBorderRadius(const QVariant& value) {
  const QVariant given = unwrapQml(value);
  if (borderRadius_ == given) return;
  borderRadius_ = given;
  emit inputsChanged();
  rebuild();
}

#undef MERIDALE_CARD_SETTER

void EntityCardState::resolveStore() {
  // A store set on the card wins; otherwise the search starts at the card item, or at this
  // object's parent while no card is set.
  TimeControlsStore* store =
      store_ ? store_.data() : nearestTimeControlsStore(card_ ? card_.data() : parent());
  // With the same store the existing connection stays, so repeated rebuilds don't add further
  // ones.
  if (resolved_ == store) return;
  QObject::disconnect(storeConnection_);
  resolved_ = store;
  if (store != nullptr) {
    storeConnection_ =
        connect(store, &TimeControlsStore::storeChanged, this, [this] { momentMoved(); });
  }
}

// Whether a new moment is worth working out now. Answers true where it can't tell, since a wrong
// no delays the update and a wrong yes only costs work.
bool EntityCardState::inView() const {
  const QQuickItem* card = card_.data();
  const QQuickWindow* window = card != nullptr ? card->window() : nullptr;
  // Without a window or while hidden there is no shown rectangle to judge by, so the moment is
  // kept current.
  if (window == nullptr || !card->isVisible()) return true;
  const QRectF shown = shownRectOf(card, card->boundingRect());
  if (shown.isEmpty()) return false;
  // Under a card that hides it whole, it shows nothing either.
  for (const QPointer<EntityCardState>& cover : coveringCards()) {
    if (cover.isNull() || cover == this) continue;
    // One cover has to hide all of the shown part by itself; two that hide half each don't count.
    if (cover->hiddenUnder(card).contains(shown)) return false;
  }
  return true;
}

void EntityCardState::momentMoved() {
  if (inView()) {
    rebuildMoment();
    return;
  }
  // Only the need is noted, not the moment: several ticks out of view end in one update, made for
  // the time at which the card comes back.
  momentWaits_ = true;
  watchView();
}

void EntityCardState::checkView() {
  // Runs on each scroll step and frame while a moment waits, so it leaves early when there is
  // nothing to do.
  if (!momentWaits_ || !inView()) return;
  momentWaits_ = false;
  stopWatchingView();
  rebuildMoment();
}

void EntityCardState::rebuildMoment() {
  // updateMoment() relies on what rebuild() prepares. Going through rebuild() also looks for a
  // store again and respects its wait for the entity.
  if (!built_ || !entity_ || !resolved_) {
    rebuild();
    return;
  }
  if (momentWaits_) {
    momentWaits_ = false;
    stopWatchingView();
  }
  updateMoment();
}

void EntityCardState::watchView() {
  // Already watching: a card out of view for ten minutes is told of ten ticks but connects once.
  if (!viewConnections_.empty()) return;
  // Looked up by its text, so checkView() has to stay a slot without parameters under this name;
  // otherwise the index is -1 and the scroll connections fail at run time, not at compile time.
  const QMetaMethod check = metaObject()->method(metaObject()->indexOfSlot("checkView()"));
  // Scrolled by its list, or moved in a frame by anything else.
  for (QQuickItem* above = card_ ? card_->parentItem() : nullptr; above != nullptr;
       above = above->parentItem()) {
    for (const char* moved : {"contentYChanged()", "contentXChanged()"}) {
      // Asking for the signal by name finds whichever ancestors scroll, without depending on their
      // types; the others answer -1.
      const int index = above->metaObject()->indexOfSignal(moved);
      if (index >= 0) {
        viewConnections_.push_back(connect(above, above->metaObject()->method(index), this, check));
      }
    }
  }
  if (QQuickWindow* window = card_ ? card_->window() : nullptr) {
    // Emitted for each frame before the scene graph is synchronized, so a card that an animation
    // or a new layout brings into view is caught as well.
    viewConnections_.push_back(
        connect(window, &QQuickWindow::afterAnimating, this, &EntityCardState::checkView));
  }
}

void EntityCardState::stopWatchingView() {
  for (const auto& connection : viewConnections_) QObject::disconnect(connection);
  // watchView() takes an empty list to mean that nothing is watched, so the list must be cleared
  // along with the connections.
  viewConnections_.clear();
}

VisualDensity EntityCardState::effectiveDensity() const {
  // The card's own density comes first, as a map with two axes or a number for both (-2 gives -2
  // and -2), then the theme's, and without a theme the default value.
  if (visualDensity_.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = visualDensity_.toMap();
    return {map.value("horizontal").toDouble(), map.value("vertical").toDouble()};
  }
  if (visualDensity_.isValid() && !visualDensity_.isNull()) {
    const double both = visualDensity_.toDouble();
    return {both, both};
  }
  if (const ThemeObject* theme = ThemeObject::of(context())) {
    return {theme->current().visualDensityHorizontal, theme->current().visualDensityVertical};
  }
  return {};
}

void EntityCardState::rebuild() {
  // Also while the card is made, once the entity is there: the card lists this state after the
  // views that read it and the entity first among its inputs, so the other inputs arrive before
  // it, the state works its look out once, and the views' bindings read it in their first pass,
  // with nothing left to do when the state completes.
  if (!complete_ && !entity_) {
    stale_ = true;
    return;
  }
  stale_ = false;
  built_ = true;
  // The updateMoment() at the end of either path brings the moment up to date, so a waiting one is
  // settled here.
  if (momentWaits_) {
    momentWaits_ = false;
    stopWatchingView();
  }
  // Comes before the tests of resolved_ below, which decide between a full look and an empty
  // moment.
  resolveStore();
  const VisualDensity density = effectiveDensity();
  const CardLayout layout =
      cardLayout(height_, sliderHeight_, topWavePadding_, bottomWavePadding_, density.vertical);
  const HeaderMetrics metrics = headerMetrics(density, horizontalPadding_);
  Edges outer;
  // A rounded card without a margin gets 16 on each side. A card that isn't rounded keeps zero
  // edges and radii even if a margin or radius is set.
  if (rounded_ && (!margin_.isValid() || margin_.isNull())) {
    outer = {16, 16, 16, 16};
  } else if (rounded_) {
    outer = {edge(margin_, "left"), edge(margin_, "top"), edge(margin_, "right"),
             edge(margin_, "bottom")};
  }
  Corners radii;
  if (rounded_) {
    radii = {edge(borderRadius_, "topLeft"), edge(borderRadius_, "topRight"),
             edge(borderRadius_, "bottomRight"), edge(borderRadius_, "bottomLeft")};
  }
  // Compared before the fields are overwritten; the signal waits until all five are stored, so a
  // handler never reads new metrics beside an old layout.
  const bool layoutMoved = density != density_ || layout != layout_ || metrics != metrics_ ||
                           outer != outer_ || radii != radii_;
  density_ = density;
  layout_ = layout;
  metrics_ = metrics;
  outer_ = outer;
  radii_ = radii;
  if (layoutMoved) emit layoutChanged();
  if (!entity_ || !resolved_) {
    // titles_ and avatar_ keep their former values on this path, but a change of entity, also to
    // none, is still told once.
    if (entityDirty_) {
      entityDirty_ = false;
      emit lookChanged();
    }
    updateMoment();
    return;
  }
  const Entity& entity = *entity_;
  const CardTitles titles = cardTitles(entity, title_.isValid() && !title_.isNull()
                                                   ? std::optional<QString>(title_.toString())
                                                   : std::nullopt);
  const AvatarLook avatar = avatarLook(entity);
  const bool lookMoved = entityDirty_ || titles != titles_ || avatar != avatar_;
  entityDirty_ = false;
  titles_ = titles;
  avatar_ = avatar;
  if (lookMoved) emit lookChanged();
  updateMoment();
}

void EntityCardState::updateMoment() {
  // Moving from an optional leaves it engaged with a moved-from value, so both branches below must
  // reset or assign moment_.
  const std::optional<CardMoment> before = std::move(moment_);
  const DifferenceChip chipBefore = chip_;
  if (!entity_ || !resolved_) {
    moment_.reset();
  } else {
    // A live card shows the minute its clock ticks on: every card of a list shows one instant
    // (and cards alike share their pictures), whenever within the minute each was made.
    const TimePoint minute = std::chrono::floor<std::chrono::minutes>(clock().now());
    moment_ = cardMoment(*entity_, *resolved_, minute);
    Box* box = settings();
    const bool showZero = box && box->getBool(AppNumberFormat::kShowZeroForNoDiffKey, false);
    // The scope stored at completion comes first; until then the context is used, as rebuild() can
    // run earlier.
    const QObject* scoped = scope_ ? static_cast<const QObject*>(scope_.data()) : context();
    const QString noDifference = AppLocalizations::of(scoped).entityNoTimeDifference();
    // Without a zone of the user's own, the device's stands in.
    const ZoneLocationPtr mine =
        resolved_->myLocation() ? resolved_->myLocation() : WorldMap::localLocation();
    // Taken at the shown instant, not at the present one, because offsets change over the year:
    // New York and London are usually five hours apart, but four for some weeks in March.
    chip_ = differenceChip(timeDifferenceAt(*mine, *moment_->zone, moment_->shown.instant),
                           AppNumberFormat::of(scoped, box), showZero, noDifference);
  }
  // Each group tells only when it moved (all of them the first time): a scrub's step moves the
  // moment alone, and the bindings on the rest are left alone.
  const bool first = !notifiedOnce_;
  notifiedOnce_ = true;
  // The test of presence has to come first: past it, a set `before` means that moment_ is set too,
  // and both can be dereferenced.
  const bool shownMoved =
      before.has_value() != moment_.has_value() || resolved_ != notifiedStore_ ||
      (before && (before->zone != moment_->zone || before->custom != moment_->custom ||
                  before->focal != moment_->focal));
  // A step that moves just the instant emits momentChanged() without changed(); one that also
  // flips `custom` emits both.
  const bool instantMoved =
      before.has_value() != moment_.has_value() || (before && !sameMoment(*before, *moment_));
  notifiedStore_ = resolved_;
  if (shownMoved || first) emit changed();
  if (instantMoved || first) emit momentChanged();
  if (chip_ != chipBefore || first) emit chipChanged();
}

QString EntityCardState::entityId() const {
  return entity_ ? QString::fromStdString(entity_->id()) : QString();
}

QString EntityCardState::zoneName() const {
  return moment_ && moment_->zone ? QString::fromStdString(moment_->zone->name()) : QString();
}

double EntityCardState::shownHour() const {
  if (!moment_) return kNaN;
  // Fractions of a second are cut off before the division: 14:30 is 52200 s and gives 14.5.
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::seconds>(moment_->shown.local.timeOfDay())
                 .count()) /
         3600.0;
}

QVariant EntityCardState::selector() const {
  if (!moment_ || !moment_->selector) return {};
  return *moment_->selector;
}

QVariant EntityCardState::sunrise() const {
  // Read from the entity's own location and not from moment_, so it is there without a store.
  // Invalid when there is no entity or the location has no sun day.
  return entity_ ? millis(dayEvent(*entity_->userLocation(), &SunDay::sunrise)) : QVariant();
}

QVariant EntityCardState::noon() const {
  return entity_ ? millis(dayEvent(*entity_->userLocation(), &SunDay::noon)) : QVariant();
}

QVariant EntityCardState::sunset() const {
  return entity_ ? millis(dayEvent(*entity_->userLocation(), &SunDay::sunset)) : QVariant();
}

double EntityCardState::sunriseHour() const {
  // Taken from LocationSky and not through dayEvent(), so a change to the source of sunrise()
  // doesn't reach this value.
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).sunrise : kNaN;
}

double EntityCardState::noonHour() const {
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).noon : kNaN;
}

double EntityCardState::sunsetHour() const {
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).sunset : kNaN;
}

QDateTime EntityCardState::fixedTime() const {
  // A live card has no fixed time and gives an invalid QDateTime.
  if (!moment_ || !moment_->custom) return {};
  // The bare count is passed as milliseconds, so TimePoint has to tick in milliseconds.
  return QDateTime::fromMSecsSinceEpoch(moment_->shown.instant.time_since_epoch().count(), Qt::UTC);
}

void EntityCardState::slide(double fraction) {
  if (!entity_ || !resolved_) return;
  pinSliderFraction(*resolved_, *entity_, fraction, clock());
}

void EntityCardState::slideEnded(const QVariant& fraction) {
  if (!entity_ || !resolved_) return;
  // Null or undefined asks for a reset and reaches the store as nullopt; 0 is an ordinary
  // fraction, the slider's start.
  const bool reset = !fraction.isValid() || fraction.isNull();
  pinSliderFraction(*resolved_, *entity_,
                    reset ? std::nullopt : std::optional<double>(fraction.toDouble()), clock());
}

QVariantMap EntityCardState::beginPick() const {
  // pinPicked() ignores an empty map, so a pick begun without an entity or store changes nothing
  // if its result is handed back.
  if (!entity_ || !resolved_) return {};
  feedback(HapticFeedbackType::click);
  const LocalDateTime t = pickerInitialTime(*entity_, *resolved_, clock());
  // The keys are those that DateTimePickerState takes as initialDateTime and that pinPicked()
  // reads back, so a rename has to be made in all three places.
  return {{"year", t.year},
          {"month", t.month},
          {"day", t.day},
          {"hour", t.hour},
          {"minute", t.minute},
          {"secondPass", pickerStartsOnSecondPass(*entity_, *resolved_, clock())}};
}

void EntityCardState::pinPicked(const QVariantMap& picked) {
  if (!entity_ || !resolved_ || picked.isEmpty()) return;
  LocalDateTime t;
  // A missing key reads as 0, so the map has to be complete.
  t.year = picked.value("year").toInt();
  t.month = picked.value("month").toInt();
  t.day = picked.value("day").toInt();
  t.hour = picked.value("hour").toInt();
  t.minute = picked.value("minute").toInt();
  // secondPass tells apart the two instants of a repeated reading, such as 1:30 on a night when
  // clocks go back from 2:00 to 1:00; a missing key means the first.
  pinPickedTime(*resolved_, *entity_, t, clock(), picked.value("secondPass").toBool());
}

void EntityCardState::attachClock(QObject* clock) const {
  // Null or an object of another type casts to null and is left alone.
  auto* state = qobject_cast<ClockWidgetState*>(clock);
  if (state == nullptr || !moment_) return;
  // The zone is handed over once per call, so a clock attached earlier doesn't follow when the
  // card's zone changes.
  state->setZoneLocation(moment_->zone);
}

void EntityCardState::attachPicker(QObject* picker) const {
  auto* state = qobject_cast<DateTimePickerState*>(picker);
  if (state == nullptr || !moment_) return;
  // With the zone the picker can find repeated readings and offer both passes; without one it
  // treats each reading as a single instant.
  state->setZone(moment_->zone);
}

}  // namespace meridale
