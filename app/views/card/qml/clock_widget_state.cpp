/*
 * Keeps the texts of a clock up to date by listening to a wall clock, but only while the component
 * is complete, no fixed time is set and the item can be seen. syncClock decides on the listening
 * and rebuild works out the texts. syncClock rebuilds by itself when it switches, so callers that
 * need new texts rebuild only when it returns false. The format and the seconds setting are cached
 * together, and whatever may change them has to drop the cache before the next rebuild.
 */
#include "clock_widget_state.h"

#include <QQuickWindow>

#include <box_store/box.h>
#include <core/time/world_map.h>
#include <l10n/localization_scope.h>
#include <state/view_scope.h>
#include <utils/app_date_format.h>
#include <views/time_view_services.h>

namespace meridale {

namespace {

constexpr const char* kShowSecondsKey = "show_seconds";

}  // namespace

ClockWidgetState::ClockWidgetState(QObject* parent) : QObject(parent) {}

ClockWidgetState::~ClockWidgetState() {
  // The wall clock's callback captures this object, so it is taken off before the object is gone.
  if (attached_ != nullptr) attached_->removeListener(listener_);
}

void ClockWidgetState::setSettingsBox(Box* settings) {
  settings_ = settings;
  ownSettings_ = true;
  format_.reset();
  listenSettings();
  rebuild();
}

Box* ClockWidgetState::settings() const {
  // Once a box was given, even a null one, the view's services are no longer asked.
  return ownSettings_ ? settings_.data() : viewServices<TimeViewServices>(this).settings.data();
}

void ClockWidgetState::listenSettings() {
  // The old connection goes first, so a replaced box can no longer trigger rebuilds.
  QObject::disconnect(settingsConnection_);
  if (Box* box = settings()) {
    settingsConnection_ = box->listen(this, [this](const QString&) {
      // Dropped before syncClock, which may rebuild at once and would then still use the old
      // seconds setting.
      format_.reset();
      if (!syncClock()) rebuild();
    });
  }
}

void ClockWidgetState::setWallClocks(WallClocks& clocks) {
  // The listener id belongs to a clock of the old set, so it is removed there; with attached_
  // null, syncClock can then pick from the new set.
  if (attached_ != nullptr) attached_->removeListener(listener_);
  attached_ = nullptr;
  clocks_ = &clocks;
  if (!syncClock()) rebuild();
}

WallClocks& ClockWidgetState::clocks() const {
  return clocks_ != nullptr ? *clocks_ : WallClocks::shared();
}

WallClockMode ClockWidgetState::mode() const {
  const Box* box = settings();
  return box && box->getBool(kShowSecondsKey, false) ? WallClockMode::second
                                                     : WallClockMode::minute;
}

void ClockWidgetState::componentComplete() {
  complete_ = true;
  listenSettings();
  // The language's box entry changes before the scope takes the new locale: a pinned time, which
  // no tick redraws, takes the new digits and date from the scope's change.
  QObject::disconnect(scopeConnection_);
  if (LocalizationScope* scope = LocalizationScope::of(item_ ? static_cast<QObject*>(item_) : this))
    scopeConnection_ = connect(scope, &LocalizationScope::localeChanged, this, [this] {
      format_.reset();
      rebuild();
    });
  // A zone set before completion lets rebuild run and cache a format early, so it is looked up
  // anew here.
  format_.reset();
  if (!syncClock()) rebuild();
}

void ClockWidgetState::setItem(QQuickItem* item) {
  if (item_ == item) return;
  format_.reset();
  QObject::disconnect(visibleConnection_);
  QObject::disconnect(windowConnection_);
  QObject::disconnect(windowVisibility_);
  item_ = item;
  if (item != nullptr) {
    visibleConnection_ = connect(item, &QQuickItem::visibleChanged, this, [this] { syncClock(); });
    const auto followWindow = [this] {
      // Another window may lie in another language's scope.
      format_.reset();
      // This connection belongs to the window left behind, whose visibility no longer matters.
      QObject::disconnect(windowVisibility_);
      if (item_ && item_->window()) {
        windowVisibility_ =
            connect(item_->window(), &QWindow::visibleChanged, this, [this] { syncClock(); });
      }
      syncClock();
    };
    windowConnection_ = connect(item, &QQuickItem::windowChanged, this, followWindow);
    // windowChanged tells only of later moves, so the window the item already has is taken up
    // here.
    followWindow();
  }
  emit inputsChanged();
}

void ClockWidgetState::setTimeZone(const QString& value) {
  if (timeZone_ == value) return;
  timeZone_ = value;
  zone_ = value.isEmpty() ? nullptr : WorldMap::findLocation(value.toStdString());
  emit inputsChanged();
  rebuild();
}

void ClockWidgetState::setZoneLocation(std::shared_ptr<const TimeZoneLocation> location) {
  if (givenZone_ == location) return;
  givenZone_ = std::move(location);
  rebuild();
}

void ClockWidgetState::setFixedTime(const QDateTime& value) {
  if (fixedTime_ == value) return;
  fixedTime_ = value;
  emit inputsChanged();
  if (!syncClock()) rebuild();
}

void ClockWidgetState::setShowDate(bool value) {
  if (showDate_ == value) return;
  showDate_ = value;
  emit inputsChanged();
  rebuild();
}

void ClockWidgetState::setMarkOtherDay(bool value) {
  if (markOtherDay_ == value) return;
  markOtherDay_ = value;
  emit inputsChanged();
  rebuild();
}

bool ClockWidgetState::syncClock() {
  // A clock without an item counts as shown.
  const bool shown = item_ == nullptr || (item_->isVisible() && item_->window() != nullptr &&
                                          item_->window()->isVisible());
  const bool wanted = complete_ && !fixedTime_.isValid() && shown;
  // mode() reads the box afresh, so a changed seconds setting picks its target here.
  WallClock* target = wanted ? &clocks().of(mode()) : nullptr;
  if (target == attached_) return false;
  if (attached_ != nullptr) attached_->removeListener(listener_);
  attached_ = target;
  if (target != nullptr) listener_ = target->addListener([this] { rebuild(); });
  emit followingChanged();
  rebuild();
  return true;
}

void ClockWidgetState::rebuild() {
  // While the clock is made, only once it knows its zone: its lines then take their texts in
  // their first pass, and the card lays out its header once.
  if (!complete_ && !givenZone_ && !zone_) return;
  // A clock being taken out of its window hangs nowhere: it keeps what it shows.
  const QObject* context = item_ ? static_cast<QObject*>(item_) : this;
  if (complete_ && item_ && !item_->window() && LocalizationScope::of(context) == nullptr) return;
  if (!format_) {
    const Box* box = settings();
    format_ = AppDateFormat::of(context, box);
    showSeconds_ = box && box->getBool(kShowSecondsKey, false);
  }
  const AppDateFormat& format = *format_;
  const WallClockMode clockMode = showSeconds_ ? WallClockMode::second : WallClockMode::minute;
  const ZonedDateTime viewer = attached_ ? attached_->value() : clocks().nowAt(clockMode);
  TimePoint instant = viewer.instant;
  // A fixed time is taken as an instant, in milliseconds since the epoch, which a zone below turns
  // into local time.
  if (fixedTime_.isValid())
    instant = TimePoint(std::chrono::milliseconds(fixedTime_.toMSecsSinceEpoch()));
  // In a zone at UTC+05:30 an instant of 20:00 UTC reads 01:30 of the next day. The viewer's own
  // day is passed to clockTexts beside it, so the two days can be told apart.
  const auto& zone = givenZone_ ? givenZone_ : zone_;
  const LocalDateTime shown = zone ? zone->at(instant).local : viewer.local;
  ClockTexts texts = clockTexts(shown, format, clockMode == WallClockMode::second, showDate_,
                                markOtherDay_, viewer.local.day);
  if (texts == texts_) return;
  // Compared before texts_ is overwritten, since the signals below depend on the difference.
  const bool time = texts.time != texts_.time || texts.seconds != texts_.seconds ||
                    texts.dayPeriod != texts_.dayPeriod;
  const bool date = texts.date != texts_.date || texts.otherDay != texts_.otherDay;
  texts_ = std::move(texts);
  QString spoken;
  for (const QString* part : {&texts_.time, &texts_.dayPeriod, &texts_.date}) {
    if (part->isEmpty()) continue;
    if (!spoken.isEmpty()) spoken += u' ';
    spoken += *part;
  }
  const bool said = spoken != spoken_;
  spoken_ = std::move(spoken);
  QString suffix = texts_.seconds + texts_.dayPeriod;
  const bool suffixed = suffix != suffix_;
  suffix_ = std::move(suffix);
  // The signals go out after all the texts are stored, so a handler that reads another text gets
  // the new one.
  if (time) emit timeTextsChanged();
  if (suffixed) emit suffixTextChanged();
  if (date) emit dateTextsChanged();
  if (said) emit spokenTextChanged();
}

}  // namespace meridale
