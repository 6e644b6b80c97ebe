/*
 * Checks typed text for a latitude followed by a longitude and words the refusal. parseCoordinates
 * accepts exactly what validateCoordinates passes, and coordinateErrorText turns an error into the
 * user's language.
 */
#include "details/coordinate_validator.h"

#include <vector>

#include <l10n/app_localizations.h>
#include <services_system/coordinates.h>
#include <utils/app_number_format.h>

namespace meridale {

// Reports the first rule broken. The count comes before the ranges, which index two numbers; 95
// and 200 report only the latitude.
std::optional<CoordinateError> validateCoordinates(const QString& text) {
  if (text.trimmed().isEmpty()) return CoordinateError::locationRequired;
  const std::vector<double> numbers = extractCoordinates(text);
  if (numbers.size() < 2) return CoordinateError::tooFewNumbers;
  if (numbers.size() > 2) return CoordinateError::tooManyNumbers;
  // Written as negated ranges so that a NaN is refused too.
  if (!(numbers[0] >= -90 && numbers[0] <= 90)) return CoordinateError::latitudeRange;
  if (!(numbers[1] >= -180 && numbers[1] <= 180)) return CoordinateError::longitudeRange;
  return std::nullopt;
}

std::optional<std::pair<double, double>> parseCoordinates(const QString& text) {
  // Passing validation guarantees exactly two numbers, so the indexes below exist.
  if (validateCoordinates(text)) return std::nullopt;
  const std::vector<double> numbers = extractCoordinates(text);
  return std::pair{numbers[0], numbers[1]};
}

QString coordinateErrorText(CoordinateError error, const AppLocalizations& texts,
                            const AppNumberFormat& numbers) {
  switch (error) {
    case CoordinateError::locationRequired:
      return texts.entityCoordinatesLocationRequired();
    case CoordinateError::tooFewNumbers:
      return texts.entityCoordinatesTooFewNumbers();
    case CoordinateError::tooManyNumbers:
      return texts.entityCoordinatesTooManyNumbers();
    case CoordinateError::latitudeRange:
      // The limits named in the range messages are shown in the locale's digits.
      return numbers.digits(texts.entityCoordinatesLatitudeRangeError());
    case CoordinateError::longitudeRange:
      return numbers.digits(texts.entityCoordinatesLongitudeRangeError());
  }
  // Reached only by a value outside the enumerators handled above.
  return {};
}

}  // namespace meridale
