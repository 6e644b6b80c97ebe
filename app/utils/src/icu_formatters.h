#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "core/time/local_date_time.h"

namespace meridale::icu_formatters {

// Formatters are built once per locale (and pattern) and kept: building one costs far more than
// using it. All of them write Latin digits, whatever the locale's default numbering system; the
// digit mapping after them decides what the user sees. UI thread only.
QString formatInteger(const std::string& localeTag, std::int64_t value);
QString formatPercent(const std::string& localeTag, double fraction);

// The wall-clock fields formatted with `pattern` as if they were UTC, so the formatting library
// never applies zone rules of its own.
QString formatDate(const std::string& localeTag, const QString& pattern,
                   const LocalDateTime& local);
// The locale's own pattern for a CLDR skeleton ("MMMEd", "yMMMd").
QString bestPattern(const std::string& localeTag, const QString& skeleton);
// The locale's name of a date field ("day", "hour", "minute", "AM/PM" in English), as
// UDateTimePatternField names it.
QString fieldDisplayName(const std::string& localeTag, int field);
// Reads a text written with `pattern`; false when it does not match it as a whole.
bool parseDate(const std::string& localeTag, const QString& pattern, const QString& text,
               LocalDateTime& result);

}  // namespace meridale::icu_formatters
