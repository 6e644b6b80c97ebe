#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QRegularExpression>

#include "core/model/abbr_utc_offset.h"

namespace meridale {

// The query pattern, in ECMAScript syntax: an abbreviation, an optional separator, then an
// optional signed offset such as "+5", "-3:30" or ":45". Anchored at the start only.
inline constexpr std::string_view abbrOffsetPattern =
    R"(^(?<abbr>[A-Za-z]+)(?:[ \/\\])?(?<offset>(?<sign>[+-])?\s?(?<hours>\d{0,2})((?:[.-\:])(?<minutes>\d{0,2}))?))";

// abbrOffsetPattern compiled once for the life of the process.
const QRegularExpression& abbrOffsetRegex();

// A parsed abbreviation query.
struct AbbrRegexResult {
  std::string abbr;                   // as typed, case kept
  std::optional<std::int64_t> hours;  // not clamped
  std::optional<std::int64_t> minutes;
  int sign = 1;                                       // -1 only for an ASCII "-"
  std::optional<std::chrono::minutes> roundedOffset;  // minutes brought down to 0 or 30
  std::optional<std::string> minutesText;             // two digits; after "." hour fractions
  std::optional<std::chrono::minutes> offset;

  bool hasOffset() const { return hours.has_value() || minutes.has_value(); }

  // The first match of abbrOffsetRegex in `text`, or none when it does not match.
  static std::optional<AbbrRegexResult> fromString(std::string_view text);
  // Throws std::invalid_argument("Invalid match") for a match without an abbreviation.
  static AbbrRegexResult fromMatch(const QRegularExpressionMatch& match);
};

// The named offsets that a query such as "IST", "est+2" or "PST -3:30" stands for: without an
// offset the table's own entries; with one, an entry per table entry shifted by it, then the
// table's entries at the shifted offsets. Never throws; unreadable text gives an empty list.
std::vector<AbbrUTCOffsetPtr> findRelatedAbbrUTCOffsets(std::string_view text);

}  // namespace meridale
