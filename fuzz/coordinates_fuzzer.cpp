// Text typed into the place search or the coordinate dialog, read for coordinates. Whatever the
// text, the reader gives no number or at least two, and every number is finite.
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
  return 0;
}
