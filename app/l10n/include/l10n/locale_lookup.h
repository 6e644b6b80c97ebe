#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

namespace meridale {

// Asking the catalogue for a language it does not have: a programming error.
class UnsupportedLocaleError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The 52 supported locales, English first (the choice when nothing else matches).
const std::vector<AppLocale>& appSupportedLocales();

// True when the language of `locale` is one of the catalogue's 43 languages.
bool isSupportedLanguage(const AppLocale& locale);

// The catalogue of the class chosen for `locale`: Chinese with the Hant script, then the
// regional classes of English, Spanish, French and Portuguese, then the language alone.
// Throws UnsupportedLocaleError for any other language.
AppLocalizations lookupAppLocalizations(const AppLocale& locale);

// The platform's preferred locales (the user's system languages), most preferred first.
std::vector<AppLocale> platformPreferredLocales();

// Resolves `preferred` (when given) followed by `platformLocales` against the supported
// locales with the same rule the view tree uses; English when nothing matches.
AppLocale resolveAppLocale(const std::optional<AppLocale>& preferred,
                           const std::vector<AppLocale>& platformLocales);
AppLocale resolveAppLocale(const std::optional<AppLocale>& preferred);

// The catalogue for code outside the view tree: resolve, then look up.
AppLocalizations lookupAppLocalizationsFor(const std::optional<AppLocale>& preferred);
AppLocalizations lookupAppLocalizationsFor(const std::optional<AppLocale>& preferred,
                                           const std::vector<AppLocale>& platformLocales);

}  // namespace meridale
