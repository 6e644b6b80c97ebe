#pragma once

#include <QString>

#include <optional>
#include <string_view>

#include <core/location/location_model.h>

namespace meridale {

class AppLocalizations;

// A coordinate in the shortest decimal form that reads back to the same number, never in
// exponent form; whole numbers keep one decimal zero ("2.0").
QString formatCoordinate(double value);
// "48.8566, 2.3522".
QString formatCoordinates(double latitude, double longitude);
// The coordinates field's first text: both numbers joined by ", " when both are given, else "".
QString coordinatesFieldText(std::optional<double> latitude, std::optional<double> longitude);

// A zone name as the facts show it: "America/New_York" reads "America/New York".
QString zoneDisplayText(std::string_view zoneName);

// The catalogue key of the label that names a location's kind: "entityLocationTypeOffset",
// "entityLocationTypeAbbreviation", "entityLocationTypeCity", "entityTimezoneLabel" or
// "entityLocationTypeCountry"; none for a kind the details do not name.
std::optional<std::string_view> locationKindLabelKey(const LocationModel& location);
// The same label in `texts`; empty for none.
QString locationKindLabel(const LocationModel& location, const AppLocalizations& texts);

// The tags row's count: "None" for no tags, else "1 tag", "3 tags" with the count written by the
// caller (native digits where the user asks for them).
QString tagCountText(int count, const QString& countText, const AppLocalizations& texts);

}  // namespace meridale
