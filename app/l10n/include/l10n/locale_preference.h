#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <QString>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

namespace meridale {

// The user's choice of language: follow the system, or one fixed language or variant.
class LocalePreference {
 public:
  enum Value : std::uint8_t {
    system,
    englishUS,
    englishUK,
    hindi,
    gujarati,
    arabic,
    bengali,
    catalan,
    czech,
    danish,
    german,
    greek,
    englishAU,
    englishIN,
    englishCA,
    spanish,
    spanishMX,
    finnish,
    french,
    frenchCA,
    hebrew,
    croatian,
    hungarian,
    indonesian,
    italian,
    japanese,
    kannada,
    korean,
    malayalam,
    marathi,
    malay,
    dutch,
    norwegian,
    odia,
    punjabi,
    polish,
    portugueseBR,
    portuguesePT,
    romanian,
    russian,
    slovak,
    slovenian,
    swedish,
    tamil,
    telugu,
    thai,
    turkish,
    ukrainian,
    urdu,
    vietnamese,
    chineseHans,
    chineseHant,
  };
  static constexpr int kCount = chineseHant + 1;

  constexpr LocalePreference() : value_(system) {}
  constexpr LocalePreference(Value value) : value_(value) {}  // NOLINT: behaves as the enum
  constexpr operator Value() const { return value_; }         // NOLINT

  // Every member, in declaration order.
  static std::span<const LocalePreference> values();
  // The first member whose storage code equals `stored` exactly; `system` otherwise.
  static LocalePreference fromStorage(std::optional<std::string_view> stored);

  std::string_view storageCode() const;
  // Nothing for `system`.
  std::optional<AppLocale> locale() const;
  std::optional<QString> nativeName() const;
  std::optional<QString> secondaryName() const;
  // Further search words, in lower case.
  std::span<const std::string_view> aliases() const;

  QString localizedName(const AppLocalizations& l10n) const;
  // The native name, or the localised name for `system`.
  QString displayName(const AppLocalizations& l10n) const;
  // Whether the member matches a search `query` (already trimmed and lower-cased by the caller).
  bool matches(const QString& query, const AppLocalizations& l10n) const;

  std::string_view name() const;
  // "LocalePreference.<member>", for logs.
  std::string toString() const;

 private:
  Value value_;
};

}  // namespace meridale
