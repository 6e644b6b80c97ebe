/*
 * Turns one entity, given as JSON, into what a passport card shows: the hours its sky is drawn
 * from, rows of daily events and the web address. The entity and an optional time controls store
 * are the only inputs, and the values are worked out afresh at each read. A new entity, a new
 * store or a change in the store emits one shared signal that tells the readers to ask again.
 */
#include "passport_state.h"

#include <cmath>
#include <limits>

#include <QJsonDocument>

#include <box_store/box.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <services/qml_values.h>
#include <state/view_scope.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>
#include <views/sky_timeline.h>
#include <views/time_view_services.h>

#include "share/passport_utils.h"
#include "share/share_texts.h"

namespace meridale {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

PassportState::PassportState(QObject* parent) : QObject(parent) {}

Box* PassportState::settingsBox(const QObject* view) {
  return viewServices<TimeViewServices>(view).settings.data();
}

// There is no check for an equal value, so each assignment parses again and emits, even with the
// same JSON.
void PassportState::setEntityJson(const QVariant& given) {
  const QVariant json = unwrapQml(given);
  entityJson_ = json;
  entity_ = entityFromQml(json, "Passport");  // one that cannot be read shows an empty card
  emit changed();
}

void PassportState::setStore(TimeControlsStore* store) {
  if (store_ == store) return;
  // Without this the former store would go on emitting changed() for a card that no longer reads
  // it. Null is allowed and leaves the card on the current time.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  // A moment pinned or let go moves the sky and the event rows with it.
  if (store_) connect(store_, &TimeControlsStore::storeChanged, this, &PassportState::changed);
  emit changed();
}

bool PassportState::hasSolarEvents() const {
  return entity_ && entity_->userLocation()->hasSolarEvents();
}

// Hours since midnight on the entity's own clock, cut to whole seconds: 06:30:45 is 23445 s, which
// gives 6.5125. The store's instant counts only while it is custom and holds a date-time;
// otherwise it is now. NaN means there is no entity.
double PassportState::shownHour() const {
  if (!entity_) return kNaN;
  const auto zone = entity_->userLocation()->locationOr();
  TimePoint instant = Clock::system().now();
  if (store_ && store_->isCustom()) {
    if (const auto custom = store_->customDateTime()) instant = custom->instant;
  }
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::seconds>(zone->localAt(instant).timeOfDay())
                 .count()) /
         3600.0;
}

double PassportState::sunriseHour() const {
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).sunrise : kNaN;
}
double PassportState::noonHour() const {
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).noon : kNaN;
}
double PassportState::sunsetHour() const {
  return entity_ ? LocationSky::skySolarEvents(*entity_->userLocation()).sunset : kNaN;
}

QVariantList PassportState::events() const {
  if (!entity_) return {};
  const AppLocalizations& texts = AppLocalizations::of(parent());
  const Box* box = settingsBox(this);
  const AppDateFormat dates = AppDateFormat::of(this, box);
  const AppNumberFormat numbers = AppNumberFormat::of(this, box);
  const LocationModel& location = *entity_->userLocation();
  const LocalDateTime today = location.locationOr()->localAt(Clock::system().now());

  // Splits the seconds since local midnight into clock fields on today's date at the entity's
  // place: 22530 becomes hour 6, minute 375 % 60 = 15 and second 30, so 06:15:30.
  auto row = [&](const QString& label, const char* icon, std::chrono::seconds event) {
    LocalDateTime at = today;
    at.hour = static_cast<int>(event.count() / 3600);
    at.minute = static_cast<int>((event.count() / 60) % 60);
    at.second = static_cast<int>(event.count() % 60);
    at.millisecond = 0;
    const EventTimes times = calculateEventTimes(*entity_, event);
    return QVariantMap{{"label", label},
                       {"icon", QString::fromLatin1(icon)},
                       {"time", dates.time(at)},
                       {"last", texts.entityUiEventLast(formatDuration(times.last, numbers))},
                       {"next", texts.entityUiEventNext(formatDuration(times.next, numbers))}};
  };
  QVariantList rows{row(texts.entityUiMidnight(), "moon-01", std::chrono::seconds(0))};
  // Midnight needs no sun data and always has its row. The check guards the three dereferences
  // below, so a place without solar events gets that single row.
  if (location.hasSolarEvents()) {
    rows << row(texts.entitySunriseLabel(), "sunrise", *location.sunrise())
         << row(texts.entityHighNoonLabel(), "sun", *location.noon())
         << row(texts.entitySunsetLabel(), "sunset", *location.sunset());
  }
  return rows;
}

// Drops the scheme for display, so the result is text to read and not a link to open.
QString PassportState::webAddress() const {
  QString address = defaultWebAppUrl();
  address.remove(QStringLiteral("https://"));
  return address;
}

TimeControlsStore* PassportState::storeAbove(QQuickItem* item) const {
  return item ? nearestTimeControlsStore(item) : nullptr;
}

}  // namespace meridale
