/*
 * Formats integers, fractions and wall-clock dates for a locale through ICU, and reads dates back
 * from text. The public functions convert between QString and ICU strings at the edges and do the
 * work with a formatter from numberFormat() or dateFormat(), or with a short-lived pattern
 * generator. Formatters and looked-up strings stay in function-local static maps keyed by locale
 * tag plus kind, pattern, skeleton or field; the maps take no lock and drop no entries.
 * formatDate() and parseDate() share one formatter per key, so both work in the same UTC calendar.
 */
#include "icu_formatters.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace meridale::icu_formatters {
namespace {

using std::chrono::milliseconds;

// Lengths on both sides count UTF-16 code units, so a character outside the basic plane counts as
// two and survives the round trip.
icu::UnicodeString toUnicode(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<int32_t>(text.size()));
}

// ICU's buffer need not end in a zero, so the length has to be passed along.
QString toQString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The locale with Latin digits forced: some locales ("ar", "fa") default to native ones.
icu::Locale latinLocale(const std::string& localeTag) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(localeTag, status);
  // A tag ICU cannot read falls back to the root locale, so it yields neutral formats here rather
  // than an exception.
  if (U_FAILURE(status) || locale.isBogus()) locale = icu::Locale::getRoot();
  // ICU calls do nothing when handed a failed status. Without this reset the root fallback would
  // miss its digit keyword.
  status = U_ZERO_ERROR;
  // The legacy spelling of "nu": the same keyword, without loading ICU's table of Unicode keys
  // (about 20 ms on the first clock of a start).
  locale.setKeywordValue("numbers", "latn", status);
  return locale;
}

// ICU owns the zone that getGMT() returns; the clone is what the static pointer may own.
const icu::TimeZone& utcZone() {
  static const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::getGMT()->clone());
  return *zone;
}

enum class NumberKind { decimal, percent };

icu::NumberFormat& numberFormat(const std::string& localeTag, NumberKind kind) {
  static std::map<std::pair<std::string, NumberKind>, std::unique_ptr<icu::NumberFormat>> cache;
  auto key = std::make_pair(localeTag, kind);
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = latinLocale(localeTag);
  std::unique_ptr<icu::NumberFormat> format(
      kind == NumberKind::decimal ? icu::NumberFormat::createInstance(locale, status)
                                  : icu::NumberFormat::createPercentInstance(locale, status));
  // Throwing before the insertion keeps a failed format out of the cache, so a later call with the
  // same key tries again.
  if (U_FAILURE(status) || !format) {
    throw std::runtime_error("no number format for locale " + localeTag);
  }
  return *cache.emplace(std::move(key), std::move(format)).first->second;
}

icu::SimpleDateFormat& dateFormat(const std::string& localeTag, const QString& pattern) {
  static std::map<std::pair<std::string, QString>, std::unique_ptr<icu::SimpleDateFormat>> cache;
  auto key = std::make_pair(localeTag, pattern);
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  UErrorCode status = U_ZERO_ERROR;
  auto format =
      std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), latinLocale(localeTag), status);
  if (U_FAILURE(status)) throw std::runtime_error("bad date pattern for locale " + localeTag);
  // The proleptic Gregorian calendar in UTC: wall-clock fields in, the same fields out.
  auto calendar = std::make_unique<icu::GregorianCalendar>(utcZone(), status);
  calendar->setGregorianChange(-std::numeric_limits<double>::infinity(), status);
  // The format takes ownership of the calendar. The zone and leniency set below apply to the
  // calendar in use, so they must come after this call or they would land on the one being
  // replaced.
  format->adoptCalendar(calendar.release());
  format->setTimeZone(utcZone());
  // Strict parsing makes parseDate() refuse February 30 instead of rolling it over into March.
  format->setLenient(false);
  return *cache.emplace(std::move(key), std::move(format)).first->second;
}

}  // namespace

QString formatInteger(const std::string& localeTag, std::int64_t value) {
  icu::UnicodeString out;
  numberFormat(localeTag, NumberKind::decimal).format(static_cast<int64_t>(value), out);
  return toQString(out);
}

// ICU's percent style multiplies by 100 and by default shows no decimals: 0.256 comes out as "26%"
// in English.
QString formatPercent(const std::string& localeTag, double fraction) {
  icu::UnicodeString out;
  numberFormat(localeTag, NumberKind::percent).format(fraction, out);
  return toQString(out);
}

QString formatDate(const std::string& localeTag, const QString& pattern,
                   const LocalDateTime& local) {
  const auto sinceEpoch = local.toLocalTime().time_since_epoch();
  // UDate counts milliseconds since the epoch. A local time of 1970-01-02 03:00 becomes
  // 97,200,000, which the UTC formatter shows as 03:00 again.
  const UDate when =
      static_cast<UDate>(std::chrono::duration_cast<milliseconds>(sinceEpoch).count());
  icu::UnicodeString out;
  dateFormat(localeTag, pattern).format(when, out);
  return toQString(out);
}

// The generator serves a single miss and is then dropped; the cache holds just the resulting
// pattern, ready to pass to formatDate() or parseDate().
QString bestPattern(const std::string& localeTag, const QString& skeleton) {
  static std::map<std::pair<std::string, QString>, QString> cache;
  auto key = std::make_pair(localeTag, skeleton);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(latinLocale(localeTag), status));
  if (U_FAILURE(status) || !generator) {
    throw std::runtime_error("no date patterns for locale " + localeTag);
  }
  const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(skeleton), status);
  if (U_FAILURE(status)) throw std::runtime_error("no date pattern for the skeleton");
  return cache.emplace(std::move(key), toQString(pattern)).first->second;
}

// `field` must be a value of UDateTimePatternField, since it is cast without a range check.
QString fieldDisplayName(const std::string& localeTag, int field) {
  static std::map<std::pair<std::string, int>, QString> cache;
  auto key = std::make_pair(localeTag, field);
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(latinLocale(localeTag), status));
  if (U_FAILURE(status) || !generator) {
    throw std::runtime_error("no date patterns for locale " + localeTag);
  }
  const icu::UnicodeString name =
      generator->getFieldDisplayName(static_cast<UDateTimePatternField>(field), UDATPG_WIDE);
  return cache.emplace(std::move(key), toQString(name)).first->second;
}

// `result` is written on success alone. A pattern that ICU rejects throws from dateFormat()
// instead of returning false.
bool parseDate(const std::string& localeTag, const QString& pattern, const QString& text,
               LocalDateTime& result) {
  const icu::SimpleDateFormat& format = dateFormat(localeTag, pattern);
  const icu::UnicodeString input = toUnicode(text);
  icu::ParsePosition position(0);
  const UDate when = format.parse(input, position);
  // Parsing may stop early without an error, so the end position is checked too: "12:30x" read
  // with "HH:mm" stops at 5 of 6 and is refused.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return false;
  const auto millis = milliseconds(static_cast<std::int64_t>(when));
  result = LocalDateTime::fromLocalTime(date::local_time<milliseconds>(millis));
  return true;
}

}  // namespace meridale::icu_formatters
