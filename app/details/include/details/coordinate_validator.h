#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace meridale {

class AppLocalizations;
class AppNumberFormat;

// Why a typed coordinates text is refused, checked in this order.
enum class CoordinateError {
  locationRequired,
  tooFewNumbers,
  tooManyNumbers,
  latitudeRange,
  longitudeRange
};

// None when the text holds exactly a latitude in -90..90 and a longitude in -180..180 (the
// bounds included), read as `extractCoordinates` reads free text.
std::optional<CoordinateError> validateCoordinates(const QString& text);
// The latitude and longitude of a text the validator accepts; none otherwise.
std::optional<std::pair<double, double>> parseCoordinates(const QString& text);

// The message under the field; the range messages carry their digits in `numbers`' system.
QString coordinateErrorText(CoordinateError error, const AppLocalizations& texts,
                            const AppNumberFormat& numbers);

}  // namespace meridale
