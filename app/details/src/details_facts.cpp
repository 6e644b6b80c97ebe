/*
 * Words coordinates, zone names, location kinds and tag counts for the details views. Coordinates
 * are built up from single values to a pair to the field's text, and a location's kind goes from
 * its runtime type to a key and from there to the localized label.
 */
#include "details/details_facts.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <core/location/abbr_group_model.h>
#include <core/location/country_model.h>
#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <core/location/timezone_offset_model.h>
#include <l10n/app_localizations.h>

namespace meridale {

QString formatCoordinate(double value) {
  // Fixed notation without a precision is the shortest text that reads back to the same double.
  std::array<char, 400> buffer{};
  // The largest finite double has 309 digits in fixed notation, which fits the buffer.
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc()) return QString::number(value, 'g', 17);
  QString text = QString::fromLatin1(buffer.data(), static_cast<int>(end - buffer.data()));
  // Whole numbers get a decimal part: 12 becomes "12.0", while 51.5 stays as it is. The letters
  // keep "nan" and "inf" from getting one.
  if (!text.contains(u'.') && !text.contains(u'n') && !text.contains(u'i'))
    text += QStringLiteral(".0");
  return text;
}

QString formatCoordinates(double latitude, double longitude) {
  return formatCoordinate(latitude) + QStringLiteral(", ") + formatCoordinate(longitude);
}

QString coordinatesFieldText(std::optional<double> latitude, std::optional<double> longitude) {
  if (!latitude || !longitude) return {};
  return formatCoordinates(*latitude, *longitude);
}

// Keeps the region, unlike referenceDisplayName: "America/New_York" reads "America/New York".
QString zoneDisplayText(std::string_view zoneName) {
  QString text = QString::fromUtf8(zoneName.data(), static_cast<int>(zoneName.size()));
  text.replace(u'_', u' ');
  return text;
}

// The keys are string literals, so the returned views stay valid. A kind not listed here gives
// nullopt and ends up with an empty label.
std::optional<std::string_view> locationKindLabelKey(const LocationModel& location) {
  if (const auto* offset = dynamic_cast<const TimezoneOffsetModel*>(&location)) {
    // "UTC+05:30" names an offset; "IST" is an abbreviation.
    const std::string name = offset->name();
    const bool digits =
        std::any_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? "entityLocationTypeOffset" : "entityLocationTypeAbbreviation";
  }
  if (dynamic_cast<const AbbrGroupModel*>(&location)) return "entityLocationTypeAbbreviation";
  if (dynamic_cast<const GeoNameModel*>(&location)) return "entityLocationTypeCity";
  if (dynamic_cast<const TimezoneModel*>(&location)) return "entityTimezoneLabel";
  if (dynamic_cast<const CountryModel*>(&location)) return "entityLocationTypeCountry";
  return std::nullopt;
}

QString locationKindLabel(const LocationModel& location, const AppLocalizations& texts) {
  const auto key = locationKindLabelKey(location);
  if (!key) return {};
  if (*key == "entityLocationTypeOffset") return texts.entityLocationTypeOffset();
  if (*key == "entityLocationTypeAbbreviation") return texts.entityLocationTypeAbbreviation();
  if (*key == "entityLocationTypeCity") return texts.entityLocationTypeCity();
  if (*key == "entityTimezoneLabel") return texts.entityTimezoneLabel();
  // Country is what remains after the checks above; a key added to locationKindLabelKey needs its
  // own line here or it would read as a country.
  return texts.entityLocationTypeCountry();
}

QString tagCountText(int count, const QString& countText, const AppLocalizations& texts) {
  return count == 0 ? texts.entityNoTags() : texts.entityTagCount(count, countText);
}

}  // namespace meridale
