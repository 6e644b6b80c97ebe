/*
 * Turns one location model into the texts, chips and clock values that a search result tile shows.
 * The constructor picks the texts by the model's concrete class, and a country whose zone count is
 * not one also gets a child result per zone. Afterwards the expansion flag and the clock values
 * are what change: toggleExpanded flips the first, refreshClock recomputes the others and signals
 * when one differs. choice leads back from a tile, or from one zone within it, to the model to
 * select.
 */
#include "search/location_result.h"

#include <QStringList>

#include <cmath>

#include <core/location/abbr_group_model.h>
#include <core/location/country_model.h>
#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <core/location/timezone_offset_model.h>
#include <core/time/world_map.h>
#include <l10n/app_localizations.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

namespace meridale {

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// Makes a zone id readable: "America/New_York" becomes "America/New York". The result is for
// display and can no longer be looked up as a zone.
QString spaced(const std::string& zone) {
  return qs(zone).replace(u'_', u' ');
}

// Gives fractional hours, so 23400 seconds become 6.5. An absent time becomes kNoHour.
double hours(const std::optional<std::chrono::seconds>& time) {
  return time ? static_cast<double>(time->count()) / 3600.0 : LocationResult::kNoHour;
}

}  // namespace

// Joins the intermediate names and the country with commas. Without intermediate names the country
// stands alone, and it is dropped when it equals the place name: Singapore in Singapore gets no
// subtitle. Any model that is not a GeoNameModel gives an empty string.
QString geoNameSubtitle(const LocationModel& model) {
  const auto* place = dynamic_cast<const GeoNameModel*>(&model);
  if (place == nullptr) return {};
  const QString country = place->country() ? qs(*place->country()) : qs(place->countryCode());
  QStringList parts;
  for (const auto& name : place->intermediateNames()) parts << qs(name);
  if (!parts.isEmpty()) return parts.join(QStringLiteral(", ")) + QStringLiteral(", ") + country;
  if (place->country() && *place->country() == place->placeName()) return {};
  return country;
}

// The model must not be null, as its type is read at once. kind_ reads model_ and not the
// parameter, which has been moved from by then, so model_ has to be initialised first.
LocationResult::LocationResult(LocationModelPtr model, const AppLocalizations& texts,
                               const AppNumberFormat& numbers, QObject* parent)
    : QObject(parent), model_(std::move(model)), kind_(qs(model_->type())) {
  sunrise_ = hours(model_->sunrise());
  noon_ = hours(model_->noon());
  sunset_ = hours(model_->sunset());
  if (const auto* zone = dynamic_cast<const TimezoneModel*>(model_.get())) {
    title_ = spaced(zone->timezone());
    subtitle_ = texts.entityTimezoneLabel();
  } else if (const auto* offset = dynamic_cast<const TimezoneOffsetModel*>(model_.get())) {
    title_ = qs(offset->utcOffset().abbr());
    subtitle_ = qs(offset->utcOffset().name());
    chipText_ = texts.entityUiUtcOffset();
  } else if (const auto* place = dynamic_cast<const GeoNameModel*>(model_.get())) {
    title_ = qs(place->placeName());
    subtitle_ = geoNameSubtitle(*place);
    thirdLine_ = spaced(place->timezone());
    chipText_ = texts.entityUiSolarEvents();
    chipIcon_ = QStringLiteral("wb_sunny");
  } else if (const auto* group = dynamic_cast<const AbbrGroupModel*>(model_.get())) {
    title_ = qs(group->label()).replace(u'/', QStringLiteral(" / "));
    subtitle_ = qs(group->fullName());
    thirdLine_ = spaced(group->timezone());
    chipText_ = texts.entityUiAutoDaylightSaving();
    chipIcon_ = QStringLiteral("brightness_auto");
    recommendedText_ = texts.entityUiRecommended();
  } else if (const auto* country = dynamic_cast<const CountryModel*>(model_.get())) {
    const Country& c = country->country();
    title_ = qs(c.name());
    if (c.continent()) continent_ = qs(c.continent()->name());
    countryChipText_ = texts.entityUiCountry();
    zoneCount_ = static_cast<int>(c.timezones().size());
    // With a single zone the tile stands for that zone itself: the zone takes the subtitle and the
    // continent moves to the third line.
    if (zoneCount_ == 1) {
      subtitle_ = spaced(country->timezone());
      thirdLine_ = continent_;
      chipText_ = texts.entityUiSolarEvents();
      chipIcon_ = QStringLiteral("wb_sunny");
    } else {
      subtitle_ = continent_;
      zoneCountText_ = texts.entityUiTimezoneCount(zoneCount_, numbers.integer(zoneCount_));
      for (std::string_view zone : c.timezones()) {
        // Passing this as parent ties the zone tiles' lifetime to the country tile. Each holds a
        // TimezoneModel and takes the first branch, so the nesting ends after one level.
        zones_.push_back(new LocationResult(
            std::make_shared<const TimezoneModel>(std::string(zone)), texts, numbers, this));
      }
    }
    // Up to three zones start expanded, four or more start collapsed.
    expanded_ = zoneCount_ < 4;
  }
}

// An index outside the zones, such as -1, selects the tile's own model; a valid one gives a copy
// of the country set to that zone.
LocationModelPtr LocationResult::choice(int zoneIndex) const {
  const auto* country = dynamic_cast<const CountryModel*>(model_.get());
  if (country == nullptr || zoneIndex < 0 || zoneIndex >= zones_.size()) return model_;
  const auto& zone = static_cast<const LocationResult*>(zones_[zoneIndex])->model();
  return country->copyWith(static_cast<const TimezoneModel&>(*zone).timezone());
}

// Collapsed, the list keeps the share of three zones: with 12 zones the factor is 3 / 12 = 0.25.
double LocationResult::heightFactor() const {
  if (expanded_ || zoneCount_ < 4) return 1.0;
  return 3.0 / zoneCount_;
}

void LocationResult::toggleExpanded() {
  if (!expandable()) return;
  expanded_ = !expanded_;
  emit expandedChanged();
}

void LocationResult::refreshClock(TimePoint now, int viewerDay, const AppDateFormat& format,
                                  bool showSeconds) {
  // The zones go first, because the early return below concerns this tile alone.
  for (QObject* zone : zones_)
    static_cast<LocationResult*>(zone)->refreshClock(now, viewerDay, format, showSeconds);
  const auto location = model_->locationOr(WorldMap::utc());
  const LocalDateTime local = location->localAt(now);
  const QString time = format.timeWithoutDayPeriod(local);
  const QString seconds = showSeconds ? format.secondsSuffix(local) : QString();
  const QString period = format.use24HourFormat() ? QString() : format.dayPeriodSuffix(local);
  const bool otherDay = local.day != viewerDay;
  // 18:45:36 gives 18 + 0.75 + 0.01 = 18.76.
  const double hour = local.hour + local.minute / 60.0 + local.second / 3600.0;
  if (time == timeText_ && seconds == secondsText_ && period == dayPeriodText_ &&
      otherDay == otherDay_ && hour == skyHour_)
    return;
  timeText_ = time;
  secondsText_ = seconds;
  dayPeriodText_ = period;
  otherDay_ = otherDay;
  skyHour_ = hour;
  emit clockChanged();
}

}  // namespace meridale
