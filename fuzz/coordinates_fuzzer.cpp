// Text typed into the place search or the coordinate dialog, read for coordinates. Whatever the
// text, the reader gives no number or at least two, and every number is finite. A latitude and a
// longitude the dialog accepts are stored and shown again in the dialog's field as the details
// write them; that text reads back to the same two numbers.
#include <details/coordinate_validator.h>
#include <details/details_facts.h>
#include <services_system/coordinates.h>

#include <cmath>
#include <string>

#include "fuzz_support.h"

using namespace meridale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::text(data, size);
  const QString text = QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()));
  const std::vector<double> numbers = extractCoordinates(text);
  fuzz::check(numbers.size() != 1, "a single number", input);
  for (double number : numbers) fuzz::check(std::isfinite(number), "a number not finite", input);

  const auto accepted = parseCoordinates(text);
  fuzz::check(accepted.has_value() == !validateCoordinates(text),
              "accepted coordinates the validator refuses", input);
  if (!accepted) return 0;
  fuzz::check(
      numbers.size() == 2 && numbers[0] == accepted->first && numbers[1] == accepted->second,
      "the dialog read other numbers than the text holds", input);
  const QString shown = coordinatesFieldText(accepted->first, accepted->second);
  const auto again = parseCoordinates(shown);
  fuzz::check(again && again->first == accepted->first && again->second == accepted->second &&
                  std::signbit(again->first) == std::signbit(accepted->first) &&
                  std::signbit(again->second) == std::signbit(accepted->second),
              "shown coordinates read back otherwise", shown.toStdString());
  return 0;
}
