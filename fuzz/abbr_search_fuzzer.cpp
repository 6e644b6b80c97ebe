// The abbreviation and offset search over typed text ("IST", "est+2", "PST -3:30"). It never
// throws; what it finds are whole entries, and with an offset the first of them are the query's
// own entries shifted by that offset. A result is kept in a saved location, so it must read back
// from its written form.
#include <core/resources/abbr_offset_search.h>
#include <core/resources/abbr_utc_offsets.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "fuzz_support.h"

using namespace meridale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::text(data, size);
  std::optional<AbbrRegexResult> query;
  std::vector<AbbrUTCOffsetPtr> found;
  try {
    query = AbbrRegexResult::fromString(text);
    found = findRelatedAbbrUTCOffsets(text);
  } catch (const std::exception& error) {
    fuzz::fail("abbreviation search threw", error.what());
  }
  if (query) {
    fuzz::check(!query->abbr.empty(), "a match without an abbreviation");
    fuzz::check(query->sign == 1 || query->sign == -1, "sign other than +1 or -1");
    if (query->hasOffset()) {
      fuzz::check(query->offset.has_value() && query->roundedOffset.has_value(),
                  "an offset query without its offsets");
      fuzz::check(std::abs(query->offset->count()) <= 24 * 60 + 99, "offset out of range");
    }
  }
  for (const auto& entry : found) {
    fuzz::check(entry != nullptr, "a result that is no entry");
    fuzz::check(!entry->abbr().empty() && !entry->utcOffset().empty(), "an empty result");
    try {
      fuzz::check(AbbrUTCOffset::fromJson(entry->toJson()) == *entry,
                  "result changed when read back", entry->toJson().dump());
    } catch (const DecodingError& error) {
      fuzz::fail("result refused when read back", entry->toJson().dump() + ": " + error.what());
    }
  }
  return 0;
}
