/*
 * Writes numbers, percentages and durations with a locale's digits and separators. ICU formats the
 * number first, and a second step swaps ASCII characters for those of the numbering system, which
 * is latin when native digits are switched off. A format comes either from the localisation scope
 * above an object or, without one, from the persisted locale through detached(), which keeps its
 * last result in a process-wide cache. Durations are put together here piece by piece, without
 * ICU.
 */
#include "utils/app_number_format.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "box_store/box.h"
#include "icu_formatters.h"
#include "l10n/locale_controller.h"
#include "l10n/locale_lookup.h"
#include "l10n/localization_scope.h"

namespace meridale {
namespace {

// No settings box counts the same as an unset key: native digits are on.
bool useNativeDigits(const Box* settings) {
  if (settings == nullptr) return true;
  return settings->getBool(AppNumberFormat::kUseNativeDigitsKey, true);
}

QString mapDigits(const QString& text, NumberingSystem system) {
  if (system == NumberingSystem::latin) return text;
  // ASCII digits are never surrogates, so a walk over UTF-16 units leaves every other code
  // point, supplementary or lone surrogate, whole.
  QString out = text;
  const char16_t zero = system.zeroDigit();
  for (QChar& unit : out) {
    const char16_t c = unit.unicode();
    // The offset from '0' carries over to the system's own zero: '5' in Devanagari, whose zero is
    // U+0966, becomes U+096B. The unit is replaced in place, so the text keeps its length.
    if (c >= u'0' && c <= u'9') unit = QChar(static_cast<char16_t>(zero + (c - u'0')));
  }
  return out;
}

// The last detached format together with the two settings it was built from, which serve as its
// key. No lock guards these fields, so detached() must not be called from several threads at once.
struct DetachedCache {
  std::shared_ptr<const AppNumberFormat> format;
  std::optional<AppLocale> preference;
  bool nativeDigits = true;
};

DetachedCache& detachedCache() {
  static DetachedCache cache;
  return cache;
}

}  // namespace

// Joins language, script and country in that order, leaving out empty parts: zh, Hant and TW give
// "zh-Hant-TW". An empty language becomes "und", the standard tag for an undetermined one, so the
// tag never starts with a hyphen.
std::string languageTag(const AppLocale& locale) {
  std::string tag = locale.languageCode().empty() ? std::string("und") : locale.languageCode();
  if (!locale.scriptCode().empty()) tag += "-" + locale.scriptCode();
  if (!locale.countryCode().empty()) tag += "-" + locale.countryCode();
  return tag;
}

AppNumberFormat::AppNumberFormat(std::string localeTag, NumberingSystem numberingSystem)
    : localeTag_(std::move(localeTag)), numberingSystem_(numberingSystem) {}

// Throws std::logic_error when no scope with a locale lies above `context`, so call it only once
// the object has its place in the tree.
AppNumberFormat AppNumberFormat::of(const QObject* context, const Box* settings) {
  const LocalizationScope* scope = LocalizationScope::of(context);
  if (scope == nullptr || !scope->locale())
    throw std::logic_error("AppNumberFormat.of: no localisation scope with a locale above");
  return forLocale(*scope->locale(), settings);
}

AppNumberFormat AppNumberFormat::forLocale(const AppLocale& locale, const Box* settings) {
  return AppNumberFormat(languageTag(locale),
                         useNativeDigits(settings)
                             ? NumberingSystem::nativeFor(locale.languageCode())
                             : NumberingSystem(NumberingSystem::latin));
}

std::shared_ptr<const AppNumberFormat> AppNumberFormat::detached(const Box& settings) {
  const std::optional<AppLocale> preference = LocaleController::persistedLocale(settings);
  const bool nativeDigits = useNativeDigits(&settings);
  DetachedCache& cache = detachedCache();
  // Both settings are read again on each call, so a change to either one builds a new format.
  // Callers still holding the old one keep it alive through their shared_ptr.
  if (cache.format && cache.preference == preference && cache.nativeDigits == nativeDigits) {
    return cache.format;
  }
  const AppLocale resolved = resolveAppLocale(preference);
  cache.format = std::make_shared<const AppNumberFormat>(
      languageTag(resolved), nativeDigits ? NumberingSystem::nativeFor(resolved.languageCode())
                                          : NumberingSystem(NumberingSystem::latin));
  cache.preference = preference;
  cache.nativeDigits = nativeDigits;
  return cache.format;
}

bool AppNumberFormat::hasNativeDigitsFor(const AppLocale& locale) {
  return NumberingSystem::nativeFor(locale.languageCode()) != NumberingSystem::latin;
}

QString AppNumberFormat::digits(const QString& text) const {
  return mapDigits(text, numberingSystem_);
}

// Expects ASCII input with a comma for groups and a point for decimals. Each unit is replaced at
// most once by the separator pass, and a character the system has no substitute for stays as it
// is.
QString AppNumberFormat::localizeNumber(const QString& text) const {
  if (numberingSystem_ == NumberingSystem::latin) return text;
  QString out = mapDigits(text, numberingSystem_);
  const auto group = numberingSystem_.groupSeparator();
  const auto decimal = numberingSystem_.decimalSeparator();
  const auto percentSign = numberingSystem_.percentSign();
  for (QChar& unit : out) {
    if (unit == u',' && group) {
      unit = QChar(*group);
    } else if (unit == u'.' && decimal) {
      unit = QChar(*decimal);
    } else if (unit == u'%' && percentSign) {
      unit = QChar(*percentSign);
    }
  }
  return out;
}

QString AppNumberFormat::integer(std::int64_t value) const {
  return localizeNumber(icu_formatters::formatInteger(localeTag_, value));
}

QString AppNumberFormat::percent(double fraction) const {
  return localizeNumber(icu_formatters::formatPercent(localeTag_, fraction));
}

QString AppNumberFormat::percentOfHundred(std::int64_t percentValue) const {
  return percent(static_cast<double>(percentValue) / 100.0);
}

// Pads to two digits and drops the sign: -5 gives "05". durationClock() relies on this for its
// minutes.
QString AppNumberFormat::paddedInteger(std::int64_t value) const {
  // Through unsigned so that the most negative value has an absolute value too.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return digits(QString::number(magnitude).rightJustified(2, u'0'));
}

// Both casts truncate toward zero, so -5 h 45 min gives -5 hours and -345 % 60 = -45 minutes,
// written "-5:45". The sign is taken from the whole duration because the hours can lose it: -30
// min has 0 hours but must read "-0:30".
QString AppNumberFormat::durationClock(std::chrono::microseconds duration) const {
  using std::chrono::duration_cast;
  const std::int64_t hours = duration_cast<std::chrono::hours>(duration).count();
  const std::int64_t minutes = duration_cast<std::chrono::minutes>(duration).count() % 60;
  const std::uint64_t absHours =
      hours < 0 ? 0 - static_cast<std::uint64_t>(hours) : static_cast<std::uint64_t>(hours);
  QString text = duration.count() < 0 ? QStringLiteral("-") : QStringLiteral("+");
  text += digits(QString::number(absHours));
  text += u':';
  text += paddedInteger(minutes);
  return text;
}

QString formatDurationDifference(std::chrono::microseconds duration, const Box& settings) {
  // Zero is kept away from durationClock(), which would write it as "+0:00".
  if (duration.count() != 0) return AppNumberFormat::detached(settings)->durationClock(duration);
  if (settings.getBool(AppNumberFormat::kShowZeroForNoDiffKey, false)) {
    return QStringLiteral("0:00");
  }
  return lookupAppLocalizationsFor(LocaleController::persistedLocale(settings))
      .entityNoTimeDifference();
}

}  // namespace meridale
